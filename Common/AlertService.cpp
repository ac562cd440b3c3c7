#include "AlertService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

AlertService* replacementService = nullptr;

QMessageBox* makeBox(const AlertRequest& request, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setText(request.message);
    box->setInformativeText(request.informativeText);
    box->setTextFormat(Qt::PlainText);
    const QStringList buttons = request.buttons.isEmpty() ? QStringList{"OK"} : request.buttons;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box->addButton(buttons.at(i), QMessageBox::AcceptRole);
        button->setProperty("alertIndex", i);
        if (i == 0) box->setDefaultButton(button);
    }
    if (!request.checkBoxText.isEmpty()) box->setCheckBox(new QCheckBox(request.checkBoxText, box));
    return box;
}

AlertAnswer answerOf(const QMessageBox& box) {
    AlertAnswer answer;
    if (box.clickedButton()) answer.button = box.clickedButton()->property("alertIndex").toInt();
    if (box.checkBox()) answer.checked = box.checkBox()->isChecked();
    return answer;
}

} // namespace

void AlertService::begin(const AlertRequest& request, Done done) {
    const bool sheet = request.kind == AlertRequest::Kind::Sheet && request.window;
    QMessageBox* box = makeBox(request, sheet ? request.window.data() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(sheet ? Qt::WindowModal : Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        const AlertAnswer answer = answerOf(*box);
        // The continuation runs once the alert has gone.
        if (done)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, answer] { done(answer); }, Qt::QueuedConnection);
    });
    box->show();
}

AlertAnswer AlertService::runModal(const AlertRequest& request) {
    QMessageBox* box = makeBox(request, request.window.data());
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const AlertAnswer answer = answerOf(*box);
    delete box;
    return answer;
}

AlertService& AlertService::shared() {
    static AlertService real;
    return replacementService ? *replacementService : real;
}

void AlertService::setShared(AlertService* replacement) {
    replacementService = replacement;
}
