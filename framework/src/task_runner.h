// Running outside command-line tools: the runner the engine sees, and the callback it feeds.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging.h"

class MXRunTask;

// Receives each piece of a tool's output as it arrives, and is asked between pieces whether the
// tool should be stopped. Never deleted through this interface.
class MXTaskCallback {
public:
    virtual void processOutput(MXRunTask& task, const std::string& output) = 0;
    virtual bool shouldAbort(MXRunTask& task) = 0;

protected:
    ~MXTaskCallback() = default;
};

// How the last run of a tool ended.
struct MXTaskStatus {
    bool launched = false;   // a child process was started
    bool exited = false;     // it ended through exit, with exitCode
    int exitCode = -1;       // valid when exited
    int signal = 0;          // the signal that ended it, when it did not exit
    bool terminated = false; // the run was aborted and the tool was sent SIGTERM

    bool succeeded() const { return launched && exited && exitCode == 0 && !terminated; }
    // The exit code, or 128 plus the signal number as a shell reports it; -1 when never launched.
    int code() const;
};

// A command-line tool found by name and run with an argument vector. The platform provides the
// implementation; the core creates runners through the factory that implementation installs.
class MXRunTask : public JXLogging {
public:
    using Factory = std::unique_ptr<MXRunTask> (*)(const std::string& name, int value);

    MXRunTask(std::string name, int value);
    ~MXRunTask() override = default;
    MXRunTask(const MXRunTask&) = delete;
    MXRunTask& operator=(const MXRunTask&) = delete;

    // Runs the tool to its end and returns everything it wrote to standard output and standard
    // error (empty when nothing). Throws JXException when the tool cannot be found or started.
    virtual std::string runFull(const std::vector<std::string>& args) = 0;
    // Runs the tool to its end, handing each piece of output to the callback (may be null) and
    // polling its shouldAbort; returns status().code(). Throws JXException when the tool cannot be
    // found or started, and passes on what the callback throws once the tool has ended.
    virtual int runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback) = 0;
    // With wait true the same as above; with wait false the run goes on a thread of the runner
    // and 1 is returned at once (waitForRun gives the result; the destructor waits for it).
    virtual int runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback,
                                bool wait) = 0;
    // Waits for a run started without waiting and returns its code; -1 when there was none or
    // it could not start.
    virtual int waitForRun() = 0;

    const std::string& getName() const { return name; }
    int getValue() const { return value; }
    MXTaskStatus status() const;

    // A new runner for the named tool from the installed factory; throws JXException when no
    // platform runner is installed.
    static std::unique_ptr<MXRunTask> createTask(const std::string& name, int value);
    // Installs the factory createTask uses and returns the one it replaces.
    static Factory setFactory(Factory factory);

    // Folder searched for tools before PATH; empty: PATH only.
    static void setToolsFolder(const std::string& folder);
    static std::string toolsFolder();

protected:
    void setStatus(const MXTaskStatus& newStatus);

private:
    std::string name;
    int value; // kept for the creator, never read
    mutable std::mutex statusLock;
    MXTaskStatus lastStatus;
};
