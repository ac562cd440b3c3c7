// The document's alerts, sheets (with a do-not-ask-again box) and file panels go through one
// service, so that tests can answer them (the views' plain alerts use AlertService). Free-standing
// alerts and sheets return at once and answer later; modal alerts run their own loop and answer
// when they close.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QDialog;

struct DialogRequest {
    enum class Kind {
        FreeStanding, // a panel of its own, nothing waits for it
        Sheet,        // window-modal on `window`
        Modal         // application-modal, the caller waits
    };
    Kind kind = Kind::FreeStanding;
    QPointer<QWidget> window; // the sheet's window
    QString message;
    QString informativeText;
    QStringList buttons;  // the first is the default button
    QString checkBoxText; // a do-not-ask-again box when not empty
};

struct DialogAnswer {
    int button = -1; // index into the request's buttons; -1 when closed without one
    bool checked = false;
};

class DialogService {
public:
    using Done = std::function<void(const DialogAnswer&)>;

    virtual ~DialogService() = default;

    // Shows a free-standing alert or a sheet and returns at once; `done` (may be empty) runs on the
    // main thread after the alert has closed.
    virtual void begin(const DialogRequest& request, Done done);
    // Shows an application-modal alert and answers when it closes.
    virtual DialogAnswer runModal(const DialogRequest& request);
    // Shows a dialog of the caller's own making window-modally on its parent (QDialog::open) and
    // returns at once; `done` (may be empty) runs once on the main thread after the dialog has
    // closed, with its result (QDialog::Rejected when it is destroyed unclosed). The dialog stays the
    // caller's to delete.
    virtual void beginDialog(QDialog* dialog, std::function<void(int result)> done);

    // A save panel, window-modal on `window`; the chosen path (with `suffix` added when missing), or
    // empty when cancelled.
    virtual QString savePath(QWidget* window, const QString& title, const QString& proposedName,
                             const QString& suffix);
    // An open panel; the chosen paths, or none when cancelled.
    virtual QStringList openPaths(QWidget* window, const QString& title, const QString& suffix);

    // The process-wide service: the real dialogs unless one was put in their place.
    static DialogService& shared();
    // Puts `replacement` (not owned) in place of the real one; null puts the real one back.
    static void setShared(DialogService* replacement);
};
