// The menu themes of the template file: loading, the theme list, the chosen theme and variant, and
// typed lookups of the variant's values by key path. Layout and drawing are MenuTemplateMulti's.
//
// Every value is in page units: the variant's "base-size" space, origin at the bottom left, y up.
// One object is shared by the authoring views, the preview and the production thread, so its
// state sits behind one lock and every lookup works on a copy of the chosen variant.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>
#include <stdexcept>

#include "SizeCalc.h"

// A template file that cannot be read, is not a property list or holds no template.
class MenuTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MenuTemplate {
public:
    // The bundle's template file among the Qt resources.
    static constexpr const char* kDefaultTemplateFile = ":/default-template.plist";
    // The theme chosen when none is asked for.
    static constexpr const char* kStandardTemplate = "standard";

    // Keys of a template and of its theme-list entry.
    static constexpr const char* kTemplates = "templates";
    static constexpr const char* kName = "name";
    static constexpr const char* kIconLarge = "icon-large";
    static constexpr const char* kIconSmall = "icon-small";
    static constexpr const char* kIndex = "index";
    static constexpr const char* kIdentifier = "identifier";
    static constexpr const char* kWideVariant = "16:9";
    static constexpr const char* kNarrowVariant = "4:3";

    // Key paths of a variant.
    static constexpr const char* kBaseSize = "base-size";
    static constexpr const char* kUsable = "usable";
    static constexpr const char* kBackgroundType = "background-type";
    static constexpr const char* kBackgroundImage = "background-image";
    static constexpr const char* kBackgroundColour = "background-colour";
    static constexpr const char* kBackgroundColour2 = "background-colour2";
    static constexpr const char* kTextRect = "text.rect";
    static constexpr const char* kTextFont = "text.font";
    static constexpr const char* kTextColour = "text.colour";
    static constexpr const char* kMovieTextHeight = "movietext.height";
    static constexpr const char* kMovieTextFont = "movietext.font";
    static constexpr const char* kMovieTextColour = "movietext.colour";
    static constexpr const char* kIcons = "icons";
    static constexpr const char* kIconPosition = "icons[].position";
    static constexpr const char* kIconImage = "icons[].image";
    static constexpr const char* kFrameType = "frame.type";
    static constexpr const char* kFramePadding = "frame.padding";
    static constexpr const char* kFrameWidth1 = "frame.width-1";
    static constexpr const char* kFrameWidth2 = "frame.width-2";
    static constexpr const char* kFrameColour1 = "frame.colour-1";
    static constexpr const char* kFrameColour2 = "frame.colour-2";
    static constexpr const char* kFrameColour = "frame.colour";
    static constexpr const char* kFrameBorderColour = "frame.border-colour";
    static constexpr const char* kFrameFillColour = "frame.fill-colour";
    static constexpr const char* kFrameSelectColour = "frame.select-colour";

    // Value forms, matched by scanf rules (a conversion skips leading blanks, any other character
    // must match; numbers the match did not reach stay 0).
    static constexpr const char* kSizeForm = "SIZE(%d,%d)";
    static constexpr const char* kRectForm = "RECT(%d,%d,%d,%d)";
    static constexpr const char* kColourForm = "COLOUR(%d,%d,%d)";
    static constexpr const char* kFontForm = "FONT(%f,%[^,)]s)";
    // Longest font name taken from a FONT value; longer names are cut.
    static constexpr int kMaxFontName = 255;

    // Loads the file (XML or binary property list) and chooses the template of that identifier,
    // "standard" when none is given, or the first of the theme list when the file has no such
    // template. The variant is chosen by the first setRatio. Throws MenuTemplateError naming the
    // file when it cannot be read or parsed, or holds no template.
    explicit MenuTemplate(const QString& path, const QString& templateName = QString());
    virtual ~MenuTemplate() = default;
    MenuTemplate(const MenuTemplate&) = delete;
    MenuTemplate& operator=(const MenuTemplate&) = delete;

    // One entry per template, sorted by "index" (1000 when absent): "name", "icon-large",
    // "icon-small", "index", "identifier"; an entry stops before the first of the first three
    // that its template lacks.
    QVariantList getAllThemes() const;
    // Switches to the template of that identifier, keeping the ratio. An identifier the file does
    // not hold changes nothing and answers false.
    bool themeSelected(const QString& identifier);
    QString getThemeIdentifier() const;

    // 0 chooses the "4:3" variant, any other value "16:9"; reloads the base size.
    void setRatio(int ratio);
    int getRatio() const;
    Size getBaseSize() const;
    void setShowMovieTitles(bool show);
    bool getShowMovieTitles() const;

    // Key-path lookup: "a.b" descends into dictionaries, a segment ending in "[]" takes element
    // `index` of an array. Absent paths, other containers and indexes out of range give an
    // invalid QVariant.
    static QVariant getValue(const QString& path, const QVariant& dictionary, int index);
    QVariant getValue(const QString& path, int index = -1) const;
    int getArrayCount(const QString& path) const;

    // Typed lookups in the chosen variant, defaults as the value forms give them: size and
    // rectangle zero, colour white, font none, number 0, string null.
    Size getSize(const QString& path, int index = -1) const;
    Rect getRect(const QString& path, int index = -1) const;
    QColor getColour(const QString& path, int index = -1) const;
    std::optional<QFont> getFont(const QString& path, int index = -1) const;
    double getFloat(const QString& path, int index = -1) const;
    QString getString(const QString& path, int index = -1) const;

    QString getBackgroundType() const;
    QImage getBackgroundImage() const; // null when the name is absent, empty or not an image
    QColor getBackgroundColour() const;
    QColor getBackgroundColour2() const;
    Rect getTextRect() const;
    Rect getTitleRect() const { return getTextRect(); }
    std::optional<QFont> getTextFont() const;
    std::optional<QFont> getTitleFont() const { return getTextFont(); }
    QColor getTextColour() const;
    QColor getTitleColour() const { return getTextColour(); }
    double getMovieTitleHeight() const;
    std::optional<QFont> getMovieTitleFont() const;
    QColor getMovieTitleColour() const;

    // The value forms on their own, for any raw value.
    static Size sizeFromValue(const QVariant& value);
    static Rect rectFromValue(const QVariant& value);
    static QColor colourFromValue(const QVariant& value);
    static std::optional<QFont> fontFromValue(const QVariant& value);
    static double floatFromValue(const QVariant& value);
    static QString stringFromValue(const QVariant& value);

    // The installed font family of exactly that name, sized in pixels (one page unit each);
    // none without a GUI application, for an unknown family or a size that is not positive.
    static std::optional<QFont> installedFont(const QString& family, double pixelSize);
    // A bundle image by name: the resource of that name, or with ".png" or ".jpg" added.
    static QImage imageNamed(const QString& name);

protected:
    // Takes the whole state of `source` under its lock: the file's templates, the chosen theme and
    // variant, the ratio, the title display, the movie count and any pending drop.
    struct CopyTag {};
    MenuTemplate(const MenuTemplate& source, CopyTag);

    QVariantMap instanceCopy() const;

    mutable std::mutex mutex; // guards every field below
    QVariantMap allTemplates;
    QVariantMap mtemplate;
    QVariantMap instance;
    Size base_size;
    int ratio = 0;
    int movieCount = 0;
    int nDropRow = -1;
    int nDropCol = -1;
    bool bShowMovieTitles = false;
    QString identifier;

private:
    static QVariantList themeList(const QVariantMap& templates);
    void chooseVariant();
};
