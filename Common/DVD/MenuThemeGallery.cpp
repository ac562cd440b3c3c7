#include "MenuThemeGallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <stdexcept>

#include "MenuTemplateMulti.h"

namespace {

constexpr int kWideRatio = 3; // the 16:9 variant, as the production uses it
const QColor kThumbStandIn(128, 128, 128);

void save(const QImage& image, const QString& path, QStringList& written) {
    if (!image.save(path, "PNG"))
        throw std::runtime_error(QString("Cannot write '%1'").arg(path).toStdString());
    written << path;
}

QImage drawPage(const MenuTemplateMulti& menu, int count, bool frames) {
    const Size base = menu.getBaseSize();
    QImage page(int(base.width), int(base.height), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::black);
    QPainter painter(&page);
    menu.drawBackground(painter, base.height, rectFromSize(base), MenuThemeGallery::kSampleTitle);
    const MenuPageLayout layout = menu.pageLayout();
    for (int i = 0; i < count; ++i) {
        const Rect cell = layout.getMovieRect(i);
        const Rect thumb = layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize);
        if (frames) menu.drawThumbFrame(painter, base.height, thumb, i == 0);
        painter.fillRect(QRectF(thumb.x, base.height - thumb.maxY(), thumb.width, thumb.height),
                         kThumbStandIn);
        menu.drawThumbTitle(painter, base.height, QString("Movie %1").arg(i + 1),
                            layout.getTitleRectForBounds(cell), false);
    }
    return page;
}

} // namespace

QStringList MenuThemeGallery::render(const QString& folder, const QString& templateFile,
                                     const std::vector<int>& movieCounts) {
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString("Cannot create '%1'").arg(folder).toStdString());
    MenuTemplateMulti menu(templateFile);
    menu.setShowMovieTitles(true);
    menu.setRatio(kWideRatio);
    const Size frame{720, 480};

    QStringList written;
    for (const QVariant& entry : menu.getAllThemes()) {
        const QString id = entry.toMap().value(MenuTemplate::kIdentifier).toString();
        if (id.isEmpty() || !menu.themeSelected(id)) continue;
        for (int count : movieCounts) {
            menu.setMovieCount(count);
            const QString stem = QDir(folder).filePath(QString("%1-%2-").arg(id).arg(count));
            save(drawPage(menu, count, false), stem + "page.png", written);
            save(drawPage(menu, count, true), stem + "frames.png", written);
            std::array<double, 16> alphas{};
            save(menu.makeHighlightsImage(frame, nullptr, alphas), stem + "highlight.png", written);
        }
    }
    return written;
}
