#include "DVDMovieView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "DVDTextField.h"
#include "FlippedRect.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "MovieCanvas.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "SmallButton.h"
#include "ViewResources.h"

DVDMovieView::DVDMovieView(QWidget* parent) : QWidget(parent), titleField_(std::make_unique<DVDTextField>()) {
    setFocusPolicy(Qt::ClickFocus);
    titleField_->setAlignment(Qt::AlignCenter);
    // textEdited comes from the user's typing only, so setTitle never reports a change.
    connect(titleField_.get(), &QLineEdit::textEdited, this, &DVDMovieView::titleChanged);

    btnRemoveThumb = new SmallButton(this);
    btnRemoveThumb->setImage(ViewResources::image(kRemoveImage));
    btnRemoveThumb->setAction([this](SmallButton*) { onRemoveMovie(); });
    btnRemoveThumb->hide();
}

DVDMovieView::~DVDMovieView() = default;

// ---- Pure geometry ------------------------------------------------------------------------

Rect DVDMovieView::thumbSourceRect(double imageWidth, double imageHeight, const Rect& t) {
    if (!(imageWidth > 0) || !(imageHeight > 0) || isEmptyRect(t)) return {};
    // The order of the arithmetic matters: 720 x 480 into 160 x 90 must give 404 rows, not 405.
    const double thumbAspect = t.width / t.height;
    const double imageAspect = imageWidth / imageHeight;
    if (thumbAspect > imageAspect) {
        const double k = t.width / imageAspect / t.height;
        const double h = std::trunc(imageHeight / k);
        return {0, std::trunc((imageHeight - h) * 0.5), imageWidth, h};
    }
    const double k = imageAspect * t.height / t.width;
    const double w = std::trunc(imageWidth / k);
    return {std::trunc((imageWidth - w) * 0.5), 0, w, imageHeight};
}

int DVDMovieView::loadingFontSize(double thumbHeight) {
    if (!(thumbHeight > 0)) return 0;
    return int(std::min(truncate32(thumbHeight / 5), double(kMaxLoadingFontSize)));
}

Rect DVDMovieView::removeButtonFrame(const Rect& t) {
    const double offset = kRemoveButtonSize + kRemoveButtonInset;
    return {t.maxX() - offset, t.maxY() - offset, kRemoveButtonSize, kRemoveButtonSize};
}

int DVDMovieView::titleFontSize(double titleHeight, double templateTitleHeight, double templateFontSize) {
    if (!(templateTitleHeight > 0) || !(templateFontSize > 0)) return 0;
    return std::max(0, int(truncate32(titleHeight / templateTitleHeight * templateFontSize)));
}

// ---- State --------------------------------------------------------------------------------

void DVDMovieView::setMtemplate(const MenuTemplateMulti* mtemplate) {
    mtemplate_ = mtemplate;
}

void DVDMovieView::setTitle(const QString& title) {
    titleField_->setText(title.isNull() ? QString("") : title);
}

QString DVDMovieView::title() const {
    return titleField_->text();
}

void DVDMovieView::setHighlight(bool highlight) {
    bHighlight_ = highlight;
    update();
}

void DVDMovieView::setEnabled(bool enabled) {
    bEnabled_ = enabled;
    titleField_->setEnabled(enabled);
    btnRemoveThumb->setEnabled(enabled);
}

MovieCanvas* DVDMovieView::dvdview() const {
    return dynamic_cast<MovieCanvas*>(parentWidget());
}

bool DVDMovieView::titleFieldShown() const {
    return titleField_->parentWidget() == this;
}

Rect DVDMovieView::thumbRect() const {
    return mtemplate_ ? mtemplate_->getThumbRectForBounds(bounds(), kThumbLayoutSize) : Rect{};
}

Rect DVDMovieView::titleRect() const {
    return mtemplate_ ? mtemplate_->getTitleRectForBounds(bounds()) : Rect{};
}

// ---- Layout and drawing -------------------------------------------------------------------

void DVDMovieView::layoutControls() {
    const Rect t = thumbRect();
    if (isEmptyRect(t)) {
        btnRemoveThumb->hide();
    } else {
        btnRemoveThumb->setGeometry(flippedWidgetRect(removeButtonFrame(t), height()));
        btnRemoveThumb->show();
    }

    const Rect u = titleRect();
    if (isEmptyRect(u)) {
        if (titleFieldShown()) titleField_->setParent(nullptr);
        return;
    }
    titleField_->setGeometry(flippedWidgetRect(u, height()));
    if (!titleFieldShown()) {
        titleField_->setParent(this);
        titleField_->show();
    }
    const std::optional<QFont> font = mtemplate_->getMovieTitleFont();
    const int size = font ? titleFontSize(u.height, mtemplate_->getMovieTitleHeight(), font->pixelSize()) : 0;
    if (size > 0 && size != fontSize_) {
        QFont sized = *font;
        sized.setPixelSize(size);
        titleField_->setFont(sized);
        fontSize_ = size;
    }
    QPalette colours = titleField_->palette();
    colours.setColor(QPalette::Text, mtemplate_->getMovieTitleColour());
    titleField_->setPalette(colours);
}

void DVDMovieView::resizeEvent(QResizeEvent*) {
    layoutControls();
}

void DVDMovieView::paintEvent(QPaintEvent*) {
    layoutControls();
    const Rect t = thumbRect();
    if (!mtemplate_ || isEmptyRect(t)) return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target = flippedQRect(t, height());
    if (bLoaded_) {
        const Rect source = thumbSourceRect(imgThumb_.width(), imgThumb_.height(), t);
        if (!imgThumb_.isNull() && !isEmptyRect(source)) {
            // The source is measured from the image's bottom; QImage rows count from its top.
            const QRectF rows(source.x, imgThumb_.height() - source.y - source.height, source.width,
                              source.height);
            painter.drawImage(target, imgThumb_, rows);
        }
    } else {
        painter.fillRect(target, Qt::black);
        if (const int size = loadingFontSize(t.height); size > 0) {
            const QFont font = ViewResources::font(kLoadingFont, size);
            const QSizeF measured = QFontMetricsF(font).size(Qt::TextSingleLine, kLoadingText);
            const Rect text{t.midX() - measured.width() / 2, t.midY() - measured.height() / 2,
                            measured.width(), measured.height()};
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(flippedQRect(text, height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             kLoadingText);
        }
    }
    // Some frame styles fill their whole rounded rectangle; kept outside the thumbnail, so the frame
    // never hides the picture or the loading text it surrounds.
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(target.toAlignedRect())));
    mtemplate_->drawThumbFrame(painter, height(), t, bHighlight_);
}

// ---- Input --------------------------------------------------------------------------------

void DVDMovieView::mousePressEvent(QMouseEvent* event) {
    bPressed = event->button() == Qt::LeftButton;
    bDragStarted = false;
    pressPosition = event->position().toPoint();
    event->accept();
}

void DVDMovieView::mouseMoveEvent(QMouseEvent* event) {
    if (!bEnabled_ || !bPressed || bDragStarted) return;
    if ((event->position().toPoint() - pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    bDragStarted = true;
    if (MovieCanvas* canvas = dvdview()) canvas->movieDragged(this, event);
}

void DVDMovieView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = bPressed && !bDragStarted;
    bPressed = bDragStarted = false;
    if (!bEnabled_ || !click) return;
    if (MovieCanvas* canvas = dvdview()) canvas->movieClicked(this, event);
}

void DVDMovieView::keyPressEvent(QKeyEvent* event) {
    if (MovieCanvas* canvas = dvdview()) canvas->keyDown(event);
    appLog(kKeyLog, event->key());
}

// ---- Notifications ------------------------------------------------------------------------

void DVDMovieView::onRemoveMovie() {
    if (!bEnabled_) return;
    const MovieCanvas* canvas = dvdview();
    NotificationCenter::defaultCenter().post(notifications::kRemoveMovie,
                                             canvas ? canvas->notificationSender() : nullptr,
                                             {{notifications::kIndexKey, index_}});
}

void DVDMovieView::titleChanged(const QString& text) {
    const MovieCanvas* canvas = dvdview();
    NotificationCenter::defaultCenter().post(
        notifications::kTitleChanged, canvas ? canvas->notificationSender() : nullptr,
        {{notifications::kTitleKey, text}, {notifications::kIndexKey, index_}});
}
