// Alerts shown to the user, behind one door so that tests answer them with a fake. An alert is
// window-modal and returns at once: no nested event loop, the answer comes later through a call.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class AlertService {
public:
    struct Alert {
        QString title;
        QString message;
        QStringList buttons; // the first is the default
    };
    // The index of the button the user pressed.
    using Answer = std::function<void(int button)>;

    virtual ~AlertService() = default;

    // Shows the alert over `parent`'s window (over the whole application without one).
    virtual void show(QWidget* parent, const Alert& alert, Answer answer = {}) = 0;

    // The service in use: message boxes, unless a test put its own in.
    static AlertService& current();
    // Not owned; null goes back to the message boxes.
    static void setCurrent(AlertService* service);
};
