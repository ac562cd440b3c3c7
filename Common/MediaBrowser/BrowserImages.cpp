#include "BrowserImages.h"

#include <mutex>

#include <QHash>

// Outside any namespace, as Q_INIT_RESOURCE requires: the resources live in a static library, so
// the linker keeps them only when something refers to them.
static void initBrowserResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(browser); });
}

QImage BrowserImages::named(const QString& name) {
    initBrowserResources();
    static std::mutex lock;
    static QHash<QString, QImage> loaded;
    std::lock_guard guard(lock);
    auto found = loaded.constFind(name);
    if (found != loaded.constEnd()) return *found;
    QImage image(":/" + name);
    loaded.insert(name, image);
    return image;
}
