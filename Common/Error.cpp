#include "Error.h"

Error Error::withReason(const QString& domain, const QString& reason) {
    return Error{domain, 1, QVariantMap{{kReasonKey, reason}}};
}

QString Error::description() const {
    if (hasReason()) return reason();
    if (userInfo.contains(kFrameworkTextKey)) return userInfo.value(kFrameworkTextKey).toString();
    return QStringLiteral("%1 error %2").arg(domain).arg(code);
}
