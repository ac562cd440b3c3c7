#include "BrowserTheme.h"

#include <cstring>

namespace {

struct Fallback {
    const char* name;
    QColor colour;
};

// Used until the application's resources name these colours themselves.
const Fallback kFallbacks[] = {
    {BrowserTheme::kGradientTop, QColor(232, 236, 242)},
    {BrowserTheme::kGradientBottom, QColor(198, 204, 214)},
    {BrowserTheme::kBorder, QColor(140, 146, 156)},
};

} // namespace

QColor BrowserTheme::colour(const char* name) {
    for (const Fallback& fallback : kFallbacks)
        if (std::strcmp(fallback.name, name) == 0) return fallback.colour;
    return QColor(Qt::gray);
}
