// Paints the preview player's two pictures: the television bezel around the picture rectangle
// (968 x 608, the picture at 54, 62, 860 x 484, the same from the top and from the bottom) and the
// remote control with its twelve buttons where RemoteButtons.h puts them.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

#include "RemoteButtons.h"

namespace {

constexpr int kBezelWidth = 968, kBezelHeight = 608;
const QRectF kPicture(54, 62, 860, 484);
// The button plates: the grey the remote panel gives its buttons.
const QColor kPlate(65, 65, 65);
const QColor kSymbol(236, 238, 242);

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool save(const QImage& image, const QString& path) {
    if (image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) return true;
    std::fprintf(stderr, "preview-art: cannot write %s\n", qPrintable(path));
    return false;
}

QImage bezel() {
    QImage image = canvas(kBezelWidth, kBezelHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0.5, 0.5, kBezelWidth - 1, kBezelHeight - 1);

    QLinearGradient body(0, 0, 0, kBezelHeight);
    body.setColorAt(0, QColor(70, 74, 82));
    body.setColorAt(0.08, QColor(44, 47, 53));
    body.setColorAt(1, QColor(18, 19, 22));
    p.setPen(QPen(QColor(10, 10, 12), 1));
    p.setBrush(body);
    p.drawRoundedRect(outer, 34, 34);

    // A soft sheen along the top edge.
    QLinearGradient sheen(0, 0, 0, 40);
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(outer.adjusted(3, 3, -3, -kBezelHeight + 44), 30, 30);

    // The recess around the picture, then the dark screen.
    p.setBrush(QColor(8, 8, 10));
    p.drawRoundedRect(kPicture.adjusted(-9, -9, 9, 9), 8, 8);
    p.setPen(QPen(QColor(90, 94, 102), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(kPicture.adjusted(-9.5, -9.5, 9.5, 9.5), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(kPicture);

    // Maker's mark and the power light in the bottom rim.
    QFont mark("DejaVu Sans");
    mark.setBold(true);
    mark.setPixelSize(15);
    mark.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(mark);
    p.setPen(QColor(150, 156, 168));
    p.drawText(QRectF(0, kPicture.bottom() + 16, kBezelWidth, 30), Qt::AlignCenter, "TAVLO");
    QRadialGradient led(QPointF(880, kPicture.bottom() + 31), 6);
    led.setColorAt(0, QColor(140, 220, 255));
    led.setColorAt(1, QColor(0, 110, 220));
    p.setBrush(led);
    p.drawEllipse(QPointF(880, kPicture.bottom() + 31), 4, 4);
    return image;
}

void triangle(QPainterPath& path, QPointF a, QPointF b, QPointF c) {
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
}

// The symbol of a button, centred in r.
void drawSymbol(QPainter& p, remote::Action action, const QRectF& r) {
    const QPointF c = r.center();
    const double s = std::min(r.width(), r.height()) * 0.28;
    QPainterPath path;
    switch (action) {
    case remote::Action::Play:
        triangle(path, c + QPointF(-s * 0.7, -s), c + QPointF(s, 0), c + QPointF(-s * 0.7, s));
        break;
    case remote::Action::Stop:
        path.addRect(QRectF(c - QPointF(s * 0.8, s * 0.8), QSizeF(s * 1.6, s * 1.6)));
        break;
    case remote::Action::Pause:
        path.addRect(QRectF(c + QPointF(-s * 0.8, -s), QSizeF(s * 0.55, s * 2)));
        path.addRect(QRectF(c + QPointF(s * 0.25, -s), QSizeF(s * 0.55, s * 2)));
        break;
    case remote::Action::Forward:
        triangle(path, c + QPointF(-s, -s * 0.8), c + QPointF(0, 0), c + QPointF(-s, s * 0.8));
        triangle(path, c + QPointF(0, -s * 0.8), c + QPointF(s, 0), c + QPointF(0, s * 0.8));
        break;
    case remote::Action::Back:
        triangle(path, c + QPointF(s, -s * 0.8), c + QPointF(0, 0), c + QPointF(s, s * 0.8));
        triangle(path, c + QPointF(0, -s * 0.8), c + QPointF(-s, 0), c + QPointF(0, s * 0.8));
        break;
    case remote::Action::Up:
        triangle(path, c + QPointF(-s, s * 0.5), c + QPointF(0, -s * 0.6), c + QPointF(s, s * 0.5));
        break;
    case remote::Action::Down:
        triangle(path, c + QPointF(-s, -s * 0.5), c + QPointF(0, s * 0.6), c + QPointF(s, -s * 0.5));
        break;
    case remote::Action::Left:
        triangle(path, c + QPointF(s * 0.5, -s), c + QPointF(-s * 0.6, 0), c + QPointF(s * 0.5, s));
        break;
    case remote::Action::Right:
        triangle(path, c + QPointF(-s * 0.5, -s), c + QPointF(s * 0.6, 0), c + QPointF(-s * 0.5, s));
        break;
    case remote::Action::Quit: {
        // The power sign: an open ring and a bar.
        p.setPen(QPen(kSymbol, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(c - QPointF(s * 1.1, s * 1.0), QSizeF(s * 2.2, s * 2.2));
        p.drawArc(ring, 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -s * 1.3), c + QPointF(0, -s * 0.1));
        return;
    }
    case remote::Action::Menu:
    case remote::Action::Enter: {
        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(action == remote::Action::Menu ? 12 : 14);
        p.setFont(font);
        p.setPen(kSymbol);
        p.drawText(r, Qt::AlignCenter, action == remote::Action::Menu ? "MENU" : "OK");
        return;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kSymbol);
    p.drawPath(path);
}

QImage remoteControl() {
    QImage image = canvas(remote::kRemoteWidth, remote::kRemoteHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(2.5, 2.5, remote::kRemoteWidth - 5, remote::kRemoteHeight - 5);
    QLinearGradient shade(0, 0, remote::kRemoteWidth, 0);
    shade.setColorAt(0, QColor(30, 32, 36));
    shade.setColorAt(0.5, QColor(52, 55, 61));
    shade.setColorAt(1, QColor(26, 28, 31));
    p.setPen(QPen(QColor(96, 100, 108), 1.5));
    p.setBrush(shade);
    p.drawRoundedRect(body, 30, 30);

    // The ring of the direction pad behind its five buttons.
    p.setPen(QPen(QColor(20, 21, 24), 2));
    p.setBrush(QColor(40, 42, 47));
    p.drawEllipse(QPointF(100, 138), 70, 70);

    for (const remote::ButtonSpot& spot : remote::kButtons) {
        const QRectF r(spot.x, spot.y, spot.width, spot.height);
        const bool round = spot.action == remote::Action::Quit || spot.action == remote::Action::Enter;
        p.setPen(QPen(QColor(24, 25, 28), 1.5));
        p.setBrush(spot.action == remote::Action::Quit ? QColor(170, 40, 40) : kPlate);
        if (round)
            p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        else
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        drawSymbol(p, spot.action, r);
    }

    QFont mark("DejaVu Sans");
    mark.setBold(true);
    mark.setPixelSize(13);
    mark.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(mark);
    p.setPen(QColor(150, 156, 168));
    p.drawText(QRectF(0, remote::kRemoteHeight - 64, remote::kRemoteWidth, 24), Qt::AlignCenter, "TAVLO PRO");
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview-art <resources folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok =
        save(bezel(), folder + "/preview-bezel.png") && save(remoteControl(), folder + "/proremote-bg.png");
    return ok ? 0 : 1;
}
