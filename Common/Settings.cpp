#include "Settings.h"

#include "ApplicationName.h"

Settings::Settings()
    : store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kApplicationName,
                                        kApplicationName)) {}

Settings::Settings(const QString& iniPath)
    : store(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

Settings& Settings::standardSettings() {
    static Settings settings;
    return settings;
}

void Settings::registerDefaults(const QVariantMap& defaults) {
    std::lock_guard guard(lock);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        registered.insert(it.key(), it.value());
}

QVariant Settings::objectForKey(const QString& key) const {
    std::lock_guard guard(lock);
    QVariant stored = store->value(key);
    if (stored.isValid()) return stored;
    return registered.value(key);
}

bool Settings::boolForKey(const QString& key) const {
    return objectForKey(key).toBool();
}

qint64 Settings::integerForKey(const QString& key) const {
    return objectForKey(key).toLongLong();
}

double Settings::doubleForKey(const QString& key) const {
    return objectForKey(key).toDouble();
}

QString Settings::stringForKey(const QString& key) const {
    return objectForKey(key).toString();
}

void Settings::setObject(const QVariant& value, const QString& key) {
    std::lock_guard guard(lock);
    store->setValue(key, value);
}

void Settings::removeObjectForKey(const QString& key) {
    std::lock_guard guard(lock);
    store->remove(key);
}

void Settings::synchronize() {
    std::lock_guard guard(lock);
    store->sync();
}
