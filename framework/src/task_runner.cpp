#include "task_runner.h"

#include <atomic>

#include "jx.h"

namespace {

constexpr const char* kNoRunner = "No task runner is installed to run ";

std::atomic<MXRunTask::Factory> installedFactory{nullptr};

std::mutex toolsFolderLock;
std::string& toolsFolderPath() {
    static std::string path;
    return path;
}

} // namespace

int MXTaskStatus::code() const {
    if (exited) return exitCode;
    if (launched) return 128 + signal;
    return -1;
}

MXRunTask::MXRunTask(std::string name_, int value_) : name(std::move(name_)), value(value_) {}

MXTaskStatus MXRunTask::status() const {
    std::lock_guard lock(statusLock);
    return lastStatus;
}

void MXRunTask::setStatus(const MXTaskStatus& newStatus) {
    std::lock_guard lock(statusLock);
    lastStatus = newStatus;
}

std::unique_ptr<MXRunTask> MXRunTask::createTask(const std::string& name, int value) {
    Factory factory = installedFactory.load();
    if (!factory) throw JXException((kNoRunner + name).c_str());
    return factory(name, value);
}

MXRunTask::Factory MXRunTask::setFactory(Factory factory) {
    return installedFactory.exchange(factory);
}

void MXRunTask::setToolsFolder(const std::string& folder) {
    std::lock_guard lock(toolsFolderLock);
    toolsFolderPath() = folder;
}

std::string MXRunTask::toolsFolder() {
    std::lock_guard lock(toolsFolderLock);
    return toolsFolderPath();
}
