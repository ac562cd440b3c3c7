#include "ViewResources.h"

#include <algorithm>

#include "AppResources.h"

namespace {

ViewResources::ImageProvider& provider() {
    static ViewResources::ImageProvider instance;
    return instance;
}

} // namespace

QImage ViewResources::image(const QString& name) {
    if (provider()) return provider()(name);
    return AppResources::current().image(name);
}

void ViewResources::setImageProvider(ImageProvider newProvider) {
    provider() = std::move(newProvider);
}

QString ViewResources::formatted(const char* format, int value) {
    return AppResources::current().getString(format, format, value);
}

QFont ViewResources::font(const QString& name, int pixelSize) {
    const int size = std::max(1, pixelSize);
    if (std::optional<QFont> installed = AppResources::fontNamed(name, size)) return *installed;
    QFont fallback(name);
    fallback.setPixelSize(size);
    return fallback;
}
