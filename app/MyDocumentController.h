// Makes, opens and closes the project windows, and answers for the menu items.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class DocumentWindow;
class QAction;

class MyDocumentController : public QObject {
    Q_OBJECT

public:
    static constexpr char kValidateLog[] = "validateUserInterfaceItem = %1";
    static constexpr char kOpenTitle[] = "Open Project";

    explicit MyDocumentController(QObject* parent = nullptr);
    ~MyDocumentController() override;

    // A new, unedited document in a window of its own, shown.
    DocumentWindow* newDocument();
    // Opens a project file in a new window; on failure shows an error naming the file and makes no
    // window.
    DocumentWindow* openDocument(const QString& path);
    // The open panel, then each chosen file.
    void openDocuments();
    // The files named on the command line, or a new document when there are none.
    void openAtLaunch(const QStringList& paths);

    // Every item is allowed.
    bool validateUserInterfaceItem(const QAction* item) const;

    // Closes the windows one by one, each asking about unsaved changes; false as soon as one
    // refuses (the rest stay open).
    bool closeAll();

    const QList<DocumentWindow*>& windows() const { return windows_; }
    void windowGone(DocumentWindow* window);

private:
    DocumentWindow* adopt(DocumentWindow* window);
    QList<DocumentWindow*> windows_;
};
