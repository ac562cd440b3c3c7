#include "Error.h"

Error Error::withReason(const QString& domain, const QString& reason) {
    return Error{domain, 1, QVariantMap{{kReasonKey, reason}}};
}

Error Error::fromFields(const std::string& domain, int code,
                        const std::map<std::string, std::string>& userInfo) {
    Error error{QString::fromStdString(domain), code, {}};
    for (const auto& [key, value] : userInfo)
        error.userInfo.insert(QString::fromStdString(key), QString::fromStdString(value));
    return error;
}

QString Error::description() const {
    if (hasReason()) return reason();
    if (userInfo.contains(kFrameworkTextKey)) return userInfo.value(kFrameworkTextKey).toString();
    return QStringLiteral("%1 error %2").arg(domain).arg(code);
}
