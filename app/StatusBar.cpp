#include "StatusBar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include "ViewResources.h"

StatusBar::StatusBar(QWidget* parent, std::function<void()> beep_) : QWidget(parent), beep(std::move(beep_)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    imgBurn = new QLabel(this);
    imgBurn->setFixedSize(32, 32);
    imgBurn->setScaledContents(true);
    imgBurn->setPixmap(QPixmap::fromImage(ViewResources::image(kBurnerImage)));
    txtMessage = new QLabel(this);
    txtMessage->setMinimumWidth(160);
    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    // Done lies in Cancel's place.
    auto* buttons = new QGridLayout;
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnDone = new QPushButton(tr("Done"), this);
    buttons->addWidget(btnCancel, 0, 0);
    buttons->addWidget(btnDone, 0, 0);
    btnDone->hide();
    btnCancel->hide();
    layout->addWidget(imgBurn);
    layout->addWidget(txtMessage);
    layout->addWidget(progress, 1);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &StatusBar::cancelClicked);
    connect(btnDone, &QPushButton::clicked, this, &StatusBar::doneClicked);
}

QString StatusBar::message() const {
    return txtMessage->text();
}

void StatusBar::showProgressMessage(const QString& text, double value) {
    if (!bShowingProgress) {
        btnCancel->show();
        bShowingProgress = true;
    }
    if (value >= 0) {
        progress->setRange(0, 100);
        progress->setValue(int(value * 100));
    } else if (progress->maximum() != 0) {
        progress->setRange(0, 0); // indeterminate: the bar animates
        ++starts;
    }
    txtMessage->setText(text);
}

void StatusBar::hideProgress() {
    if (!bShowingProgress) return;
    btnCancel->hide();
    bShowingProgress = false;
}

void StatusBar::setDone(bool done) {
    if (done == bShowingDone) return;
    bShowingDone = done;
    imgBurn->setPixmap(QPixmap::fromImage(ViewResources::image(kBurnerImage)));
    if (done) {
        btnCancel->hide();
        btnDone->show();
        txtMessage->setText(kFinishedText);
        progress->setRange(0, 100);
        progress->setValue(100);
        if (beep)
            beep();
        else
            QApplication::beep();
    } else {
        btnDone->hide();
        btnCancel->show();
    }
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(kTopGrey, kTopGrey, kTopGrey));
    gradient.setColorAt(1, QColor(kBottomGrey, kBottomGrey, kBottomGrey));
    painter.fillRect(rect(), gradient);
    // The two rows at the top (y down here).
    painter.fillRect(QRect(0, 0, width(), 1), QColor(kTopRowGrey, kTopRowGrey, kTopRowGrey));
    painter.fillRect(QRect(0, 1, width(), 1), QColor(kSecondRowGrey, kSecondRowGrey, kSecondRowGrey));
}
