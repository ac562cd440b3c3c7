// One child process started from an argument vector, its standard output read line by line and
// the end of its standard error kept, stopped on request and always reaped.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ChildProcess {
public:
    // Time a child gets to end after SIGTERM before it is killed.
    static constexpr int kTerminateGraceMs = 1500;
    // How often a running child's pipes and the stop flag are looked at.
    static constexpr int kPollMs = 100;
    // How much of the end of the child's standard error is kept.
    static constexpr size_t kMessageTailBytes = 1500;
    // Longer output lines are cut to this length.
    static constexpr size_t kMaxLineBytes = 4096;

    struct Exit {
        bool exited = false; // ended by itself; exitCode holds its status
        int exitCode = -1;
        int signal = 0;       // the signal that ended it, when it did not exit
        bool stopped = false; // ended because stop was asked for
    };

    ChildProcess() = default;
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Told of every child about to be started: its argument vector, program first. Process-wide;
    // set it before children are started. Empty for none.
    using SpawnLog = std::function<void(const std::vector<std::string>& argv)>;
    static void setSpawnLog(SpawnLog log);

    // Starts program (a name looked up on PATH, or a path) with arguments (without argv[0]):
    // standard input /dev/null, no other descriptor of this process, LC_ALL=C, signals at their
    // defaults. False with the reason in error when it cannot be started.
    bool spawn(const std::string& program, const std::vector<std::string>& arguments, std::string& error);

    // Reads the child's output until it ends and reaps it. When stop becomes true the child gets
    // SIGTERM, and SIGKILL kTerminateGraceMs later. onLine gets each line of standard output.
    Exit run(const std::atomic<bool>& stop, const std::function<void(std::string_view line)>& onLine);

    // The end of what the child wrote to standard error, cut at a line start where possible.
    std::string messages() const;
    bool running() const { return pid > 0; }

private:
    void closePipes();
    void readFrom(int& fd, bool isOutput, const std::function<void(std::string_view)>& onLine);
    void keepMessages(const char* data, size_t length);

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    int exitFd = -1; // a pidfd of the child once its output has closed
    std::string outLine;
    std::string errTail;
};
