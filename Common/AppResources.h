#pragma once

// The process-wide resource object: the colours, fonts and numbers of the bundled "theme.txt",
// the texts of the layered string tables, the localisation of "[key]" labels in widget and menu
// trees, and the lookup of bundled files (images, sounds, pages) by name.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>

class QAction;
class QObject;
class QWidget;

class AppResources {
public:
    // A colour as theme.txt gives it. The alpha is kept unscaled (an alpha of 128 stays 128);
    // only the conversion to a QColor clamps the components to 0..1.
    struct ThemeColour {
        double red = 0, green = 0, blue = 0, alpha = 1;
        QColor toQColor() const;
        bool operator==(const ThemeColour&) const = default;
    };
    using ThemeObject = std::variant<ThemeColour, QFont, int>;

    // One entry line of theme.txt split into its three parts, each trimmed.
    struct ThemeEntry {
        QString name, type, value;
    };

    struct Options {
        // Folder holding the bundled files and the "<language>.lproj" string-table folders;
        // empty means the application's packed resources.
        QString root;
        // The theme file to read; empty means "theme.txt" looked up under the root.
        QString themePath;
        // Language folders to consult, in order; empty means the system language, then "en".
        QStringList languages;
    };

    // The singleton: made on the first call from the packed resources and the system language.
    static AppResources& current();

    AppResources();
    explicit AppResources(const Options& options);

    // --- theme.txt ---
    // Reads a theme file into the dictionary. False when the file is missing or unreadable
    // (logged, the dictionary stays as it was).
    bool readResources(const QString& path);
    // Parses a whole theme text: only the text up to its last line feed counts.
    void readResourcesText(const QByteArray& text);
    // The entry on one trimmed line, or none for comments, blank lines and lines without "=",
    // "(" and ")" in that order.
    static std::optional<ThemeEntry> parseThemeLine(const QString& trimmedLine);
    // The object an entry makes, or none when the type is unknown or the value unfit.
    static std::optional<ThemeObject> createObjectType(const QString& type, const QString& value);
    // The parts of a value split at every ",", each trimmed.
    static QStringList splitString(const QString& value);

    std::optional<ThemeObject> object(const QString& name) const;
    // The colour stored under the name; an invalid QColor when there is none (callers supply
    // their own colour then).
    QColor getColour(const QString& name) const;
    std::optional<ThemeColour> getThemeColour(const QString& name) const;
    std::optional<QFont> getFont(const QString& name) const;
    std::optional<int> getInt(const QString& name) const;
    int entryCount() const { return int(resources.size()); }

    // --- fonts ---
    // The installed font family of exactly that name, sized in pixels. Trailing "Bold" and
    // "Italic" words set weight and style ("Arial Bold Italic"); families of the original
    // platform map to the metric-compatible Debian fonts ("Arial" to Liberation Sans, "Lucida
    // Grande" to DejaVu Sans). None when no such family is installed or the size is not positive.
    static std::optional<QFont> fontNamed(const QString& name, double pixelSize);

    // --- string tables ---
    // The first answer of "AppStoreStrings", "OverideStrings" and "BaseStrings" for the key, or
    // the default; then filled with the arguments by the safe formatter.
    QString getString(const QString& key, const QString& defaultText, const QVariantList& args = {}) const;
    template <typename... Args>
    QString getString(const QString& key, const QString& defaultText, const Args&... args) const {
        return getString(key, defaultText, QVariantList{argument(args)...});
    }
    // "[key]" (at least three characters) becomes the tables' text for the key, or the key;
    // any other text comes back unchanged.
    QString localiseString(const QString& text) const;
    // Localises a widget, menu or tab-widget tree in place.
    void initialiseLabels(QObject* container) const;

    // A format filled without printf: "%%" is "%", each of "%@ %s %i %d %f" takes the next
    // argument; any other "%" and a conversion without an argument left stay as written.
    static QString formatString(const QString& format, const QVariantList& args);

    // Parses one table in the ".strings" syntax ("key" = "value"; with C comments and
    // backslash escapes). A malformed entry is logged with the file name and line and skipped.
    static QHash<QString, QString> parseStringsTable(const QByteArray& data, const QString& fileName);

    // --- bundled files ---
    // The path of a bundled file by its name, with or without extension ("burner" finds
    // "burner.png"); empty, and logged, when there is none.
    QString filePath(const QString& name) const;
    // A bundled image; null, and logged, when the name is unknown or the file unreadable.
    QImage image(const QString& name) const;
    QPixmap pixmap(const QString& name) const; // GUI thread only
    // The file's contents; empty, and logged, when there is none.
    QByteArray fileData(const QString& name) const;

    const QString& rootFolder() const { return root; }
    const QStringList& languageFolders() const { return languages; }

private:
    template <typename T> static QVariant argument(const T& value) {
        if constexpr (std::is_convertible_v<const T&, QString>)
            return QVariant(QString(value)); // text of any kind, literals included
        else
            return QVariant::fromValue(value);
    }
    QString findFile(const QString& name) const;
    QHash<QString, QString> table(const QString& tableName, const QString& language) const;
    void localiseChild(QWidget* child) const;
    void localiseAction(QAction* action) const;

    QString root;
    QStringList languages;
    QHash<QString, ThemeObject> resources;
    // Lookups of files and tables may come from worker threads (pictures drawn off screen).
    mutable std::mutex lookupLock;
    mutable QHash<QString, QString> fileIndex; // name, and name without extension -> path
    mutable bool fileIndexBuilt = false;
    mutable QHash<QString, QHash<QString, QString>> tables; // "<language>/<table>" -> entries
    mutable QSet<QString> tablesChecked;                    // table names looked for once
};
