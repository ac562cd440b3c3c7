// Shared pieces of the view tests: pictures of known sizes in place of the bundle's, notification
// recording, and synthesized input.
#pragma once

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <vector>

#include "NotificationCenter.h"
#include "ViewResources.h"

namespace test {

// A picture of one colour.
inline QImage solidImage(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// While it lives, the views find exactly these pictures by name (any other name gives none).
class ScopedImages {
public:
    explicit ScopedImages(QMap<QString, QImage> images_) : images(std::move(images_)) {
        ViewResources::setImageProvider([this](const QString& name) { return images.value(name); });
    }
    ~ScopedImages() { ViewResources::setImageProvider({}); }
    ScopedImages(const ScopedImages&) = delete;
    ScopedImages& operator=(const ScopedImages&) = delete;

    QMap<QString, QImage> images;
};

// Every post of one name on the default center while it lives.
class PostRecorder {
public:
    explicit PostRecorder(const QString& name, const void* sender = nullptr)
        : token(NotificationCenter::defaultCenter().addObserver(
              name, sender, [this](const Notification& n) { posts.push_back(n); })) {}

    std::vector<Notification> posts;

private:
    NotificationCenter::Token token;
};

// Every post of any name on the default center while it lives, in order.
class AllPosts {
public:
    AllPosts()
        : token(NotificationCenter::defaultCenter().addObserver(
              QString(), nullptr, [this](const Notification& n) { names << n.name; })) {}
    QStringList names;

private:
    NotificationCenter::Token token;
};

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF at,
                      Qt::MouseButtons buttons = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

inline void enter(QWidget* widget, QPointF at = {1, 1}) {
    QEnterEvent event(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void pressKey(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The widget drawn with its children into a transparent image of its size.
inline QImage render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Writes a look at a view under the build tree (one per view, to be looked at by a person).
inline void saveLook(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(MARL_TEST_DATA_DIR) + "/looks";
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
}

} // namespace test
