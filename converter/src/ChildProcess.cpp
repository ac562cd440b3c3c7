#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

constexpr const char* kChildLocale = "LC_ALL=C";

// The parent's environment with LC_ALL=C in place of its own, so tool messages are not localised.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) entries.emplace_back(*entry);
    entries.emplace_back(kChildLocale);
    return entries;
}

std::mutex spawnLogLock;
ChildProcess::SpawnLog& spawnLog() {
    static ChildProcess::SpawnLog log;
    return log;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (auto& s : strings)
        list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

// Owns what posix_spawn needs and frees it on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

ChildProcess::~ChildProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closePipes();
}

void ChildProcess::closePipes() {
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
    if (exitFd >= 0) close(exitFd);
    outFd = errFd = exitFd = -1;
}

void ChildProcess::setSpawnLog(SpawnLog log) {
    std::lock_guard guard(spawnLogLock);
    spawnLog() = std::move(log);
}

bool ChildProcess::spawn(const std::string& program, const std::vector<std::string>& arguments,
                         std::string& error) {
    if (pid > 0) {
        error = "a child is already running";
        return false;
    }
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], 2);
    // Descriptors this process opened without O_CLOEXEC (a frame pipe, say) must not keep a
    // pipe's far end open in the child.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // The application ignores SIGPIPE; the child gets every signal at its default and unblocked.
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    {
        std::lock_guard guard(spawnLogLock);
        if (spawnLog()) spawnLog()(argv);
    }
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);

    pid_t child = -1;
    int status = posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes, argvPointers.data(),
                              envPointers.data());
    close(outPipe[1]);
    close(errPipe[1]);
    if (status != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        error = std::strerror(status);
        return false;
    }
    pid = child;
    outFd = outPipe[0];
    errFd = errPipe[0];
    outLine.clear();
    errTail.clear();
    return true;
}

void ChildProcess::keepMessages(const char* data, size_t length) {
    errTail.append(data, length);
    if (errTail.size() > 2 * kMessageTailBytes) errTail.erase(0, errTail.size() - kMessageTailBytes);
}

void ChildProcess::readFrom(int& fd, bool isOutput, const std::function<void(std::string_view)>& onLine) {
    std::string& buffer = outLine;
    char chunk[4096];
    ssize_t got = read(fd, chunk, sizeof(chunk));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        if (isOutput && !buffer.empty() && onLine) onLine(buffer);
        if (isOutput) buffer.clear();
        close(fd);
        fd = -1;
        return;
    }
    if (!isOutput) {
        keepMessages(chunk, static_cast<size_t>(got));
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (chunk[i] == '\n') {
            if (onLine) onLine(buffer);
            buffer.clear();
        } else if (buffer.size() < kMaxLineBytes) {
            buffer += chunk[i];
        }
    }
}

ChildProcess::Exit ChildProcess::run(const std::atomic<bool>& stop,
                                     const std::function<void(std::string_view line)>& onLine) {
    using Clock = std::chrono::steady_clock;
    Exit result;
    if (pid <= 0) return result;
    bool termSent = false;
    bool killSent = false;
    Clock::time_point termTime;
    while (true) {
        if (stop.load() && !termSent) {
            kill(pid, SIGTERM);
            termSent = true;
            termTime = Clock::now();
            result.stopped = true;
        }
        if (termSent && !killSent && Clock::now() - termTime > std::chrono::milliseconds(kTerminateGraceMs)) {
            kill(pid, SIGKILL);
            killSent = true;
        }
        pollfd fds[2];
        int count = 0;
        if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
        if (count == 0) {
            int status = 0;
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                closePipes();
                result.exited = WIFEXITED(status);
                result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
                result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return result;
            }
            if (done < 0 && errno != EINTR) { // not our child any more: nothing left to reap
                pid = -1;
                return result;
            }
            // A child that closed its output is ending: wake as soon as it has, not a poll later.
            if (exitFd < 0) exitFd = int(syscall(SYS_pidfd_open, pid, 0));
            pollfd exitEntry{exitFd, POLLIN, 0};
            poll(&exitEntry, exitFd >= 0 ? 1 : 0, kPollMs);
            continue;
        }
        int ready = poll(fds, static_cast<nfds_t>(count), kPollMs);
        if (ready <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (fds[i].fd == outFd)
                readFrom(outFd, true, onLine);
            else
                readFrom(errFd, false, onLine);
        }
    }
}

std::string ChildProcess::messages() const {
    std::string tail =
        errTail.size() > kMessageTailBytes ? errTail.substr(errTail.size() - kMessageTailBytes) : errTail;
    if (errTail.size() > kMessageTailBytes) {
        size_t lineStart = tail.find('\n');
        if (lineStart != std::string::npos && lineStart + 1 < tail.size()) tail.erase(0, lineStart + 1);
    }
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
        tail.pop_back();
    return tail;
}
