#include "MyDocumentController.h"

#include <QAction>

#include "DVDProject.h"
#include "DialogService.h"
#include "Document.h"
#include "DocumentWindow.h"
#include "MarlLog.h"

MyDocumentController::MyDocumentController(QObject* parent) : QObject(parent) {}

MyDocumentController::~MyDocumentController() {
    const QList<DocumentWindow*> open = windows_;
    windows_.clear();
    for (DocumentWindow* window : open)
        delete window;
}

DocumentWindow* MyDocumentController::adopt(DocumentWindow* window) {
    windows_ << window;
    window->show();
    return window;
}

DocumentWindow* MyDocumentController::newDocument() {
    return adopt(new DocumentWindow(this));
}

DocumentWindow* MyDocumentController::openDocument(const QString& path) {
    Error error;
    std::unique_ptr<DVDProject> project = Document::readProjectFile(path, &error);
    if (!project) {
        DialogRequest request;
        request.message = Document::kErrorTitle;
        request.informativeText = error.description();
        request.buttons = {Document::kContinueButton};
        DialogService::shared().begin(request, {});
        return nullptr;
    }
    auto* window = new DocumentWindow(this);
    window->document().loadProject(std::move(project));
    window->document().setFilePath(path);
    return adopt(window);
}

void MyDocumentController::openDocuments() {
    for (const QString& path : DialogService::shared().openPaths(nullptr, kOpenTitle, Document::kFileSuffix))
        openDocument(path);
}

void MyDocumentController::openAtLaunch(const QStringList& paths) {
    for (const QString& path : paths)
        openDocument(path);
    if (paths.isEmpty()) newDocument();
}

bool MyDocumentController::validateUserInterfaceItem(const QAction* item) const {
    appLog(QString(kValidateLog).arg(item ? item->text() : QString("(null)")));
    return true;
}

bool MyDocumentController::closeAll() {
    const QList<DocumentWindow*> open = windows_;
    for (DocumentWindow* window : open) {
        if (!windows_.contains(window)) continue;
        if (!window->mayClose()) return false;
        windows_.removeAll(window);
        window->hide();
        window->deleteLater();
    }
    return true;
}

void MyDocumentController::windowGone(DocumentWindow* window) {
    windows_.removeAll(window);
}
