// The media browser's theme colours by name ("browser.gradient.top", "browser.gradient.bottom",
// "browser.border").
#pragma once

#include <QColor>

class BrowserTheme {
public:
    static constexpr char kGradientTop[] = "browser.gradient.top";
    static constexpr char kGradientBottom[] = "browser.gradient.bottom";
    static constexpr char kBorder[] = "browser.border";

    // The colour of that name in the application's theme ("theme.txt"); a colour of the browser's
    // own when the theme holds none. Main thread.
    static QColor colour(const char* name);
};
