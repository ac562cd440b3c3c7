#include "AlertService.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

class MessageBoxAlerts : public AlertService {
public:
    void show(QWidget* parent, const Alert& alert, Answer answer) override {
        auto* box = new QMessageBox(parent); // deletes itself when closed
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Warning);
        box->setText(alert.title);
        box->setInformativeText(alert.message);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        const QStringList buttons = alert.buttons.isEmpty() ? QStringList{"OK"} : alert.buttons;
        std::vector<QAbstractButton*> made;
        for (const QString& label : buttons)
            made.push_back(
                box->addButton(label, made.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
        box->setDefaultButton(static_cast<QPushButton*>(made.front()));
        QObject::connect(box, &QMessageBox::finished, box, [box, made, answer](int) {
            if (!answer) return;
            const auto pressed = std::find(made.begin(), made.end(), box->clickedButton());
            answer(pressed == made.end() ? 0 : int(pressed - made.begin()));
        });
        box->open();
    }
};

AlertService*& installed() {
    static AlertService* service = nullptr;
    return service;
}

} // namespace

AlertService& AlertService::current() {
    static MessageBoxAlerts boxes;
    return installed() ? *installed() : boxes;
}

void AlertService::setCurrent(AlertService* service) {
    installed() = service;
}
