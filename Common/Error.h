// The application's error: a short upper-case domain, a code and a user-info dictionary. Errors made
// for the user carry their text under "reason"; the DVD framework's carry theirs under "error".
#pragma once

#include <map>
#include <string>

#include <QMetaType>
#include <QString>
#include <QVariantMap>

struct Error {
    static constexpr char kReasonKey[] = "reason";
    static constexpr char kFrameworkTextKey[] = "error";

    QString domain;
    int code = 0;
    QVariantMap userInfo;

    // An error for the user: code 1, the text under "reason".
    static Error withReason(const QString& domain, const QString& reason);
    // An error of the converter or DVD framework, as it stands: domain, code and every text.
    static Error fromFields(const std::string& domain, int code,
                            const std::map<std::string, std::string>& userInfo);

    bool hasReason() const { return userInfo.contains(kReasonKey); }
    QString reason() const { return userInfo.value(kReasonKey).toString(); }
    // What to show or log: the reason, else the framework's text, else domain and code.
    QString description() const;
};

Q_DECLARE_METATYPE(Error)
