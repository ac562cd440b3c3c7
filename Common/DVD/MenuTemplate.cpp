#include "MenuTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include "PropertyList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

// Outside any namespace, as Q_INIT_RESOURCE requires: the resources live in a static library,
// so the linker keeps them only when something refers to them.
static void initMenuResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(menus); });
}

namespace {

// A template file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxTemplateFileBytes = 16 * 1024 * 1024;
constexpr double kDefaultThemeIndex = 1000;

QVariantMap readTemplateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MenuTemplateError(
            QString("Cannot read menu template file '%1': %2").arg(path, file.errorString()).toStdString());
    if (file.size() > kMaxTemplateFileBytes)
        throw MenuTemplateError(
            QString("Menu template file '%1' is too large to be a template file").arg(path).toStdString());
    const QByteArray bytes = file.readAll();

    bool tooDeep = false;
    const QVariant tree = PropertyList::fromBytes(bytes, tooDeep);
    if (tree.typeId() != QMetaType::QVariantMap)
        throw MenuTemplateError(
            QString("Menu template file '%1' is not a property list dictionary").arg(path).toStdString());
    if (tooDeep)
        throw MenuTemplateError(
            QString("Menu template file '%1' is nested too deeply").arg(path).toStdString());
    const QVariant templates = tree.toMap().value(MenuTemplate::kTemplates);
    if (templates.typeId() != QMetaType::QVariantMap || templates.toMap().isEmpty())
        throw MenuTemplateError(
            QString("Menu template file '%1' holds no templates").arg(path).toStdString());
    return templates.toMap();
}

// ---- Value forms ---------------------------------------------------------------------------

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void skipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

// A leading '+' is valid for scanf but not for from_chars.
template <typename T> bool scanNumber(std::string_view text, size_t& pos, T& out) {
    skipBlanks(text, pos);
    size_t start = pos;
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // A second sign after the first is not a number.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        T value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ptr == first) return false;
        if (ec == std::errc::result_out_of_range) value = std::numeric_limits<T>::infinity();
        out = negative ? -value : value;
        pos = size_t(ptr - text.data());
    } else {
        long long value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ptr == first) return false;
        if (ec == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
        if (negative) value = -value;
        out = T(std::clamp<long long>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        pos = size_t(ptr - text.data());
    }
    return true;
}

// What one match of a value form gave: the numbers (each %d or %f in order) and the text of a
// %[...] conversion; `assigned` counts the conversions that matched.
struct FormMatch {
    double numbers[4] = {};
    std::string text;
    int assigned = 0;
};

// Matches `text` against a scanf-style form holding %d, %f and %[set] conversions. Stops at the
// first mismatch, as scanf does, keeping what was assigned so far.
FormMatch matchForm(std::string_view form, std::string_view text) {
    FormMatch match;
    int numberCount = 0;
    size_t pos = 0;
    for (size_t f = 0; f < form.size(); ++f) {
        const char fc = form[f];
        if (isBlank(fc)) {
            skipBlanks(text, pos);
            continue;
        }
        if (fc != '%' || f + 1 >= form.size()) {
            if (pos >= text.size() || text[pos] != fc) return match;
            ++pos;
            continue;
        }
        const char conversion = form[++f];
        if (conversion == 'd' || conversion == 'f') {
            if (numberCount >= 4) return match;
            bool ok;
            if (conversion == 'd') {
                int value = 0;
                ok = scanNumber(text, pos, value);
                match.numbers[numberCount] = value;
            } else {
                float value = 0; // %f stores a float: the value passes through single precision
                ok = scanNumber(text, pos, value);
                match.numbers[numberCount] = value;
            }
            if (!ok) return match;
            ++numberCount;
            ++match.assigned;
        } else if (conversion == '[') {
            const size_t close = form.find(']', f + 2); // a ']' right after '[' or "[^" is a member
            if (close == std::string_view::npos) return match;
            std::string_view set = form.substr(f + 1, close - f - 1);
            const bool negated = !set.empty() && set[0] == '^';
            if (negated) set.remove_prefix(1);
            f = close;
            const size_t start = pos;
            while (pos < text.size() && (set.find(text[pos]) != std::string_view::npos) != negated &&
                   pos - start < size_t(MenuTemplate::kMaxFontName))
                ++pos;
            if (pos == start) return match;
            match.text.assign(text.substr(start, pos - start));
            ++match.assigned;
        } else {
            return match; // no other conversion is used by the forms
        }
    }
    return match;
}

std::optional<FormMatch> matchValue(const char* form, const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QByteArray text = value.toString().toUtf8();
    return matchForm(form, std::string_view(text.constData(), size_t(text.size())));
}

// The description text of a value that is not a string, for string lookups.
QString describe(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return "<" + value.toByteArray().toHex(' ') + ">";
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts << describe(item);
        return "(" + parts.join(", ") + ")";
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + " = " + describe(it.value()) + ";";
        return "{" + parts.join(" ") + "}";
    }
    default:
        return value.toString();
    }
}

} // namespace

// ---- Loading and choosing ------------------------------------------------------------------

MenuTemplate::MenuTemplate(const QString& path, const QString& templateName) {
    initMenuResources();
    allTemplates = readTemplateFile(path);

    QString chosen = templateName.isNull() ? QString(kStandardTemplate) : templateName;
    if (!allTemplates.contains(chosen)) {
        // The first listed theme that has an identifier; a template whose entry stopped early
        // (no "name") has none, so fall back to the first template of the file.
        chosen = allTemplates.firstKey();
        for (const QVariant& entry : themeList(allTemplates)) {
            const QString id = entry.toMap().value(kIdentifier).toString();
            if (!id.isEmpty()) {
                chosen = id;
                break;
            }
        }
    }
    identifier = chosen;
    mtemplate = allTemplates.value(chosen).toMap();
}

MenuTemplate::MenuTemplate(const MenuTemplate& source, CopyTag) {
    std::lock_guard lock(source.mutex);
    allTemplates = source.allTemplates;
    mtemplate = source.mtemplate;
    instance = source.instance;
    base_size = source.base_size;
    ratio = source.ratio;
    movieCount = source.movieCount;
    nDropRow = source.nDropRow;
    nDropCol = source.nDropCol;
    bShowMovieTitles = source.bShowMovieTitles;
    identifier = source.identifier;
}

QVariantList MenuTemplate::themeList(const QVariantMap& templates) {
    QVariantList themes;
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        const QVariantMap source = it.value().toMap();
        QVariantMap entry;
        bool complete = true;
        for (const char* key : {kName, kIconLarge, kIconSmall}) {
            if (!source.contains(key)) {
                complete = false;
                break;
            }
            entry.insert(key, source.value(key));
        }
        if (complete) {
            entry.insert(kIndex,
                         source.contains(kIndex) ? source.value(kIndex) : QVariant(kDefaultThemeIndex));
            entry.insert(kIdentifier, it.key());
        }
        themes.append(entry);
    }
    std::stable_sort(themes.begin(), themes.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(kIndex).toInt() < b.toMap().value(kIndex).toInt();
    });
    return themes;
}

QVariantList MenuTemplate::getAllThemes() const {
    std::lock_guard lock(mutex);
    return themeList(allTemplates);
}

bool MenuTemplate::themeSelected(const QString& id) {
    std::lock_guard lock(mutex);
    if (!allTemplates.contains(id)) return false;
    identifier = id;
    mtemplate = allTemplates.value(id).toMap();
    chooseVariant();
    return true;
}

QString MenuTemplate::getThemeIdentifier() const {
    std::lock_guard lock(mutex);
    return identifier;
}

void MenuTemplate::chooseVariant() {
    instance = mtemplate.value(ratio != 0 ? kWideVariant : kNarrowVariant).toMap();
    base_size = sizeFromValue(getValue(kBaseSize, instance, -1));
}

void MenuTemplate::setRatio(int r) {
    std::lock_guard lock(mutex);
    ratio = r;
    chooseVariant();
}

int MenuTemplate::getRatio() const {
    std::lock_guard lock(mutex);
    return ratio;
}

Size MenuTemplate::getBaseSize() const {
    std::lock_guard lock(mutex);
    return base_size;
}

void MenuTemplate::setShowMovieTitles(bool show) {
    std::lock_guard lock(mutex);
    bShowMovieTitles = show;
}

bool MenuTemplate::getShowMovieTitles() const {
    std::lock_guard lock(mutex);
    return bShowMovieTitles;
}

QVariantMap MenuTemplate::instanceCopy() const {
    std::lock_guard lock(mutex);
    return instance;
}

// ---- Lookups -------------------------------------------------------------------------------

QVariant MenuTemplate::getValue(const QString& path, const QVariant& dictionary, int index) {
    if (dictionary.typeId() != QMetaType::QVariantMap) return {};
    const qsizetype dot = path.indexOf('.');
    if (dot >= 0) {
        const QVariant head = getValue(path.left(dot), dictionary, index);
        if (head.typeId() != QMetaType::QVariantMap) return {};
        return getValue(path.mid(dot + 1), head, index);
    }
    const QVariantMap& map = *static_cast<const QVariantMap*>(dictionary.constData());
    if (path.contains("[]")) {
        const QVariant array = map.value(path.chopped(2));
        if (array.typeId() != QMetaType::QVariantList) return {};
        const QVariantList& list = *static_cast<const QVariantList*>(array.constData());
        if (index < 0 || index >= list.size()) return {};
        return list.at(index);
    }
    return map.value(path);
}

QVariant MenuTemplate::getValue(const QString& path, int index) const {
    return getValue(path, QVariant(instanceCopy()), index);
}

int MenuTemplate::getArrayCount(const QString& path) const {
    const QVariant value = getValue(path);
    return value.typeId() == QMetaType::QVariantList ? int(value.toList().size()) : 0;
}

Size MenuTemplate::sizeFromValue(const QVariant& value) {
    const auto match = matchValue(kSizeForm, value);
    if (!match) return {};
    return {match->numbers[0], match->numbers[1]};
}

Rect MenuTemplate::rectFromValue(const QVariant& value) {
    const auto match = matchValue(kRectForm, value);
    if (!match) return {};
    return {match->numbers[0], match->numbers[1], match->numbers[2], match->numbers[3]};
}

QColor MenuTemplate::colourFromValue(const QVariant& value) {
    const auto match = matchValue(kColourForm, value);
    if (!match) return QColor::fromRgbF(1, 1, 1, 1);
    auto component = [&](int i) { return float(std::clamp(match->numbers[i], 0.0, 255.0) / 255.0); };
    return QColor::fromRgbF(component(0), component(1), component(2), 1.0f);
}

std::optional<QFont> MenuTemplate::fontFromValue(const QVariant& value) {
    const auto match = matchValue(kFontForm, value);
    if (!match || match->assigned < 2) return std::nullopt;
    return installedFont(QString::fromUtf8(match->text.data(), qsizetype(match->text.size())),
                         match->numbers[0]);
}

double MenuTemplate::floatFromValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return double(float(value.toDouble()));
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        const std::string_view view(text.constData(), size_t(text.size()));
        size_t pos = 0;
        float number = 0;
        return scanNumber(view, pos, number) ? double(number) : 0.0;
    }
    default:
        return 0;
    }
}

QString MenuTemplate::stringFromValue(const QVariant& value) {
    if (!value.isValid()) return QString();
    if (value.typeId() == QMetaType::QString) return value.toString();
    return describe(value);
}

Size MenuTemplate::getSize(const QString& path, int index) const {
    return sizeFromValue(getValue(path, index));
}
Rect MenuTemplate::getRect(const QString& path, int index) const {
    return rectFromValue(getValue(path, index));
}
QColor MenuTemplate::getColour(const QString& path, int index) const {
    return colourFromValue(getValue(path, index));
}
std::optional<QFont> MenuTemplate::getFont(const QString& path, int index) const {
    return fontFromValue(getValue(path, index));
}
double MenuTemplate::getFloat(const QString& path, int index) const {
    return floatFromValue(getValue(path, index));
}
QString MenuTemplate::getString(const QString& path, int index) const {
    return stringFromValue(getValue(path, index));
}

QString MenuTemplate::getBackgroundType() const {
    return getString(kBackgroundType);
}
QImage MenuTemplate::getBackgroundImage() const {
    return imageNamed(getString(kBackgroundImage));
}
QColor MenuTemplate::getBackgroundColour() const {
    return getColour(kBackgroundColour);
}
QColor MenuTemplate::getBackgroundColour2() const {
    return getColour(kBackgroundColour2);
}
Rect MenuTemplate::getTextRect() const {
    return getRect(kTextRect);
}
std::optional<QFont> MenuTemplate::getTextFont() const {
    return getFont(kTextFont);
}
QColor MenuTemplate::getTextColour() const {
    return getColour(kTextColour);
}
double MenuTemplate::getMovieTitleHeight() const {
    return getFloat(kMovieTextHeight);
}
std::optional<QFont> MenuTemplate::getMovieTitleFont() const {
    return getFont(kMovieTextFont);
}
QColor MenuTemplate::getMovieTitleColour() const {
    return getColour(kMovieTextColour);
}

// ---- Fonts and images ----------------------------------------------------------------------

std::optional<QFont> MenuTemplate::installedFont(const QString& family, double pixelSize) {
    // The font database needs a GUI application; without one there are no fonts to name.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return std::nullopt;
    if (!QFontDatabase::families().contains(family, Qt::CaseSensitive)) return std::nullopt;
    QFont font(family);
    // Qt sizes fonts in whole pixels; a page unit is one pixel.
    font.setPixelSize(std::max(1, int(std::lround(std::min(pixelSize, 4096.0)))));
    return font;
}

QImage MenuTemplate::imageNamed(const QString& name) {
    if (name.isEmpty()) return {};
    initMenuResources();
    static std::mutex cacheMutex;
    static QHash<QString, QImage> cache;
    std::lock_guard lock(cacheMutex);
    if (auto it = cache.constFind(name); it != cache.constEnd()) return it.value();
    QImage image;
    for (const QString& candidate : {name, name + ".png", name + ".jpg"}) {
        const QString path = ":/" + candidate;
        if (QFile::exists(path) && image.load(path)) break;
    }
    cache.insert(name, image);
    return image;
}
