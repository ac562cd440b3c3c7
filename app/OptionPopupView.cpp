#include "OptionPopupView.h"

#include <algorithm>

#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include "MarlLog.h"
#include "NotificationNames.h"
#include "OptionBackgroundView.h"
#include "OptionWindow.h"
#include "ViewResources.h"
#include "createURL.h"

namespace {

// The drawn background of the child's text fields: white 23/170.
const QColor kFieldBackground = QColor::fromRgbF(23.0 / 170, 23.0 / 170, 23.0 / 170, 1.0);
const QColor kBodyGrey = QColor::fromRgbF(46 / 255.0, 46 / 255.0, 46 / 255.0, 1.0);
const QColor kOutlineWhite = QColor::fromRgbF(1, 1, 1, 0.3);
constexpr double kShadowOffset = 2;
constexpr double kShadowOpacity = 0.9;
constexpr double kShadowRadius = 3;

using Geometry = OptionPopupGeometry;

QRectF qtRect(const Rect& r, double height) {
    const Rect f = flipRect(r, height);
    return {f.x, f.y, f.width, f.height};
}

QPointF qtPoint(const Point& p, double height) {
    return {p.x, height - p.y};
}

QString describe(const QWidget* widget) {
    QString text;
    QDebug(&text).nospace() << widget;
    return text;
}

void makeFieldsOpaque(QWidget* child) {
    for (QObject* object : child->children()) {
        auto* field = qobject_cast<QWidget*>(object);
        if (!field || !(qobject_cast<QLabel*>(field) || qobject_cast<QLineEdit*>(field))) continue;
        field->setAttribute(Qt::WA_TranslucentBackground, false);
        field->setAutoFillBackground(true);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Window, kFieldBackground);
        palette.setColor(QPalette::Base, kFieldBackground);
        field->setPalette(palette);
    }
}

} // namespace

OptionPopupView::OptionPopupView(QWidget* parent) : QWidget(parent) {
    icon_ = ViewResources::image(kDefaultIcon);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, kShadowOffset);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, kShadowOpacity));
    shadow->setBlurRadius(kShadowRadius);
    setGraphicsEffect(shadow);
    hide();
    doneToken = NotificationCenter::defaultCenter().addObserver(
        notifications::kOptionPopupDone, nullptr, [this](const Notification&) { onPopupDone(); });
}

OptionPopupView::~OptionPopupView() {
    doneToken.reset();
    // Hands the borrowed child back and ends a running loop before anything of the popup goes.
    onPopupDone();
    if (documentWindow) documentWindow->removeEventFilter(this);
    // The overlay is ours unless it is what is deleting us (the document window going first).
    if (twindow && !twindow->isAncestorOf(this)) delete twindow.data();
}

void OptionPopupView::popupOver(QWidget* anchor, QWidget* inView) {
    if (open || !anchor || !inView) return;
    QWidget* window = inView->window();
    // Over a window that does not show, nothing could ever close the popup.
    if (!window->isVisible()) {
        appLog(kHiddenWindowLog);
        return;
    }

    // 1-2: size from the child, whose own text fields are drawn opaque on the popup's grey.
    QWidget* child = childView_;
    Size size = Geometry::popupSize(
        child ? std::optional<Size>(Size{double(child->width()), double(child->height())}) : std::nullopt);
    if (child) makeFieldsOpaque(child);

    // 3: the overlay over the whole document window.
    if (!twindow || twindow->parentWidget() != window) makeOptionWindow(window);
    twindow->setGeometry(window->rect());
    background->setGeometry(twindow->rect());
    const double overlayHeight = twindow->height();

    // 4-6: the anchor point, 17 right of the anchor's left edge on its top edge, in the overlay.
    logSuperviews(anchor);
    const QPoint anchorTop = twindow->mapFromGlobal(anchor->mapToGlobal(QPoint(0, 0)));
    const Point anchorPoint{anchorTop.x() + Geometry::kAnchorOffsetX, overlayHeight - anchorTop.y()};

    // 7: cut to the room above the anchor; the child then scrolls.
    const Geometry::Placement placement = Geometry::place(anchorPoint, size, overlayHeight);
    size.height = placement.frame.height;

    // 8: a scroll area of an earlier opening goes; a child that fits shows directly.
    if (scroll) delete scroll.data();
    QWidget* body = child;
    if (child && placement.scrolls) {
        scroll = new QScrollArea(this);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidgetResizable(false);
        // A scroll area fills its widget's background; the child keeps its own look.
        const bool filled = child->autoFillBackground();
        scroll->setWidget(child);
        child->setAutoFillBackground(filled);
        body = scroll;
    }

    // 9: the popup in the overlay (casting the shadow it was made with), the child in its body.
    setParent(background);
    setGeometry(qtRect(placement.frame, overlayHeight).toRect());
    if (body) {
        body->setParent(this);
        body->setGeometry(qtRect(Geometry::childFrame(size), size.height).toRect());
        body->show();
        if (child != body) child->show();
    }

    // 10: shown over the document, the child focused, and held here until closed.
    twindow->show();
    twindow->raise();
    show();
    open = true;
    window->activateWindow();
    if (child) child->setFocus(Qt::PopupFocusReason);

    QPointer<OptionPopupView> self(this);
    QEventLoop popupLoop;
    loop = &popupLoop;
    popupLoop.exec();
    if (self && loop == &popupLoop) loop = nullptr;
}

void OptionPopupView::onPopupDone() {
    if (!open) return;
    // Marked closed first: the child losing its focus below may post "OptionPopupDone" again.
    open = false;
    hide();
    setParent(nullptr);
    if (twindow) twindow->hide();
    if (QWidget* child = childView_) {
        if (scroll && scroll->widget() == child) scroll->takeWidget();
        child->setParent(nullptr);
    }
    if (loop) loop->quit();
    loop = nullptr;
}

void OptionPopupView::makeOptionWindow(QWidget* window) {
    if (documentWindow) documentWindow->removeEventFilter(this);
    if (twindow) delete twindow.data();
    twindow = new OptionWindow(window);
    background = new OptionBackgroundView(twindow);
    twindow->setDragDelegate({[this](const QMimeData* data) { return draggingEntered(data); },
                              [this](const QMimeData* data) { performDragOperation(data); }});
    documentWindow = window;
    window->installEventFilter(this);
}

bool OptionPopupView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == documentWindow && open) {
        switch (event->type()) {
        case QEvent::WindowDeactivate:
            appLog(kResignLog);
            onPopupDone();
            break;
        case QEvent::Close:
        case QEvent::Hide:
            onPopupDone();
            break;
        case QEvent::Resize:
            if (twindow) twindow->setGeometry(documentWindow->rect());
            if (background) background->setGeometry(twindow->rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OptionPopupView::logSuperviews(const QWidget* anchor) const {
    for (const QWidget* view = anchor->parentWidget(); view; view = view->parentWidget())
        appLog(kSuperviewLog, describe(view).toUtf8().constData());
}

QStringList OptionPopupView::fileNames(const QMimeData* data) const {
    // The file names of a drag are its local files; other addresses are not read.
    QStringList names;
    if (!data) return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) names << url.toLocalFile();
    return names;
}

bool OptionPopupView::draggingEntered(const QMimeData* data) const {
    if (!fileCheck) return false;
    const QStringList names = fileNames(data);
    return std::any_of(names.begin(), names.end(), [this](const QString& name) { return fileCheck(name); });
}

void OptionPopupView::performDragOperation(const QMimeData* data) {
    QVariantList files;
    for (const QString& name : fileNames(data))
        if (fileCheck && fileCheck(name)) files << QVariant(createURL(name));
    onPopupDone();
    NotificationCenter::defaultCenter().post(notifications::kFilesAdded, vwDVD_.data(),
                                             {{notifications::kFilesKey, files}});
}

void OptionPopupView::paintEvent(QPaintEvent*) {
    const Size size{double(width()), double(height())};
    const double h = size.height;
    const Rect body = Geometry::body(size);
    if (body.width <= 0 || body.height <= 0) return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double r = Geometry::kCornerRadius;

    // Body: the gradient from its top down; stops at one place make a hard edge.
    const QRectF bodyRect = qtRect(body, h);
    QLinearGradient gradient(bodyRect.topLeft(), bodyRect.bottomLeft());
    QGradientStops stops;
    double last = -1;
    for (const Geometry::GradientStop& stop : Geometry::bodyGradient(body.height)) {
        const double at = std::min(1.0, std::max(stop.location, last + 1e-6));
        stops << QGradientStop(at, QColor::fromRgbF(stop.white, stop.white, stop.white, 1.0));
        last = at;
    }
    gradient.setStops(stops);
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(bodyRect, r, r);
    painter.fillPath(bodyPath, gradient);

    // Outline: white just below the top edge, then black all round.
    QPainterPath shorter;
    shorter.addRoundedRect(qtRect({body.x, body.y, body.width, body.height - 1}, h), r, r);
    painter.strokePath(shorter, QPen(kOutlineWhite, 1));
    painter.strokePath(bodyPath, QPen(Qt::black, 1));

    // Arrow, its joint with the body covered.
    const Geometry::Arrow arrow = Geometry::arrow(size);
    QPainterPath arrowPath;
    arrowPath.moveTo(qtPoint(arrow.left, h));
    arrowPath.lineTo(qtPoint(arrow.tip, h));
    arrowPath.lineTo(qtPoint(arrow.right, h));
    painter.strokePath(arrowPath, QPen(Qt::black, 1));
    painter.fillPath(arrowPath, kBodyGrey);
    painter.fillRect(qtRect(Geometry::arrowJoint(size), h), kBodyGrey);

    // Header separator, 40 below the top taken after the outline's reduction.
    const double separator = body.maxY() - 1 - Geometry::kHeaderHeight;
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(qtPoint({body.x, separator}, h), qtPoint({body.maxX(), separator}, h));

    // Header content: icon and title centred together.
    const QFont font = ViewResources::font(kTitleFont, kTitleSize);
    const QFontMetricsF metrics(font);
    const Size titleSize{metrics.horizontalAdvance(title_), metrics.height()};
    const Size iconSize{double(icon_.width()), double(icon_.height())};
    const Geometry::HeaderLayout header = Geometry::headerLayout(body, titleSize, iconSize);
    if (!icon_.isNull()) painter.drawImage(qtRect(header.icon, h), icon_);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(qtRect({header.title.x, header.title.y, titleSize.width + 1, titleSize.height}, h),
                     Qt::AlignLeft | Qt::AlignTop, title_);
}
