// Draws the media browser's images: outline icons, the cover frame (mask and border), the
// missing-file picture, a generic file icon, and the filter buttons' backgrounds and glyphs. Every
// picture is made from shapes here, so the art is ours and small.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

QString outDir;

void save(const QImage& image, const QString& name) {
    const QString path = outDir + "/" + name;
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

struct Painter : QPainter {
    explicit Painter(QImage* image) : QPainter(image) { setRenderHint(QPainter::Antialiasing); }
};

// ---- Outline icons, 16 x 16 ---------------------------------------------------------------

QImage folderIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
    p.fillPath(tab, QColor(86, 140, 204));
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    QLinearGradient g(0, 4, 0, 14);
    g.setColorAt(0, QColor(132, 184, 236));
    g.setColorAt(1, QColor(82, 136, 200));
    p.fillPath(body, g);
    p.setPen(QPen(QColor(54, 96, 156), 1));
    p.drawPath(body);
    return image;
}

QImage musicIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    p.setPen(QPen(QColor(150, 60, 170), 1.6));
    p.drawLine(QPointF(6.5, 12), QPointF(6.5, 3));
    p.drawLine(QPointF(12.5, 10.5), QPointF(12.5, 2));
    p.drawLine(QPointF(6.5, 3), QPointF(12.5, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 60, 170));
    p.drawEllipse(QPointF(4.8, 12.2), 2.3, 1.8);
    p.drawEllipse(QPointF(10.8, 10.7), 2.3, 1.8);
    return image;
}

QImage moviesIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 64, 72));
    p.drawRoundedRect(QRectF(1, 2, 14, 12), 1.5, 1.5);
    p.setBrush(QColor(236, 236, 236));
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(2, 3 + i * 3, 1.5, 1.5));
        p.drawRect(QRectF(12.5, 3 + i * 3, 1.5, 1.5));
    }
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(4.5, 4, 7, 8));
    return image;
}

QImage iTunesIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    QRadialGradient g(QPointF(6, 5), 10);
    g.setColorAt(0, QColor(250, 120, 170));
    g.setColorAt(1, QColor(170, 60, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.2, 10.6), 1.9, 1.5);
    p.setPen(QPen(Qt::white, 1.3));
    p.drawLine(QPointF(7.8, 10.5), QPointF(7.8, 4));
    p.drawLine(QPointF(7.8, 4), QPointF(10.5, 5.2));
    return image;
}

QImage iMovieIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    QPainterPath star;
    const QPointF c(8, 8.5);
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? 3 : 7;
        const double a = M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, QColor(120, 80, 200));
    p.setPen(QPen(QColor(70, 40, 140), 0.8));
    p.drawPath(star);
    return image;
}

QImage projectIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 52, 60));
    p.drawRect(QRectF(2, 6, 12, 8));
    p.save();
    p.translate(2, 6);
    p.rotate(-18);
    p.drawRect(QRectF(0, -3.2, 12, 3));
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(1.5 + i * 4, -3.2, 2, 3));
    p.restore();
    return image;
}

QImage eventIcon() {
    QImage image = canvas(16, 16);
    Painter p(&image);
    p.setPen(QPen(QColor(170, 60, 50), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 70, 60));
    p.drawRect(QRectF(3, 4, 10, 3));
    p.setBrush(QColor(90, 90, 90));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(4.5 + c * 2.8, 8.5 + r * 2.4, 1.5, 1.4));
    return image;
}

// ---- Cover pictures, 192 x 108 --------------------------------------------------------------

constexpr int kCoverW = 192;
constexpr int kCoverH = 108;
const QRectF kCoverRect(3, 3, kCoverW - 6, kCoverH - 6);

QImage coverMask() {
    QImage image = canvas(kCoverW, kCoverH);
    Painter p(&image);
    QPainterPath path;
    path.addRoundedRect(kCoverRect, 8, 8);
    p.fillPath(path, Qt::black);
    return image;
}

QImage coverBorder() {
    QImage image = canvas(kCoverW, kCoverH);
    Painter p(&image);
    QPainterPath path;
    path.addRoundedRect(kCoverRect.adjusted(1, 1, -1, -1), 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.drawPath(path);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    QPainterPath outer;
    outer.addRoundedRect(kCoverRect.adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
    p.drawPath(outer);
    return image;
}

QImage missingFile() {
    QImage image = canvas(kCoverW, kCoverH);
    Painter p(&image);
    QLinearGradient g(0, 0, 0, kCoverH);
    g.setColorAt(0, QColor(96, 100, 108));
    g.setColorAt(1, QColor(58, 60, 66));
    p.fillRect(image.rect(), g);
    // A sheet with a question mark.
    const QRectF sheet(kCoverW / 2.0 - 22, 18, 44, 58);
    p.setPen(QPen(QColor(40, 40, 44), 1.5));
    p.setBrush(QColor(230, 230, 232));
    p.drawRect(sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(190, 60, 50));
    p.drawText(sheet, Qt::AlignCenter, "?");
    return image;
}

QImage fileIcon() {
    QImage image = canvas(64, 64);
    Painter p(&image);
    QPainterPath sheet;
    sheet.moveTo(14, 4);
    sheet.lineTo(40, 4);
    sheet.lineTo(52, 16);
    sheet.lineTo(52, 60);
    sheet.lineTo(14, 60);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(110, 110, 118), 1.5));
    p.setBrush(QColor(246, 246, 248));
    p.drawPath(sheet);
    p.setBrush(QColor(210, 212, 218));
    QPainterPath corner;
    corner.moveTo(40, 4);
    corner.lineTo(40, 16);
    corner.lineTo(52, 16);
    corner.closeSubpath();
    p.drawPath(corner);
    p.setPen(QPen(QColor(180, 182, 190), 2));
    for (int y = 26; y <= 50; y += 6)
        p.drawLine(20, y, 46, y);
    return image;
}

// ---- Filter buttons -------------------------------------------------------------------------

constexpr int kFilterH = 22;

QImage filterBackground(int w, bool on, int roundLeft, int roundRight) {
    QImage image = canvas(w, kFilterH);
    Painter p(&image);
    QLinearGradient g(0, 0, 0, kFilterH);
    g.setColorAt(0, on ? QColor(118, 124, 136) : QColor(238, 240, 244));
    g.setColorAt(1, on ? QColor(78, 82, 92) : QColor(204, 208, 216));
    QPainterPath path;
    const double r = 6;
    path.addRoundedRect(
        QRectF(roundLeft ? 0.5 : -r, 0.5, w - 1 + (roundLeft ? 0 : r) + (roundRight ? 0 : r), kFilterH - 1),
        r, r);
    p.fillPath(path, g);
    p.setPen(QPen(on ? QColor(52, 54, 60) : QColor(150, 154, 162), 1));
    p.drawPath(path);
    return image;
}

QImage glyph(char kind, bool on) {
    QImage image = canvas(16, 16);
    Painter p(&image);
    const QColor ink = on ? QColor(250, 250, 250) : QColor(70, 74, 82);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 'v':
        p.drawRoundedRect(QRectF(2.5, 4.5, 8, 7), 1, 1);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(11, 8), QPointF(14.5, 5), QPointF(14.5, 11)}));
        break;
    case 'a':
        p.drawLine(QPointF(7, 12), QPointF(7, 3));
        p.drawLine(QPointF(7, 3), QPointF(12, 5));
        p.setBrush(ink);
        p.drawEllipse(QPointF(5.3, 12), 2, 1.6);
        break;
    case 'i':
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF(
            {QPointF(3.5, 11.5), QPointF(7, 7), QPointF(9.5, 10), QPointF(11, 8.5), QPointF(12.5, 11.5)}));
        break;
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: browser-art <output folder>\n");
        return 2;
    }
    outDir = argv[1];
    QDir().mkpath(outDir);

    save(folderIcon(), "browser-folder.png");
    save(musicIcon(), "browser-music.png");
    save(moviesIcon(), "browser-movies.png");
    save(iTunesIcon(), "browser-itunes.png");
    save(iMovieIcon(), "browser-imovie.png");
    save(projectIcon(), "browser-project.png");
    save(eventIcon(), "browser-event.png");

    save(coverMask(), "browser_cover_mask.png");
    save(coverBorder(), "browser_cover_border.png");
    save(missingFile(), "missing-file.png");
    save(fileIcon(), "browser-file.png");

    save(filterBackground(6, true, 1, 0), "browser_filter_background_on_left.png");
    save(filterBackground(30, true, 0, 0), "browser_filter_background_on_middle.png");
    save(filterBackground(6, true, 0, 1), "browser_filter_background_on_right.png");
    save(filterBackground(30, false, 0, 0), "browser_filter_background_off.png");
    for (char kind : {'v', 'a', 'i'}) {
        const QString name = kind == 'v' ? "video" : kind == 'a' ? "audio" : "image";
        save(glyph(kind, true), "browser-filter-" + name + ".png");
        save(glyph(kind, false), "browser-filter-" + name + "-off.png");
    }
    return 0;
}
