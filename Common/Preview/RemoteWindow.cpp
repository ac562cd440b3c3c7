#include "RemoteWindow.h"

#include "RemoteView.h"

RemoteWindow::RemoteWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      view(new RemoteView(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Remote"));
    view->move(0, 0);
    setFixedSize(view->size());
}
