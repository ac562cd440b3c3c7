// The user's settings: values stored through QSettings, over defaults registered at launch that are
// kept in memory and never written.
#pragma once

#include <memory>
#include <mutex>

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace settings {

// Registered at launch.
inline constexpr char kNoDualLayer[] = "no_dual_layer";
inline constexpr char kDvdType[] = "dvd_type";
inline constexpr char kPromptCreateIso[] = "prompt_create_iso";
inline constexpr char kBackgroundPreviews[] = "background_previews";
inline constexpr char kAutoStartDvd[] = "auto_start_dvd";
// Not registered: their readers supply their own fallback.
inline constexpr char kMediaBrowserFolders[] = "mediabrowser.folders";
inline constexpr char kMediaBrowserSecurity[] = "mediabrowser.security";
inline constexpr char kRunCount[] = "run-count2";

} // namespace settings

// Safe to use from any thread: the production thread reads it too.
class Settings {
public:
    // The user's settings file of this application.
    Settings();
    // A settings file of its own (tests, tools).
    explicit Settings(const QString& iniPath);

    // The process-wide settings the application reads and writes.
    static Settings& standardSettings();

    // Adds fallback values for keys that hold no stored value; later registrations of a key win.
    void registerDefaults(const QVariantMap& defaults);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;

    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key) { setObject(value, key); }
    void setInteger(qint64 value, const QString& key) { setObject(value, key); }
    void setDouble(double value, const QString& key) { setObject(value, key); }
    // Forgets the stored value, so the registered default shows again.
    void removeObjectForKey(const QString& key);

    // Writes pending changes to the settings file.
    void synchronize();

private:
    mutable std::mutex lock;
    std::unique_ptr<QSettings> store;
    QVariantMap registered;
};
