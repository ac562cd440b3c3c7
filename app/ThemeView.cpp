#include "ThemeView.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "FlippedRect.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ViewResources.h"

namespace {

constexpr double kIconLeft = 9;
constexpr double kIconTop = 9;
constexpr double kNameGap = 14;
constexpr double kIconRoom = ThemeView::kRowHeight - 2 * kIconTop;

QVariantList readThemes(const QString& path) {
    try {
        return MenuTemplateMulti(path).getAllThemes();
    } catch (const MenuTemplateError& error) {
        MarlLog("No themes: %s", error.what());
        return {};
    }
}

} // namespace

ThemeView::RowGeometry ThemeView::rowGeometry(int index, double boundsHeight, double width, const Size& icon,
                                              double textHeight) {
    RowGeometry g;
    g.row = {0, boundsHeight - kRowHeight - double(kRowPitch) * index, width, kRowHeight};
    g.icon = {kIconLeft, g.row.y + kRowHeight - kIconTop - icon.height, icon.width, icon.height};
    g.name = roundPoint({kIconLeft + icon.width + kNameGap, g.row.y + kRowHeight / 2.0 - textHeight / 2}, 1);
    g.blackLineY = g.row.y - 1;
    g.greyLineY = g.row.y - 2;
    return g;
}

Size ThemeView::iconDrawSize(const Size& icon) {
    if (!(icon.height > kIconRoom)) return icon;
    return {truncate32(icon.width * kIconRoom / icon.height), kIconRoom};
}

int ThemeView::rolloverFor(double boundsHeight, double yUp) {
    return int(truncate32(truncate32(boundsHeight) - yUp)) / kRowPitch;
}

ThemeView::ThemeView(QWidget* parent, const QString& templatePath)
    : QWidget(parent),
      themes(readThemes(templatePath.isEmpty() ? MenuTemplate::kDefaultTemplateFile : templatePath)) {
    setFocusPolicy(Qt::ClickFocus);
    calculateFrame();
}

void ThemeView::calculateFrame() {
    setGeometry(0, 0, kWidth, kRowPitch * themeCount());
}

QString ThemeView::stringAt(int index, const char* key) const {
    if (index < 0 || index >= themeCount()) return {};
    return themes[index].toMap().value(key).toString();
}

QString ThemeView::nameAtIndex(int index) const {
    return stringAt(index, MenuTemplate::kName);
}

QString ThemeView::identifierAtIndex(int index) const {
    return stringAt(index, MenuTemplate::kIdentifier);
}

QImage ThemeView::iconAtIndex(int index) const {
    const QString name = stringAt(index, MenuTemplate::kIconLarge);
    return name.isEmpty() ? QImage() : ViewResources::image(name);
}

QImage ThemeView::iconSmallAtIndex(int index) const {
    const QString name = stringAt(index, MenuTemplate::kIconSmall);
    return name.isEmpty() ? QImage() : ViewResources::image(name);
}

void ThemeView::postThemeSelected() {
    NotificationCenter::defaultCenter().post(notifications::kThemeSelected, this,
                                             {{notifications::kNameKey, getIdentifier()}});
}

void ThemeView::setTheme(const QString& identifier) {
    for (int i = 0; i < themeCount(); ++i) {
        if (identifierAtIndex(i) != identifier) continue;
        selectedIndex_ = i;
        update();
        postThemeSelected();
        return;
    }
}

void ThemeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double h = height();
    const QFont font = ViewResources::font(kNameFont, kNameFontSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (int i = 0; i < themeCount(); ++i) {
        const QImage icon = iconAtIndex(i);
        const QString name = nameAtIndex(i);
        const QSizeF text = metrics.size(Qt::TextSingleLine, name);
        const RowGeometry g = rowGeometry(
            i, h, width(), iconDrawSize({double(icon.width()), double(icon.height())}), text.height());
        const QRectF row = flippedQRect(g.row, h);
        if (i == selectedIndex_) {
            QLinearGradient chosen(row.topLeft(), row.bottomLeft());
            chosen.setColorAt(0, QColor::fromRgbF(0, 0.6f, 1.0f));
            chosen.setColorAt(1, QColor::fromRgbF(0, 76 / 255.0f, 1.0f));
            painter.fillRect(row, chosen);
        } else {
            const int grey = i == rolloverIndex_ ? 67 : 46;
            painter.fillRect(row, QColor(grey, grey, grey));
        }
        if (!icon.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(flippedQRect(g.icon, h), icon);
        }
        painter.setPen(Qt::white);
        painter.drawText(flippedQRect({g.name.x, g.name.y, text.width() + 1, text.height()}, h),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        // The two separator lines fill whole pixel rows of the gap below the row.
        painter.fillRect(flippedQRect({0, g.blackLineY, double(width()), 1}, h), Qt::black);
        painter.fillRect(flippedQRect({0, g.greyLineY, double(width()), 1}, h), QColor(98, 98, 98));
    }
}

void ThemeView::showEvent(QShowEvent*) {
    setFocus(Qt::OtherFocusReason);
}

void ThemeView::enterEvent(QEnterEvent*) {
    setMouseTracking(true);
    setFocus(Qt::MouseFocusReason);
}

void ThemeView::mouseMoveEvent(QMouseEvent* event) {
    rolloverIndex_ = rolloverFor(height(), height() - event->position().y());
    update();
}

void ThemeView::leaveEvent(QEvent*) {
    rolloverIndex_ = -1;
    update();
    setMouseTracking(false);
}

void ThemeView::mousePressEvent(QMouseEvent* event) {
    // Taken, so the release that picks comes here.
    event->accept();
}

void ThemeView::mouseReleaseEvent(QMouseEvent*) {
    if (rolloverIndex_ < 0 || rolloverIndex_ >= themeCount()) return;
    selectedIndex_ = rolloverIndex_;
    update();
    NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, this);
    postThemeSelected();
    rolloverIndex_ = -1;
}

void ThemeView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, this);
}
