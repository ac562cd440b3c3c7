#include "ViewResources.h"

#include <algorithm>

#include "MenuTemplate.h"

namespace {

ViewResources::ImageProvider& provider() {
    static ViewResources::ImageProvider instance;
    return instance;
}

} // namespace

QImage ViewResources::image(const QString& name) {
    if (provider()) return provider()(name);
    // The bundle's pictures live among the Qt resources, found by name as the themes' art is.
    return MenuTemplate::imageNamed(name);
}

void ViewResources::setImageProvider(ImageProvider newProvider) {
    provider() = std::move(newProvider);
}

QFont ViewResources::font(const QString& family, bool bold, int pixelSize) {
    QFont font(family);
    font.setBold(bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QString ViewResources::formatted(const char* format, int value) {
    // Only formats written in the code come here, never outside text.
    return QString::asprintf(format, value);
}
