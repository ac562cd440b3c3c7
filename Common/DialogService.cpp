#include "DialogService.h"

#include <memory>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

DialogService* replacementService = nullptr;

QMessageBox* makeBox(const DialogRequest& request, QWidget* parent) {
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

DialogAnswer answerOf(const QMessageBox& box) {
    DialogAnswer answer;
    if (box.clickedButton()) answer.button = box.clickedButton()->property("alertIndex").toInt();
    if (box.checkBox()) answer.checked = box.checkBox()->isChecked();
    return answer;
}

} // namespace

void DialogService::begin(const DialogRequest& request, Done done) {
    const bool sheet = request.kind == DialogRequest::Kind::Sheet && request.window;
    QMessageBox* box = makeBox(request, sheet ? request.window.data() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(sheet ? Qt::WindowModal : Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        const DialogAnswer answer = answerOf(*box);
        // The continuation runs once the alert has gone.
        if (done)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, answer] { done(answer); }, Qt::QueuedConnection);
    });
    box->show();
}

void DialogService::beginDialog(QDialog* dialog, std::function<void(int result)> done) {
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](int result) {
        if (*answered) return;
        *answered = true;
        // The continuation runs once the dialog has gone.
        if (done)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done, result] { done(result); }, Qt::QueuedConnection);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, answer);
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [answer] { answer(QDialog::Rejected); });
    dialog->open();
}

DialogAnswer DialogService::runModal(const DialogRequest& request) {
    QMessageBox* box = makeBox(request, request.window.data());
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const DialogAnswer answer = answerOf(*box);
    delete box;
    return answer;
}

QString DialogService::savePath(QWidget* window, const QString& title, const QString& proposedName,
                                const QString& suffix) {
    QFileDialog dialog(window, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilter(QString("*.%1").arg(suffix));
    dialog.selectFile(proposedName);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().first();
    if (!path.endsWith('.' + suffix, Qt::CaseInsensitive)) path += '.' + suffix;
    return path;
}

QStringList DialogService::openPaths(QWidget* window, const QString& title, const QString& suffix) {
    QFileDialog dialog(window, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QString("*.%1").arg(suffix));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

DialogService& DialogService::shared() {
    static DialogService real;
    return replacementService ? *replacementService : real;
}

void DialogService::setShared(DialogService* replacement) {
    replacementService = replacement;
}
