// The POSIX tool runner: posix_spawn with an argument vector, output read through one pipe.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "task_runner.h"

class MXRunTaskPosix : public MXRunTask {
public:
    MXRunTaskPosix(const std::string& name, int value);
    ~MXRunTaskPosix() override;

    std::string runFull(const std::vector<std::string>& args) override;
    int runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback) override;
    int runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback, bool wait) override;
    int waitForRun() override;

    // The path of an executable tool: a name with a "/" as it stands, else the first match in the
    // tools folder, then on PATH. Empty when there is none.
    static std::string findTool(const std::string& name);
    // Makes MXRunTask::createTask build this runner (done when the library is loaded).
    static void install();

private:
    // Starts the tool and reads its output to the end, either collecting it or handing it to the
    // callback; always reaps the child once it was started.
    int run(const std::vector<std::string>& args, MXTaskCallback* callback, std::string* collected,
            int pollMilliseconds, const char* pathFormat);

    std::thread background;
    int backgroundResult = -1; // written by the background run, read after joining it
};
