// Paints the application's bundled pictures and writes its short remove sound.
//
// Every picture is drawn from simple shapes with QPainter, so the art can be changed here and
// regenerated with tools/make-art.sh. Sizes follow what the views' drawing arithmetic assumes:
// change a size here only together with the view that draws the picture.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kAccent(0, 153, 255);
const QColor kAccentDeep(0, 76, 255);
const QColor kSingleLayer(61, 187, 90);
const QColor kDualLayer(242, 163, 58);
const QColor kChokkas(229, 72, 59);

QString gOutDir;
int gFailures = 0;

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// PNG data for every name, also the ".tiff" ones: the loader detects the format by content.
void save(const QImage& img, const QString& name) {
    const QString path = gOutDir + "/" + name;
    if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        ++gFailures;
    }
}

void paintInto(QImage& img, const std::function<void(QPainter&)>& draw) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p);
}

QImage painted(int w, int h, const std::function<void(QPainter&)>& draw) {
    QImage img = canvas(w, h);
    paintInto(img, draw);
    return img;
}

QFont boldFont(int pixels) {
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// A disc seen from above: silver face, optional coloured data rings, clear centre hole.
void drawDisc(QPainter& p, const QRectF& r, const QList<QColor>& rings) {
    const QPointF c = r.center();
    const double radius = r.width() / 2;
    QRadialGradient face(c, radius, c - QPointF(radius * 0.3, radius * 0.3));
    face.setColorAt(0, QColor(250, 250, 252));
    face.setColorAt(0.7, QColor(206, 210, 218));
    face.setColorAt(1, QColor(170, 176, 188));
    p.setPen(QPen(QColor(110, 116, 128), qMax(1.0, radius / 16)));
    p.setBrush(face);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    double ringRadius = radius * 0.78;
    for (const QColor& ring : rings) {
        p.setPen(QPen(ring, radius * 0.12));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, ringRadius, ringRadius);
        ringRadius -= radius * 0.2;
    }
    p.setPen(QPen(QColor(150, 156, 168), qMax(1.0, radius / 20)));
    p.setBrush(QColor(232, 234, 238));
    p.drawEllipse(c, radius * 0.3, radius * 0.3);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(c, radius * 0.12, radius * 0.12);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawPlayTriangle(QPainter& p, const QPointF& centre, double size, const QColor& colour) {
    // Centred on its visual weight, a little right of the bounding box's middle.
    const double h = size, w = size * 0.87;
    const QPointF o = centre + QPointF(-w / 3, 0);
    QPainterPath tri;
    tri.moveTo(o + QPointF(0, -h / 2));
    tri.lineTo(o + QPointF(w, 0));
    tri.lineTo(o + QPointF(0, h / 2));
    tri.closeSubpath();
    p.setPen(QPen(colour, size * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(tri);
}

void drawBadge(QPainter& p, const QRectF& r, const QColor& colour, const QString& glyph) {
    p.setPen(QPen(Qt::white, r.width() / 10));
    p.setBrush(colour);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(boldFont(int(r.height() * 0.62)));
    p.drawText(r, Qt::AlignCenter, glyph);
}

// The round dark plate behind the small symbol buttons.
void drawPlate(QPainter& p, double size, const QColor& fill) {
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
}

// --- The movie tile and the canvas ---

void removeButton() {
    save(painted(20, 20,
                 [](QPainter& p) {
                     drawPlate(p, 20, QColor(20, 20, 20, 200));
                     p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
                     p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
                     p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
                 }),
         "remove-movie.png");
}

void insertMarker() {
    save(painted(80, 45,
                 [](QPainter& p) {
                     p.setPen(QPen(QColor(255, 255, 255, 230), 2));
                     QColor fill = kAccent;
                     fill.setAlpha(210);
                     p.setBrush(fill);
                     p.drawRoundedRect(QRectF(1, 1, 78, 43), 7, 7);
                     p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
                     p.drawLine(QPointF(40, 13.5), QPointF(40, 31.5));
                     p.drawLine(QPointF(31, 22.5), QPointF(49, 22.5));
                 }),
         "insert-image.png");
}

void instructionsOverlay() {
    const int w = 960, h = 540;
    save(painted(w, h,
                 [&](QPainter& p) {
                     QPen dashed(QColor(255, 255, 255, 170), 4, Qt::DashLine, Qt::RoundCap);
                     dashed.setDashPattern({4, 3});
                     p.setPen(dashed);
                     p.setBrush(Qt::NoBrush);
                     p.drawRoundedRect(QRectF(36, 36, w - 72, h - 72), 28, 28);

                     const QRectF plate(w / 2.0 - 300, h / 2.0 - 120, 600, 240);
                     p.setPen(Qt::NoPen);
                     p.setBrush(QColor(0, 0, 0, 140));
                     p.drawRoundedRect(plate, 22, 22);

                     // A downward arrow into a tray: "put things here".
                     const QPointF top(w / 2.0, plate.top() + 26);
                     p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     p.drawLine(top, top + QPointF(0, 52));
                     p.drawPolyline(
                         QPolygonF({top + QPointF(-22, 30), top + QPointF(0, 52), top + QPointF(22, 30)}));
                     p.drawPolyline(QPolygonF({top + QPointF(-44, 50), top + QPointF(-44, 72),
                                               top + QPointF(44, 72), top + QPointF(44, 50)}));

                     p.setPen(Qt::white);
                     p.setFont(boldFont(40));
                     p.drawText(QRectF(plate.left(), plate.top() + 112, plate.width(), 52), Qt::AlignCenter,
                                "Drag movies here");
                     QFont small("DejaVu Sans");
                     small.setPixelSize(21);
                     p.setFont(small);
                     p.setPen(QColor(255, 255, 255, 215));
                     p.drawText(
                         QRectF(plate.left(), plate.top() + 166, plate.width(), 56),
                         Qt::AlignCenter | Qt::TextWordWrap,
                         "from your files or the media browser;\nan audio file becomes the menu music");
                 }),
         "overlay-instructions.png");
}

// --- The option bar ---

void optionBar() {
    // A seamless pin-stripe tile, so the bar looks the same at any height.
    QImage tile(4, 4, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(56, 56, 58));
    for (int x = 0; x < 4; ++x)
        tile.setPixelColor(x, 0, QColor(62, 62, 64));
    save(tile, "controlbar_background.png");

    // Frame of the option buttons' pictures: a 2-unit ring around a clear 30 x 31 window.
    save(painted(34, 35,
                 [](QPainter& p) {
                     QLinearGradient ring(0, 0, 0, 35);
                     ring.setColorAt(0, QColor(235, 235, 238));
                     ring.setColorAt(1, QColor(150, 150, 156));
                     p.setPen(Qt::NoPen);
                     p.setBrush(ring);
                     p.drawRoundedRect(QRectF(0, 0, 34, 35), 3.5, 3.5);
                     p.setRenderHint(QPainter::Antialiasing, false);
                     p.fillRect(QRect(1, 1, 32, 33), QColor(24, 24, 26));
                     p.setCompositionMode(QPainter::CompositionMode_Clear);
                     p.fillRect(QRect(2, 2, 30, 31), Qt::black);
                 }),
         "controlbar_thumb_overlay.png");
}

// --- The capacity gauge ---

const int kCapacityBarWidth = 140;
const int kCapacityBarHeight = 10;
const int kCapacityPieceHeight = kCapacityBarHeight + 6; // pieces stand 3 above and below the bar

QImage capsule(const QColor& colour, int width) {
    const int h = kCapacityPieceHeight;
    return painted(width, h, [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, colour.lighter(145));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(125));
        p.setPen(QPen(colour.darker(160), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, h - 1), (h - 1) / 2.0, (h - 1) / 2.0);
        // Gloss on the upper half.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(3, 2, width - 6, h / 2.0 - 2), 3, 3);
    });
}

void capacityGauge() {
    save(painted(kCapacityBarWidth, kCapacityBarHeight,
                 [](QPainter& p) {
                     QLinearGradient g(0, 0, 0, kCapacityBarHeight);
                     g.setColorAt(0, QColor(22, 22, 24));
                     g.setColorAt(1, QColor(52, 52, 56));
                     p.setPen(QPen(QColor(14, 14, 16), 1));
                     p.setBrush(g);
                     p.drawRoundedRect(QRectF(0.5, 0.5, kCapacityBarWidth - 1, kCapacityBarHeight - 1), 4.5,
                                       4.5);
                 }),
         "capacity_background.png");

    struct State {
        const char* name;
        QColor colour;
        int rings;
    };
    const State states[] = {
        {"singlelayer", kSingleLayer, 1}, {"duallayer", kDualLayer, 2}, {"chokkas", kChokkas, 2}};
    for (const State& s : states) {
        const QImage pill = capsule(s.colour, 24);
        const QString stem = QString("capacity_%1_").arg(s.name);
        save(pill.copy(0, 0, 8, kCapacityPieceHeight), stem + "leftcap.png");
        save(pill.copy(8, 0, 4, kCapacityPieceHeight), stem + "middle.png");
        save(pill.copy(16, 0, 8, kCapacityPieceHeight), stem + "rightcap.png");

        // End of a partly filled bar: the straight fill, then a soft shadow on the track.
        QImage end = canvas(8, kCapacityPieceHeight);
        paintInto(end, [&](QPainter& p) {
            p.drawImage(QPoint(0, 0), pill.copy(8, 0, 3, kCapacityPieceHeight));
            QLinearGradient shade(3, 0, 8, 0);
            shade.setColorAt(0, QColor(0, 0, 0, 110));
            shade.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(QRectF(3, 3, 5, kCapacityBarHeight), shade);
        });
        save(end, stem + "middleshadow.png");

        QList<QColor> rings(s.rings, s.colour);
        save(painted(24, 24, [&](QPainter& p) { drawDisc(p, QRectF(1, 1, 22, 22), rings); }),
             QString("capacity_icon_%1.png").arg(s.name));
    }

    save(painted(48, 48,
                 [](QPainter& p) {
                     drawDisc(p, QRectF(2, 2, 40, 40), {kDualLayer, kDualLayer});
                     drawBadge(p, QRectF(27, 27, 20, 20), kDualLayer.darker(115), "2");
                 }),
         "capacity_icon_warning_duallayer.png");
    save(painted(48, 48,
                 [](QPainter& p) {
                     QPainterPath tri;
                     tri.moveTo(24, 4);
                     tri.lineTo(45, 42);
                     tri.lineTo(3, 42);
                     tri.closeSubpath();
                     p.setPen(QPen(kChokkas.darker(140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     QLinearGradient g(0, 4, 0, 42);
                     g.setColorAt(0, kChokkas.lighter(130));
                     g.setColorAt(1, kChokkas);
                     p.setBrush(g);
                     p.drawPath(tri);
                     p.setPen(Qt::NoPen);
                     p.setBrush(Qt::white);
                     p.drawRoundedRect(QRectF(21.5, 15, 5, 15), 2.5, 2.5);
                     p.drawEllipse(QRectF(21.5, 32.5, 5, 5));
                 }),
         "capacity_icon_warning_chokkas.png");
}

// --- The soundtrack card and its volume slider ---

const int kCoverSize = 128;
const int kVolumeWidth = 154; // the knob's centre runs from 21 to 133
const int kVolumeHeight = 18;
const int kKnobSize = 16;

void soundtrack() {
    save(painted(30, 30,
                 [](QPainter& p) {
                     drawPlate(p, 30, QColor(0, 0, 0, 150));
                     drawPlayTriangle(p, QPointF(15, 15), 12, Qt::white);
                 }),
         "soundtrack_play.png");
    save(painted(30, 30,
                 [](QPainter& p) {
                     drawPlate(p, 30, QColor(0, 0, 0, 150));
                     p.setPen(Qt::NoPen);
                     p.setBrush(Qt::white);
                     p.drawRoundedRect(QRectF(10, 10, 10, 10), 1.5, 1.5);
                 }),
         "soundtrack_stop.png");

    const QRectF coverShape(2, 2, kCoverSize - 4, kCoverSize - 4);
    save(painted(kCoverSize, kCoverSize,
                 [&](QPainter& p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(Qt::white);
                     p.drawRoundedRect(coverShape, 10, 10);
                 }),
         "soundtrack_cover_mask.png");
    save(painted(kCoverSize, kCoverSize,
                 [&](QPainter& p) {
                     QPainterPath shape;
                     shape.addRoundedRect(coverShape, 10, 10);
                     p.save();
                     p.setClipPath(shape);
                     QLinearGradient gloss(0, 2, 0, kCoverSize / 2.0);
                     gloss.setColorAt(0, QColor(255, 255, 255, 70));
                     gloss.setColorAt(1, QColor(255, 255, 255, 0));
                     p.fillRect(QRectF(2, 2, kCoverSize - 4, kCoverSize / 2.0), gloss);
                     p.restore();
                     p.setBrush(Qt::NoBrush);
                     p.setPen(QPen(QColor(0, 0, 0, 120), 1));
                     p.drawRoundedRect(coverShape.adjusted(-1, -1, 1, 1), 11, 11);
                     p.setPen(QPen(QColor(255, 255, 255, 200), 2));
                     p.drawRoundedRect(coverShape.adjusted(1, 1, -1, -1), 9, 9);
                 }),
         "soundtrack_cover_border.png");
    save(painted(kCoverSize, kCoverSize,
                 [&](QPainter& p) {
                     QLinearGradient g(0, 0, 0, kCoverSize);
                     g.setColorAt(0, QColor(78, 80, 88));
                     g.setColorAt(1, QColor(38, 40, 46));
                     p.fillRect(QRect(0, 0, kCoverSize, kCoverSize), g);
                     // Two beamed quavers.
                     const QColor ink(190, 194, 204);
                     p.setPen(Qt::NoPen);
                     p.setBrush(ink);
                     for (const QPointF head : {QPointF(46, 88), QPointF(84, 80)}) {
                         p.save();
                         p.translate(head);
                         p.rotate(-22);
                         p.drawEllipse(QRectF(-12, -8.5, 24, 17));
                         p.restore();
                     }
                     p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::FlatCap));
                     p.drawLine(QPointF(55.5, 86), QPointF(55.5, 38));
                     p.drawLine(QPointF(93.5, 78), QPointF(93.5, 30));
                     QPainterPath beam;
                     beam.moveTo(53, 36);
                     beam.lineTo(96, 28);
                     beam.lineTo(96, 40);
                     beam.lineTo(53, 48);
                     beam.closeSubpath();
                     p.setPen(Qt::NoPen);
                     p.drawPath(beam);
                 }),
         "soundtrack_cover_empty.png");

    save(painted(kVolumeWidth, kVolumeHeight,
                 [](QPainter& p) {
                     p.setPen(QPen(QColor(100, 100, 106), 1));
                     p.setBrush(QColor(26, 26, 28));
                     p.drawRoundedRect(QRectF(9.5, 6.5, kVolumeWidth - 19, 5), 2.5, 2.5);
                     p.setPen(QPen(QColor(150, 150, 156), 1.4, Qt::SolidLine, Qt::RoundCap));
                     // Quiet and loud ends.
                     p.drawLine(QPointF(2, 9), QPointF(5, 9));
                     p.drawLine(QPointF(kVolumeWidth - 5.5, 9), QPointF(kVolumeWidth - 1.5, 9));
                     p.drawLine(QPointF(kVolumeWidth - 3.5, 7), QPointF(kVolumeWidth - 3.5, 11));
                 }),
         "soundtrack_volume_background.png");
    // Where the knob may show: the whole run of its travel, 21 - 8 to 133 + 8.
    save(painted(kVolumeWidth, kVolumeHeight,
                 [](QPainter& p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(Qt::white);
                     p.drawRoundedRect(QRectF(12, 1, 130, kKnobSize), kKnobSize / 2.0, kKnobSize / 2.0);
                 }),
         "soundtrack_volume_track_mask.png");
    save(painted(kKnobSize, kKnobSize,
                 [](QPainter& p) {
                     QRadialGradient g(QPointF(6, 5), 11);
                     g.setColorAt(0, QColor(255, 255, 255));
                     g.setColorAt(1, QColor(196, 198, 204));
                     p.setPen(QPen(QColor(96, 98, 106), 1));
                     p.setBrush(g);
                     p.drawEllipse(QRectF(0.5, 0.5, kKnobSize - 1, kKnobSize - 1));
                 }),
         "soundtrack_volume_knob.png");
}

// --- Popup header, status bar, toolbars, preferences, application icon ---

void smallIcons() {
    save(painted(24, 24,
                 [](QPainter& p) {
                     p.setPen(Qt::NoPen);
                     const QPointF cells[] = {{2, 2}, {13, 2}, {2, 13}, {13, 13}};
                     for (int i = 0; i < 4; ++i) {
                         p.setBrush(i == 0 ? kAccent : QColor(255, 255, 255, 230));
                         p.drawRoundedRect(QRectF(cells[i], QSizeF(9, 9)), 2, 2);
                     }
                 }),
         "theme_icon.png");

    auto burnDisc = [](int size) {
        return painted(size, size, [size](QPainter& p) {
            const QRectF r(1, 1, size - 2, size - 2);
            drawDisc(p, r, {});
            // The burn: a warm sweep over part of the face, the hole kept clear.
            QConicalGradient heat(r.center(), 90);
            heat.setColorAt(0, QColor(255, 196, 40, 230));
            heat.setColorAt(0.3, QColor(240, 80, 30, 200));
            heat.setColorAt(0.31, QColor(240, 80, 30, 0));
            heat.setColorAt(1, QColor(255, 196, 40, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(heat);
            QPainterPath ring;
            ring.addEllipse(r.adjusted(1, 1, -1, -1));
            const double hole = size * 0.16;
            ring.addEllipse(r.center(), hole, hole);
            p.drawPath(ring);
        });
    };
    save(burnDisc(48), "burner.png");
    save(burnDisc(32), "toolbar_burn.png");

    save(painted(32, 32,
                 [](QPainter& p) {
                     QLinearGradient screen(0, 4, 0, 24);
                     screen.setColorAt(0, kAccent);
                     screen.setColorAt(1, kAccentDeep);
                     p.setPen(QPen(QColor(40, 42, 48), 1.5));
                     p.setBrush(screen);
                     p.drawRoundedRect(QRectF(1.5, 3.5, 29, 20), 3, 3);
                     p.setPen(QPen(QColor(70, 72, 80), 2.5, Qt::SolidLine, Qt::RoundCap));
                     p.drawLine(QPointF(16, 24), QPointF(16, 28));
                     p.drawLine(QPointF(10, 29), QPointF(22, 29));
                     drawPlayTriangle(p, QPointF(16, 13.5), 10, Qt::white);
                 }),
         "toolbar_preview.png");

    save(painted(32, 32,
                 [](QPainter& p) {
                     auto toggle = [&](double y, bool on) {
                         p.setPen(QPen(QColor(60, 62, 70), 1));
                         p.setBrush(on ? kAccent : QColor(160, 162, 170));
                         p.drawRoundedRect(QRectF(3.5, y, 25, 12), 6, 6);
                         p.setBrush(Qt::white);
                         p.drawEllipse(QRectF(on ? 17.5 : 4.5, y + 1, 10, 10));
                     };
                     toggle(3.5, true);
                     toggle(17.5, false);
                 }),
         "prefs.general.tiff");
    save(painted(32, 32,
                 [](QPainter& p) {
                     QPainterPath gear;
                     const QPointF c(16, 16);
                     const int teeth = 8;
                     for (int i = 0; i < teeth * 4; ++i) {
                         const double a = (i / double(teeth * 4)) * 2 * M_PI;
                         const double r = (i % 4 == 1 || i % 4 == 2) ? 14.5 : 11;
                         const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
                         i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
                     }
                     gear.closeSubpath();
                     gear.addEllipse(c, 4.5, 4.5);
                     QLinearGradient g(0, 1, 0, 31);
                     g.setColorAt(0, QColor(190, 192, 200));
                     g.setColorAt(1, QColor(110, 112, 122));
                     p.setPen(QPen(QColor(60, 62, 70), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     p.setBrush(g);
                     p.drawPath(gear);
                 }),
         "prefs.advanced.tiff");
}

QImage appIcon(int size) {
    return painted(size, size, [size](QPainter& p) {
        const double s = size / 256.0;
        p.scale(s, s);
        QLinearGradient bg(0, 0, 0, 256);
        bg.setColorAt(0, QColor(40, 170, 255));
        bg.setColorAt(1, QColor(10, 70, 200));
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
        drawDisc(p, QRectF(38, 38, 180, 180), {});
        p.setBrush(QColor(10, 90, 220));
        p.drawEllipse(QPointF(128, 128), 46, 46);
        drawPlayTriangle(p, QPointF(130, 128), 44, Qt::white);
    });
}

// --- The remove sound: a short falling "pop", 16-bit mono PCM in a RIFF/WAVE file ---

void removeSound() {
    const int rate = 44100;
    const double seconds = 0.18;
    const int frames = int(rate * seconds);
    QByteArray pcm(frames * 2, '\0');
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double freq = 1100.0 * std::pow(300.0 / 1100.0, t / seconds);
        phase += 2 * M_PI * freq / rate;
        const double attack = qMin(1.0, t / 0.004);
        const double envelope = attack * std::exp(-t * 22.0);
        const auto sample = qint16(std::lround(std::sin(phase) * envelope * 0.55 * 32767));
        qToLittleEndian<qint16>(sample, pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    // Kept under the name the document plays it by; the player reads the content, not the name.
    QFile out(gOutDir + "/remove.aif");
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size()) {
        std::fprintf(stderr, "artgen: cannot write remove.aif\n");
        ++gFailures;
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <resources folder>\n");
        return 2;
    }
    gOutDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOutDir);
    removeButton();
    insertMarker();
    instructionsOverlay();
    optionBar();
    capacityGauge();
    soundtrack();
    smallIcons();
    save(appIcon(256), "tavlo-icon.png");
    save(appIcon(128), "about-logo.png");
    removeSound();
    return gFailures == 0 ? 0 : 1;
}
