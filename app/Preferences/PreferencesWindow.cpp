#include "PreferencesWindow.h"

#include <QKeyEvent>
#include <QToolBar>

#include "MarlLog.h"

PreferencesWindow::PreferencesWindow() : QWidget(nullptr, Qt::Window) {}

void PreferencesWindow::setToolbar(QToolBar* toolbar) {
    toolbar_ = toolbar;
    toolbar_->setParent(this);
    toolbar_->setGeometry(0, 0, width(), toolbar_->sizeHint().height());
}

int PreferencesWindow::toolbarHeight() const {
    return toolbar_ ? toolbar_->sizeHint().height() : 0;
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) close();
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
    appLog(kClosing);
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QWidget::closeEvent(event);
}

void PreferencesWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit shown();
}

void PreferencesWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (toolbar_) toolbar_->setGeometry(0, 0, width(), toolbarHeight());
}
