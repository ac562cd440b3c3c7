#include "AboutBox.h"

#include <QRegularExpression>

#include "AppResources.h"
#include "AppVersion.h"
#include "MarlLog.h"
#include "WorkspaceService.h"

namespace {

constexpr char kVersionBuildKey[] = "version.build";
constexpr char kVersionFullKey[] = "version.full";
constexpr char kAppNameKey[] = "appname";
constexpr char kAppNameDefault[] = "Tavlo";
constexpr char kCopyrightKey[] = "app.copyright";
const char* const kAppNameKeys[] = {"app.name", kAppNameKey, "app.longname"};

constexpr char kGetString[] = "getString";
constexpr char kLinkCall[] = "link:";
constexpr char kCloseCall[] = "closeView";
constexpr char kImageTag[] = "<img src='%@'>";

constexpr char kRefusedCall[] = "About box: refused page call %s";
constexpr char kRefusedLink[] = "About box: refused to open %s (only web addresses open)";
constexpr char kNoPage[] = "About box: no page %s";

// The source attribute for a bundled file: packed resources are named by a "qrc" address.
QString imageSource(const QString& path) {
    if (path.isEmpty()) return QString();
    if (path.startsWith(':')) return "qrc" + path;
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

AboutBox::AboutBox(WorkspaceService& workspace_, const AppResources& resources_, QWidget* parent)
    : QTextBrowser(parent), workspace(workspace_), resources(resources_) {
    resize(kWidth, kHeight);
    setFrameShape(QFrame::NoFrame);
    // Links never navigate the box: each one is a call that followLink decides on.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &AboutBox::followLink);
    load();
}

AboutBox::AboutBox(WorkspaceService& workspace_, QWidget* parent)
    : AboutBox(workspace_, AppResources::current(), parent) {}

void AboutBox::load() {
    const QByteArray page = resources.fileData(kPageName);
    if (page.isEmpty()) appLog(kNoPage, kPageName);
    setHtml(fillPlaceholders(QString::fromUtf8(page)));
}

QString AboutBox::getString(const QString& key) const {
    if (key == kVersionBuildKey) return kVersionBuild;
    if (key == kVersionFullKey) return kVersionFull;
    for (const char* name : kAppNameKeys)
        if (key == name) return resources.getString(kAppNameKey, kAppNameDefault);
    if (key == kCopyrightKey) return resources.getString(kCopyrightKey, kCopyright);
    return resources.getString(key, key);
}

QString AboutBox::getImage(const QString& name) const {
    const QString source = imageSource(resources.filePath(name));
    return AppResources::formatString(kImageTag, {source.toHtmlEscaped()});
}

void AboutBox::link(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        appLog(kRefusedLink, address.toUtf8().constData());
        return;
    }
    workspace.openURL(url);
}

void AboutBox::closeView() {
    window()->close();
}

QString AboutBox::fillPlaceholders(const QString& page) const {
    static const QRegularExpression placeholder(R"(\{\{(getString|getImage):([^{}]*)\}\})");
    QString out;
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += page.mid(done, match.capturedStart() - done);
        const QString argument = match.captured(2);
        out += match.captured(1) == kGetString ? getString(argument).toHtmlEscaped() : getImage(argument);
        done = match.capturedEnd();
    }
    out += page.mid(done);
    return out;
}

void AboutBox::followLink(const QUrl& url) {
    if (url.scheme() != kScriptScheme) {
        link(url.toString());
        return;
    }
    // The whole address after the scheme, query and fragment included: they belong to the
    // address a link call carries.
    const QString call = url.toString().mid(QString(kScriptScheme).size() + 1);
    if (call == kCloseCall)
        closeView();
    else if (call.startsWith(kLinkCall))
        link(call.mid(QString(kLinkCall).size()));
    else
        appLog(kRefusedCall, call.toUtf8().constData());
}
