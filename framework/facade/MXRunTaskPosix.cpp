#include "MXRunTaskPosix.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jx.h"

extern char** environ;

namespace {

constexpr const char* kToolsFolderFormat = "Tools folder = %s";
constexpr const char* kNotFoundFormat = "Unable to find task %s";
constexpr const char* kNotFoundText = "Unable to find task ";
constexpr const char* kNotStartedText = "Unable to start task ";
constexpr const char* kRunWithCallbackFormat = "runWithCallback::(%s) task path = %s";
constexpr const char* kRunFullFormat = "runFull::(%s), task path = %s";
constexpr const char* kRunWithCallbackBanner = "RunWithCallback - %s\n";
constexpr const char* kBackgroundFailedFormat = "Task %s failed: %s";
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

// Tools print numbers and messages the way we parse them only in the C locale.
constexpr const char* kLocaleSetting = "LC_ALL=C";

constexpr int kCallbackPollMs = 200;
constexpr int kFullPollMs = 100;
constexpr size_t kReadSize = 65536;
// A tool that ignores SIGTERM, or leaves children holding the pipe, is killed after this.
constexpr auto kKillAfterTerminate = std::chrono::seconds(10);

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The parent's environment with LC_ALL replaced.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) result.emplace_back(*entry);
    }
    result.emplace_back(kLocaleSetting);
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Spawn attributes and file actions, destroyed with the object.
class SpawnSetup {
public:
    SpawnSetup(int pipeWrite) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // No tool of ours reads its standard input; it must never wait on ours.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeWrite, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeWrite, STDERR_FILENO);
        // Its own process group, so that an abort reaches any children it starts; default signal
        // handling, since the application ignores SIGPIPE and ignored signals survive exec.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

void closeQuietly(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Waits for the child and records how it ended. A child that cannot be reaped gives neither an
// exit code nor a signal, so it never passes as a success.
void reap(pid_t pid, MXTaskStatus& result) {
    int waitStatus = 0;
    pid_t reaped;
    do {
        reaped = waitpid(pid, &waitStatus, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != pid) return;
    if (WIFEXITED(waitStatus)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signal = WTERMSIG(waitStatus);
    }
}

std::unique_ptr<MXRunTask> createPosixTask(const std::string& name, int value) {
    return std::make_unique<MXRunTaskPosix>(name, value);
}

// The core creates runners by name without knowing this file; loading the library installs it.
[[maybe_unused]] const bool installed = (MXRunTaskPosix::install(), true);

} // namespace

MXRunTaskPosix::MXRunTaskPosix(const std::string& name, int value) : MXRunTask(name, value) {}

MXRunTaskPosix::~MXRunTaskPosix() {
    if (background.joinable()) background.join();
}

void MXRunTaskPosix::install() {
    MXRunTask::setFactory(&createPosixTask);
}

std::string MXRunTaskPosix::findTool(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    std::string tools = toolsFolder();
    if (!tools.empty() && isExecutableFile(tools + "/" + name)) return tools + "/" + name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : kDefaultPath;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string MXRunTaskPosix::runFull(const std::vector<std::string>& args) {
    std::string output;
    run(args, nullptr, &output, kFullPollMs, kRunFullFormat);
    return output;
}

int MXRunTaskPosix::runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback) {
    std::printf(kRunWithCallbackBanner, getName().c_str());
    for (const auto& arg : args)
        std::printf("%s ", arg.c_str());
    std::printf("\n");
    return run(args, callback, nullptr, kCallbackPollMs, kRunWithCallbackFormat);
}

int MXRunTaskPosix::runWithCallback(const std::vector<std::string>& args, MXTaskCallback* callback,
                                    bool wait) {
    if (wait) return runWithCallback(args, callback);
    waitForRun();
    backgroundResult = -1;
    background = std::thread([this, args, callback] {
        try {
            backgroundResult = runWithCallback(args, callback);
        } catch (const JXException& error) {
            log(kBackgroundFailedFormat, getName().c_str(), error.what());
        } catch (const std::exception& error) {
            log(kBackgroundFailedFormat, getName().c_str(), error.what());
        } catch (...) {
            log(kBackgroundFailedFormat, getName().c_str(), "unknown error");
        }
    });
    return 1;
}

int MXRunTaskPosix::waitForRun() {
    if (background.joinable()) background.join();
    return backgroundResult;
}

int MXRunTaskPosix::run(const std::vector<std::string>& args, MXTaskCallback* callback,
                        std::string* collected, int pollMilliseconds, const char* pathFormat) {
    MXTaskStatus result;
    setStatus(result);
    log(kToolsFolderFormat, toolsFolder().c_str());
    std::string path = findTool(getName());
    if (path.empty()) {
        log(kNotFoundFormat, getName().c_str());
        throw JXException((kNotFoundText + getName()).c_str());
    }
    log(pathFormat, getName().c_str(), path.c_str());

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw JXException((kNotStartedText + getName() + ": " + std::strerror(errno)).c_str());
    }
    int readEnd = fds[0];
    int writeEnd = fds[1];

    std::vector<std::string> argStrings;
    argStrings.push_back(path);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = childEnvironment();
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<char*> envp = pointersTo(envStrings);

    pid_t pid = -1;
    int spawnError;
    {
        SpawnSetup setup(writeEnd);
        spawnError =
            posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    }
    closeQuietly(writeEnd);
    if (spawnError != 0) {
        closeQuietly(readEnd);
        throw JXException((kNotStartedText + getName() + ": " + std::strerror(spawnError)).c_str());
    }
    result.launched = true;

    std::exception_ptr callbackFailure;
    std::chrono::steady_clock::time_point terminatedAt;
    bool killed = false;
    auto terminate = [&] {
        kill(-pid, SIGTERM);
        result.terminated = true;
        terminatedAt = std::chrono::steady_clock::now();
    };
    auto killGroup = [&] {
        if (!killed) kill(-pid, SIGKILL);
        killed = true;
    };

    std::vector<char> buffer(kReadSize);
    for (;;) {
        if (callback && !result.terminated && !callbackFailure) {
            try {
                if (callback->shouldAbort(*this)) terminate();
            } catch (...) {
                callbackFailure = std::current_exception();
                terminate();
            }
        }
        if (result.terminated && std::chrono::steady_clock::now() - terminatedAt > kKillAfterTerminate) {
            killGroup();
        }
        pollfd waiting{readEnd, POLLIN, 0};
        int ready = poll(&waiting, 1, pollMilliseconds);
        if (ready < 0) {
            if (errno == EINTR) continue;
            killGroup(); // without a reader the tool could block on a full pipe for ever
            break;
        }
        if (ready == 0) continue;
        ssize_t count = read(readEnd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            killGroup();
            break;
        }
        if (count == 0) break; // every writer has closed: the tool is done with its output
        std::string piece(buffer.data(), static_cast<size_t>(count));
        if (collected) {
            collected->append(piece);
        } else if (callback && !callbackFailure) {
            try {
                callback->processOutput(*this, piece);
            } catch (...) {
                callbackFailure = std::current_exception();
                if (!result.terminated) terminate();
            }
        }
    }
    closeQuietly(readEnd);

    reap(pid, result);
    setStatus(result);
    if (callbackFailure) std::rethrow_exception(callbackFailure);
    return result.code();
}
