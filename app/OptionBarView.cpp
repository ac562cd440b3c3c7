#include "OptionBarView.h"

#include <QPainter>

#include "CapacityView.h"
#include "OptionButton.h"
#include "SizeCalc.h"
#include "ViewResources.h"

namespace {

constexpr QSize kIconRegion{30, 31};
constexpr QPoint kIconPlace{2, 2}; // y up, inside the picture
constexpr int kChildTop = 4;
constexpr int kChildHeight = 36;

QImage blankPicture() {
    QImage picture(OptionBarView::kPictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

void drawOverlay(QImage& picture) {
    const QImage overlay = ViewResources::image(OptionBarView::kOverlayImage);
    if (overlay.isNull()) return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(picture.rect()), overlay);
}

} // namespace

std::vector<int> OptionBarView::childPositions(double barWidth, int count) {
    std::vector<int> xs;
    if (count <= 0) return xs;
    const double row = double(kChildWidth) * count + double(kGap) * (count - 1);
    int x = int(truncate32((barWidth - row) / 2));
    for (int i = 0; i < count; ++i, x += kChildWidth + kGap)
        xs.push_back(x);
    return xs;
}

QRectF OptionBarView::themeIconRegion(const QSizeF& iconSize) {
    return {(iconSize.width() - kIconRegion.width()) / 2, (iconSize.height() - kIconRegion.height()) / 2,
            double(kIconRegion.width()), double(kIconRegion.height())};
}

QImage OptionBarView::themePicture(const QImage& icon) {
    QImage picture = blankPicture();
    if (!icon.isNull()) {
        // The region, y up, as rows of the icon; unscaled, so what lies outside the icon stays clear.
        const QRectF up = themeIconRegion(icon.size());
        const QRectF region(up.x(), icon.height() - up.y() - up.height(), up.width(), up.height());
        const QRectF inside = region.intersected(QRectF(icon.rect()));
        const double placeTop = picture.height() - kIconPlace.y() - kIconRegion.height();
        if (!inside.isEmpty()) {
            const QPointF offset = inside.topLeft() - region.topLeft();
            QPainter painter(&picture);
            painter.drawImage(QRectF(QPointF(kIconPlace.x(), placeTop) + offset, inside.size()), icon,
                              inside);
        }
    }
    drawOverlay(picture);
    return picture;
}

QImage OptionBarView::soundPicture(const QImage& artwork) {
    QImage picture = blankPicture();
    if (!artwork.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(picture.rect()), artwork);
    }
    drawOverlay(picture);
    return picture;
}

OptionBarView::OptionBarView(QWidget* parent) : QWidget(parent) {
    resize(4 * kChildWidth + 3 * kGap, kBarHeight);
    theme = new OptionButton(this);
    sound = new OptionButton(this);
    showTitles = new OptionButton(kShowTitlesTitle, this);
    showTitles->setCheckable(true);
    capacity = new CapacityView(this);
    for (OptionButton* button : {theme, sound, showTitles}) {
        button->setIconSize(kPictureSize);
        button->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* child : {static_cast<QWidget*>(theme), static_cast<QWidget*>(sound),
                           static_cast<QWidget*>(showTitles), static_cast<QWidget*>(capacity)})
        child->setGeometry(0, kChildTop, kChildWidth, kChildHeight);
    connect(theme, &QPushButton::clicked, this, [this] { emit optionTheme(theme); });
    connect(sound, &QPushButton::clicked, this, [this] { emit optionSound(sound); });
    connect(showTitles, &QPushButton::clicked, this, [this] { emit optionShowTitles(showTitles); });
    layoutChildren();
}

void OptionBarView::layoutChildren() {
    std::vector<QWidget*> children;
    for (QObject* child : this->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            children.push_back(widget);
    const std::vector<int> xs = childPositions(width(), int(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        const QRect frame = children[i]->geometry();
        children[i]->setGeometry(xs[i], frame.y(), kChildWidth, frame.height());
    }
}

void OptionBarView::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void OptionBarView::paintEvent(QPaintEvent*) {
    const QImage tile = ViewResources::image(kBackgroundImage);
    if (tile.isNull()) return;
    QPainter painter(this);
    // The pattern runs from the bar's bottom edge, where a y-up pattern starts.
    QBrush pattern(tile);
    pattern.setTransform(QTransform::fromTranslate(0, height()));
    painter.fillRect(rect(), pattern);
}

void OptionBarView::setTheme(const QString& name, const QImage& icon) {
    theme->setText(name);
    theme->setIcon(QIcon(QPixmap::fromImage(themePicture(icon))));
}

void OptionBarView::setSound(const QString& name, const QImage& artwork) {
    sound->setText(name);
    sound->setIcon(QIcon(QPixmap::fromImage(soundPicture(artwork))));
}

void OptionBarView::setCapacity(double value) {
    capacity->setCapacityValue(value);
}

void OptionBarView::setSingleLayer(bool single) {
    capacity->setIsSingle(single);
}

void OptionBarView::setShowMovieTitles(bool show) {
    showTitles->setChecked(show);
}

bool OptionBarView::bShowMovieTitles() const {
    return showTitles->isChecked();
}
