#include "myDeleteFile.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "MarlLog.h"

namespace {

constexpr char kExistsDeleting[] = "%s exists, deleting.";
constexpr char kCouldNotBeDeleted[] = "%s could not be deleted.  exiting.";
constexpr char kRemovalFailed[] = "%s removal failed.  exiting.";

// Deleting an entry needs write and search access to its folder and, in a sticky folder, owning the
// entry or the folder.
bool isDeletable(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
    struct stat folderStat {};
    struct stat entryStat {};
    if (stat(folder.c_str(), &folderStat) != 0 || lstat(path.c_str(), &entryStat) != 0) return false;
    const uid_t user = geteuid();
    if ((folderStat.st_mode & S_ISVTX) && user != 0 && entryStat.st_uid != user && folderStat.st_uid != user)
        return false;
    return true;
}

} // namespace

bool myDeleteFile(const QString& path) {
    const std::filesystem::path target(path.toStdString());
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) return true;

    const QByteArray shown = path.toUtf8();
    appLog(kExistsDeleting, shown.constData());
    if (!isDeletable(target)) {
        appLog(kCouldNotBeDeleted, shown.constData());
        return false;
    }
    std::filesystem::remove_all(target, error);
    if (error) {
        appLog(kRemovalFailed, shown.constData());
        return false;
    }
    return true;
}
