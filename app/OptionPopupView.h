// The option popup: the dark rounded panel with a header and a downward arrow that opens above a
// control of the option bar and shows one panel (the theme list, the soundtrack card or the
// capacity warning) in its body. popupOver holds its caller in the popup's own event loop until
// the popup closes: on "OptionPopupDone" from anyone, when the document window deactivates or
// closes, or when files are dropped on it, which go to the document as "FilesAdded".
//
// The popup borrows its child: the document owns the panels, and every close hands the child back
// with no parent.
#pragma once

#include <functional>

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "NotificationCenter.h"
#include "OptionPopupGeometry.h"

#include "OptionBackgroundView.h"
#include "OptionWindow.h"
class QEventLoop;
class QMimeData;

class OptionPopupView : public QWidget {
    Q_OBJECT

public:
    static constexpr char kDefaultTitle[] = "Themes";
    static constexpr char kDefaultIcon[] = "theme_icon.png";
    static constexpr char kTitleFont[] = "Lucida Grande Bold";
    static constexpr int kTitleSize = 16;
    static constexpr char kResignLog[] = "windowDidResignKey";
    static constexpr char kSuperviewLog[] = "SUPERVIEW = %s";
    static constexpr char kHiddenWindowLog[] = "Option popup: the document window is not shown; not opened";

    // Whether a dropped file is one the application takes (the canvas's extension test).
    using FileCheck = std::function<bool(const QString& fileName)>;

    explicit OptionPopupView(QWidget* parent = nullptr);
    ~OptionPopupView() override;

    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QImage& icon() const { return icon_; }
    // A null image means no icon.
    void setIcon(const QImage& icon) { icon_ = icon; }
    QWidget* childView() const { return childView_; }
    // The panel shown at the next opening; the popup does not own it.
    void setChildView(QWidget* child) { childView_ = child; }
    // The document's authoring canvas: the sender of "FilesAdded".
    QWidget* vwDVD() const { return vwDVD_; }
    void setVwDVD(QWidget* canvas) { vwDVD_ = canvas; }
    // Until set, no dropped file is taken.
    void setFileCheck(FileCheck check) { fileCheck = std::move(check); }

    // Opens the popup above `anchor` over the window of `inView` and returns when it has closed.
    // Does nothing while the popup is open already or when that window is not shown.
    void popupOver(QWidget* anchor, QWidget* inView);
    // Closes the popup when it is open; any later call does nothing.
    void onPopupDone();
    bool isOpen() const { return open; }

    // The overlay over the document window and its content; null before the first opening.
    OptionWindow* optionWindow() const { return twindow; }
    OptionBackgroundView* backgroundView() const { return background; }
    // The scroll area holding the child at this opening; null when the child fits.
    QScrollArea* scrollView() const { return scroll; }

    // The drag answers: whether some local file of the drag passes the file check, and the drop.
    bool draggingEntered(const QMimeData* data) const;
    void performDragOperation(const QMimeData* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList fileNames(const QMimeData* data) const;
    void makeOptionWindow(QWidget* documentWindow);
    void logSuperviews(const QWidget* anchor) const;

    QString title_ = kDefaultTitle;
    QImage icon_;
    QPointer<QWidget> childView_;
    QPointer<QWidget> vwDVD_;
    FileCheck fileCheck;
    QPointer<OptionWindow> twindow;
    QPointer<OptionBackgroundView> background;
    QPointer<QScrollArea> scroll;
    QPointer<QWidget> documentWindow;
    QEventLoop* loop = nullptr; // the running popupOver's own loop, on its stack
    bool open = false;
    NotificationCenter::Token doneToken;
};
