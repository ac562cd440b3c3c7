#include "StartUp.h"

#include <csignal>
#include <cstdio>

#include <QFileInfo>

#include "MarlLog.h"
#include "myDeleteFile.h"

namespace {

constexpr double kLogSizeLimit = 300000.0; // bytes
constexpr char kDeletingLog[] = " Deleting log file <%s>... ";
constexpr char kAppendingLog[] = "Appending to log file at %s";
constexpr char kAppendedLog[] = "Appended to log file at %s";
constexpr char kUnableToOpen[] = "Unable to open %s";

} // namespace

void startUp(const QString& logPath) {
    std::signal(SIGPIPE, SIG_IGN);

    const QByteArray shown = logPath.toUtf8();
    const QByteArray native = QFile::encodeName(logPath);
    const QFileInfo log(logPath);
    const double size = log.exists() ? double(log.size()) : 0.0;
    if (size > kLogSizeLimit) {
        appLog(kDeletingLog, shown.constData());
        myDeleteFile(logPath);
    }

    appLog(kAppendingLog, shown.constData());
    if (std::FILE* file = std::fopen(native.constData(), "a")) {
        std::fclose(file);
        appLog(kAppendedLog, shown.constData());
        // The file opened a moment ago; should the reopen fail all the same, there is nowhere left to
        // say so.
        (void)std::freopen(native.constData(), "a", stderr);
    } else {
        appLog(kUnableToOpen, shown.constData());
    }
}
