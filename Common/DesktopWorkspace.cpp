#include "DesktopWorkspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QProcess>

#include "MarlLog.h"

namespace {

constexpr char kDBusSend[] = "dbus-send";
constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
constexpr char kShowItems[] = "org.freedesktop.FileManager1.ShowItems";
constexpr char kMissingFile[] = "Cannot reveal %s: no such file";
constexpr char kNoOpen[] = "Cannot open %s";
constexpr char kNotWeb[] = "Not a web address: %s";

bool openFolderOf(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (QDesktopServices::openUrl(folder)) return true;
    appLog(kNoOpen, folder.toString().toUtf8().constData());
    return false;
}

// dbus-send splits array values at commas, so a comma in the name is sent escaped.
QString itemAddress(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
        .toString(QUrl::FullyEncoded)
        .replace(',', "%2C");
}

} // namespace

bool DesktopWorkspace::openURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        appLog(kNotWeb, url.toString().toUtf8().constData());
        return false;
    }
    if (QDesktopServices::openUrl(url)) return true;
    appLog(kNoOpen, url.toString().toUtf8().constData());
    return false;
}

bool DesktopWorkspace::revealFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        appLog(kMissingFile, path.toUtf8().constData());
        return false;
    }
    // The call is answered asynchronously; a desktop without that service gets the folder instead.
    auto* call = new QProcess;
    call->setProgram(kDBusSend);
    call->setArguments({"--session", "--print-reply", QString("--dest=") + kFileManagerService,
                        "--type=method_call", kFileManagerPath, kShowItems,
                        "array:string:" + itemAddress(path), "string:"});
    QObject::connect(call, &QProcess::finished, call, [call, path](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) openFolderOf(path);
        call->deleteLater();
    });
    QObject::connect(call, &QProcess::errorOccurred, call, [call, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        openFolderOf(path);
        call->deleteLater();
    });
    call->start();
    return true;
}
