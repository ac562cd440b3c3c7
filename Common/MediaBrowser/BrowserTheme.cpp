#include "BrowserTheme.h"

#include <cstring>

#include "AppResources.h"

namespace {

struct Fallback {
    const char* name;
    QColor colour;
};

// Used when the application's theme does not name a colour.
const Fallback kFallbacks[] = {
    {BrowserTheme::kGradientTop, QColor(232, 236, 242)},
    {BrowserTheme::kGradientBottom, QColor(198, 204, 214)},
    {BrowserTheme::kBorder, QColor(140, 146, 156)},
};

} // namespace

QColor BrowserTheme::colour(const char* name) {
    const QColor themed = AppResources::current().getColour(QString::fromLatin1(name));
    if (themed.isValid()) return themed;
    for (const Fallback& fallback : kFallbacks)
        if (std::strcmp(fallback.name, name) == 0) return fallback.colour;
    return QColor(Qt::gray);
}
