#include "createURL.h"

namespace {

constexpr char kFilePrefix[] = "file";
constexpr char kLocalHost[] = "localhost";

} // namespace

QUrl createURL(const QString& location) {
    if (location.startsWith(kFilePrefix, Qt::CaseSensitive)) {
        QUrl url(location, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == kFilePrefix) {
            if (url.host().compare(kLocalHost, Qt::CaseInsensitive) == 0) url.setHost(QString());
            return url;
        }
    }
    return QUrl::fromLocalFile(location);
}

QString urlPath(const QUrl& url) {
    return url.path(QUrl::FullyDecoded);
}
