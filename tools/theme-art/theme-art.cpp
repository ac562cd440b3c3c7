// Draws the backgrounds, decorations and theme-list icons of the bundled menu themes. Every
// picture is made from shapes and gradients here, so the art is ours and small.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

QString outDir;

void save(const QImage& image, const QString& name) {
    const QString path = outDir + "/" + name + ".png";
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

// ---- Backgrounds -------------------------------------------------------------------------

QImage standardBackground(int w, int h) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(44, 66, 104));
    g.setColorAt(1, QColor(18, 28, 48));
    p.fillRect(image.rect(), g);
    return image;
}

// The page's own radial fill: inner colour at the centre, outer at the corners.
QImage auroraRadial(int w, int h) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2);
    g.setColorAt(0, QColor(38, 120, 128));
    g.setColorAt(1, QColor(6, 16, 36));
    p.fillRect(image.rect(), g);
    return image;
}

QImage auroraBackground(int w, int h) {
    QImage image = auroraRadial(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Soft curtains of light across the upper half.
    for (int band = 0; band < 3; ++band) {
        QPainterPath path;
        const double y0 = h * (0.18 + 0.08 * band);
        path.moveTo(0, y0);
        for (int x = 0; x <= w; x += 8)
            path.lineTo(x, y0 + std::sin(x / double(w) * 6.28 + band) * h * 0.05);
        path.lineTo(w, y0 + h * 0.12);
        path.lineTo(0, y0 + h * 0.12);
        path.closeSubpath();
        QLinearGradient light(0, y0 - h * 0.05, 0, y0 + h * 0.12);
        light.setColorAt(0, QColor(140, 255, 200, 70));
        light.setColorAt(1, QColor(140, 255, 200, 0));
        p.fillPath(path, light);
    }
    return image;
}

QImage cinemaBackground(int w, int h) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    // Velvet folds: a repeating horizontal gradient.
    const int folds = w / 40;
    QLinearGradient g(0, 0, w, 0);
    for (int i = 0; i <= folds * 2; ++i) {
        const double t = i / double(folds * 2);
        g.setColorAt(t, i % 2 ? QColor(70, 6, 10) : QColor(150, 20, 28));
    }
    p.fillRect(image.rect(), g);
    // Darker towards the floor, and a pelmet along the top.
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 140));
    p.fillRect(image.rect(), shade);
    QLinearGradient pelmet(0, 0, 0, h * 0.06);
    pelmet.setColorAt(0, QColor(120, 80, 20));
    pelmet.setColorAt(1, QColor(230, 190, 90));
    p.fillRect(QRectF(0, 0, w, h * 0.06), pelmet);
    return image;
}

QImage meadowBackground(int w, int h) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.3);
    sky.setColorAt(0, QColor(120, 180, 235));
    sky.setColorAt(1, QColor(215, 235, 250));
    p.fillRect(image.rect(), sky);
    const QColor greens[] = {QColor(110, 170, 80), QColor(80, 145, 60), QColor(55, 115, 45)};
    for (int hill = 0; hill < 3; ++hill) {
        QPainterPath path;
        const double base = h * (0.24 + 0.14 * hill);
        path.moveTo(0, h);
        for (int x = 0; x <= w; x += 4)
            path.lineTo(x, base + std::sin(x / double(w) * (3.0 + hill) + hill * 1.7) * h * 0.04);
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, greens[hill]);
    }
    return image;
}

// ---- Decorations -------------------------------------------------------------------------

QImage disc(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    QConicalGradient g(c, 30);
    g.setColorAt(0, QColor(230, 235, 245));
    g.setColorAt(0.25, QColor(170, 200, 240));
    g.setColorAt(0.5, QColor(240, 220, 250));
    g.setColorAt(0.75, QColor(180, 230, 220));
    g.setColorAt(1, QColor(230, 235, 245));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    p.drawEllipse(c, size * 0.45, size * 0.45);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(c, size * 0.08, size * 0.08);
    return image;
}

QImage sparkle(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double c = size / 2.0, r = size * 0.48, waist = size * 0.07;
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4 - M_PI / 2;
        const double radius = i % 2 ? waist : r;
        const QPointF point(c + std::cos(angle) * radius, c + std::sin(angle) * radius);
        i ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    QRadialGradient glow(QPointF(c, c), r);
    glow.setColorAt(0, QColor(255, 255, 255));
    glow.setColorAt(0.4, QColor(180, 255, 225));
    glow.setColorAt(1, QColor(120, 255, 200, 60));
    p.fillPath(star, glow);
    return image;
}

QImage reel(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    QRadialGradient metal(c, size * 0.46);
    metal.setColorAt(0, QColor(255, 230, 150));
    metal.setColorAt(1, QColor(170, 120, 30));
    p.setBrush(metal);
    p.setPen(QPen(QColor(90, 60, 10), 2));
    p.drawEllipse(c, size * 0.45, size * 0.45);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int i = 0; i < 5; ++i) {
        const double angle = i * 2 * M_PI / 5 - M_PI / 2;
        p.drawEllipse(QPointF(c.x() + std::cos(angle) * size * 0.24, c.y() + std::sin(angle) * size * 0.24),
                      size * 0.1, size * 0.1);
    }
    p.drawEllipse(c, size * 0.05, size * 0.05);
    return image;
}

QImage sun(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    p.setPen(QPen(QColor(255, 200, 40), size * 0.05, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 6;
        p.drawLine(QPointF(c.x() + std::cos(angle) * size * 0.32, c.y() + std::sin(angle) * size * 0.32),
                   QPointF(c.x() + std::cos(angle) * size * 0.46, c.y() + std::sin(angle) * size * 0.46));
    }
    QRadialGradient g(c, size * 0.26);
    g.setColorAt(0, QColor(255, 250, 190));
    g.setColorAt(1, QColor(255, 200, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, size * 0.26, size * 0.26);
    return image;
}

QImage flower(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 255));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawEllipse(QPointF(0, -size * 0.26), size * 0.1, size * 0.2);
        p.restore();
    }
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(c, size * 0.13, size * 0.13);
    return image;
}

// ---- Theme icons: a miniature page ---------------------------------------------------------

QImage themeIcon(int w, int h, const QImage& background, const QColor& frame, const QColor& title) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, w, h), background);
    p.fillRect(QRectF(w * 0.3, h * 0.1, w * 0.4, std::max(2.0, h * 0.07)), title);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const QRectF cell(w * (0.14 + col * 0.38), h * (0.3 + row * 0.34), w * 0.34, h * 0.26);
            p.setPen(Qt::NoPen);
            p.setBrush(frame);
            p.drawRoundedRect(cell, 2, 2);
            p.setBrush(QColor(40, 40, 40));
            p.drawRect(cell.adjusted(w * 0.02, h * 0.03, -w * 0.02, -h * 0.03));
        }
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return image;
}

QImage plain(int w, int h, const QColor& colour) {
    QImage image = canvas(w, h);
    image.fill(colour);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: theme-art <folder>\n");
        return 2;
    }
    outDir = argv[1];
    QDir().mkpath(outDir);

    struct Theme {
        const char* id;
        std::function<QImage(int, int)> background;
        QColor frame, title;
    };
    const Theme themes[] = {
        {"standard", standardBackground, QColor(230, 234, 240), QColor(240, 240, 240)},
        {"aurora", auroraBackground, QColor(200, 255, 240), QColor(225, 255, 245)},
        {"cinema", cinemaBackground, QColor(250, 215, 120), QColor(250, 220, 140)},
        {"meadow", meadowBackground, QColor(255, 255, 250), QColor(30, 60, 30)},
    };
    for (const Theme& theme : themes) {
        const QString id = theme.id;
        save(theme.background(640, 360), id + "-background");
        save(theme.background(480, 360), id + "-background-4x3");
        // The plain and radial themes show their own fill in the icon, as the page draws it.
        QImage iconBackground = theme.background(192, 108);
        if (id == "standard") iconBackground = plain(192, 108, QColor(22, 34, 58));
        if (id == "aurora") iconBackground = auroraRadial(192, 108);
        save(themeIcon(192, 108, iconBackground, theme.frame, theme.title), id + "-icon-large");
        save(themeIcon(48, 27, iconBackground, theme.frame, theme.title), id + "-icon-small");
    }
    save(disc(80), "standard-disc");
    save(sparkle(80), "aurora-star");
    save(reel(80), "cinema-reel");
    save(sun(80), "meadow-sun");
    save(flower(80), "meadow-flower");
    return 0;
}
