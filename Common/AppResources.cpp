#include "AppResources.h"

#include "MarlLog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

// The resource list is compiled into a static library: referencing its initialiser keeps it
// linked into every program that uses this class.
static void initialisePackedResources() {
    Q_INIT_RESOURCE(app);
}

namespace {

const QString kPackedRoot = QStringLiteral(":");
const QString kThemeFile = QStringLiteral("theme.txt");
const QString kBaseLanguage = QStringLiteral("en");
const QString kLanguageFolderSuffix = QStringLiteral(".lproj");
const QString kStringsSuffix = QStringLiteral(".strings");
// Consulted in this order; the first that answers for a key with a text unlike the key wins.
const QStringList kStringTables = {QStringLiteral("AppStoreStrings"), QStringLiteral("OverideStrings"),
                                   QStringLiteral("BaseStrings")};

// Log lines, as the application's log writes them.
const QString kEntryStored = QStringLiteral("%1 = %2 (%3)");
const QString kEntryError = QStringLiteral("----------- ERROR Parsing Object - ");
const QString kThemeUnreadable = QStringLiteral("Cannot read the theme file %1");
const QString kTableMissing = QStringLiteral("String table %1 not found in %2");
const QString kTableError = QStringLiteral("%1:%2: %3");
const QString kFileUnknown = QStringLiteral("No bundled file named \"%1\" in %2");
const QString kImageUnreadable = QStringLiteral("Cannot read the bundled image %1: %2");
const QString kFileUnreadable = QStringLiteral("Cannot read the bundled file %1");

const QString kTypeFont = QStringLiteral("FONT");
const QString kTypeColour = QStringLiteral("COLOUR");
const QString kTypeInt = QStringLiteral("INT");

void log(const QString& text) { MarlLog("%s", qUtf8Printable(text)); }

struct NamedColour {
    const char* name;
    AppResources::ThemeColour colour;
};

// Fixed values of the original platform's named colours (not the desktop palette's roles, which
// change with the user's style).
const NamedColour kNamedColours[] = {
    {"lightGrayColor", {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}},
    {"whiteColor", {1, 1, 1, 1}},
    {"redColor", {1, 0, 0, 1}},
    {"blueColor", {0, 0, 1, 1}},
    {"grayColor", {0.5, 0.5, 0.5, 1}},
    {"orangeColor", {1, 0.5, 0, 1}},
    {"greenColor", {0, 1, 0, 1}},
    {"darkGrayColor", {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}},
    {"purpleColor", {0.5, 0, 0.5, 1}},
    {"textColor", {0, 0, 0, 1}},
    {"knobColor", {0.5, 0.5, 0.5, 1}},
    {"highlightColor", {1, 1, 1, 1}},
};

// Families the original platform ships, mapped to the metric-compatible fonts of Debian's
// fonts-liberation2 and fonts-dejavu-core.
const std::pair<const char*, const char*> kFontFamilyMap[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Helvetica Neue", "Liberation Sans"},
    {"Lucida Grande", "DejaVu Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
};

// The leading floating-point number of a text, 0 when it does not start with one (leading
// blanks skipped), whatever the process locale.
double leadingDouble(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const double v = m.captured(1).toDouble();
    return std::isfinite(v) ? v : 0;
}

// The leading integer of a text, 0 when it does not start with one; clamped to int.
int leadingInt(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    if (!ok) // more digits than 64 bits hold
        return m.captured(1).startsWith('-') ? std::numeric_limits<int>::min()
                                             : std::numeric_limits<int>::max();
    return int(std::clamp<qlonglong>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Components above 1.0 are on the 0..255 scale.
double colourComponent(const QString& text) {
    const double v = leadingDouble(text);
    return v > 1.0 ? v / 255.0 : v;
}

bool familyInstalled(const QString& family) {
    return QFontDatabase::families().contains(family);
}

QString installedFamily(const QString& family) {
    if (familyInstalled(family)) return family;
    for (const auto& [original, replacement] : kFontFamilyMap)
        if (family == QLatin1String(original) && familyInstalled(QString::fromLatin1(replacement)))
            return QString::fromLatin1(replacement);
    return {};
}

// --- the ".strings" table syntax ---

class StringsParser {
public:
    StringsParser(const QString& text, const QString& fileName) : s(text), file(fileName) {}

    QHash<QString, QString> parse() {
        QHash<QString, QString> entries;
        while (skipBlanksAndComments() && pos < s.size()) {
            entryStart = pos;
            entryLine = line;
            std::optional<QString> key = readString();
            if (!key) {
                fail(QStringLiteral("expected a quoted key"));
                continue;
            }
            skipBlanksAndComments();
            if (peek() == ';') { // an entry of the key alone names itself
                ++pos;
                entries.insert(*key, *key);
                continue;
            }
            if (peek() != '=') {
                fail(QStringLiteral("expected \"=\" after the key"));
                continue;
            }
            ++pos;
            skipBlanksAndComments();
            std::optional<QString> value = readString();
            if (!value) {
                fail(QStringLiteral("expected a quoted value"));
                continue;
            }
            skipBlanksAndComments();
            if (peek() != ';') {
                fail(QStringLiteral("expected \";\" after the value"));
                continue;
            }
            ++pos;
            entries.insert(*key, *value);
        }
        return entries;
    }

private:
    QChar peek() const { return pos < s.size() ? s[pos] : QChar(); }

    void advance() {
        if (s[pos] == '\n') ++line;
        ++pos;
    }

    // False when an unterminated comment ends the text (logged; nothing after it is read).
    bool skipBlanksAndComments() {
        while (pos < s.size()) {
            if (s[pos].isSpace()) {
                advance();
            } else if (s.mid(pos, 2) == QLatin1String("//")) {
                while (pos < s.size() && s[pos] != '\n')
                    ++pos;
            } else if (s.mid(pos, 2) == QLatin1String("/*")) {
                const int start = line;
                const int end = s.indexOf(QLatin1String("*/"), pos + 2);
                if (end < 0) {
                    log(kTableError.arg(file, QString::number(start),
                                        QStringLiteral("unterminated comment")));
                    pos = int(s.size());
                    return false;
                }
                while (pos < end + 2)
                    advance();
            } else {
                break;
            }
        }
        return true;
    }

    static bool isBareChar(QChar c) { return c.isLetterOrNumber() || QStringLiteral("_$+/:.-").contains(c); }

    std::optional<QString> readString() {
        if (peek() == '"') return readQuoted();
        const int start = pos;
        while (pos < s.size() && isBareChar(s[pos]))
            ++pos;
        if (pos == start) return std::nullopt;
        return s.mid(start, pos - start);
    }

    std::optional<QString> readQuoted() {
        const int startLine = line;
        ++pos; // the opening quote
        QString out;
        while (pos < s.size()) {
            const QChar c = s[pos];
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c != '\\') {
                out += c;
                advance();
                continue;
            }
            ++pos;
            if (pos >= s.size()) break;
            const QChar e = s[pos++];
            switch (e.unicode()) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                const uint code = s.mid(pos, 4).toUInt(&ok, 16);
                if (ok && s.mid(pos, 4).size() == 4) {
                    out += QChar(char16_t(code));
                    pos += 4;
                } else {
                    out += e;
                }
                break;
            }
            default:
                if (e == '\n') ++line;
                out += e; // \" \\ \' and anything unknown stand for the character itself
            }
        }
        log(kTableError.arg(file, QString::number(startLine), QStringLiteral("unterminated string")));
        pos = int(s.size()); // nothing after an open quote can be trusted
        stopped = true;
        return std::nullopt;
    }

    // Logs the fault and resumes on the line after the one where the entry began, so one bad
    // line costs only itself.
    void fail(const QString& what) {
        if (stopped) return; // already told: the text ended inside a string
        log(kTableError.arg(file, QString::number(entryLine), what));
        if (pos >= s.size()) return;
        const qsizetype next = s.indexOf('\n', entryStart);
        const qsizetype resume = next < 0 ? s.size() : next + 1;
        line = entryLine + (next < 0 ? 0 : 1);
        pos = int(resume);
    }

    const QString s;
    const QString file;
    int pos = 0;
    int line = 1;
    int entryStart = 0;
    int entryLine = 1;
    bool stopped = false;
};

QString decodeTable(const QByteArray& data) {
    // Tables are UTF-8 or, with a byte-order mark, UTF-16.
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder(data);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

} // namespace

// --- ThemeColour ---

QColor AppResources::ThemeColour::toQColor() const {
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)), float(unit(alpha)));
}

// --- construction ---

AppResources& AppResources::current() {
    static AppResources instance;
    return instance;
}

AppResources::AppResources() : AppResources(Options{}) {}

AppResources::AppResources(const Options& options) : root(options.root), languages(options.languages) {
    if (root.isEmpty()) {
        initialisePackedResources();
        root = kPackedRoot;
    }
    if (languages.isEmpty()) {
        const QString system = QLocale::system().name(); // "de_DE"
        languages << system << system.section('_', 0, 0) << kBaseLanguage;
        languages.removeAll(QString());
        languages.removeDuplicates();
    }
    const QString theme = options.themePath.isEmpty() ? findFile(kThemeFile) : options.themePath;
    if (theme.isEmpty())
        log(kThemeUnreadable.arg(kThemeFile));
    else
        readResources(theme);
}

// --- theme.txt ---

bool AppResources::readResources(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(kThemeUnreadable.arg(path));
        return false;
    }
    readResourcesText(file.readAll());
    return true;
}

void AppResources::readResourcesText(const QByteArray& text) {
    // Text after the last line feed is not read: a last line must end with one.
    const qsizetype end = text.lastIndexOf('\n');
    if (end < 0) return;
    const QStringList lines = QString::fromUtf8(text.left(end)).split('\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const std::optional<ThemeEntry> entry = parseThemeLine(line);
        if (!entry) continue;
        std::optional<ThemeObject> made = createObjectType(entry->type, entry->value);
        if (!made) {
            log(kEntryError + line);
            continue;
        }
        resources.insert(entry->name, *made);
        log(kEntryStored.arg(entry->name, entry->type, entry->value));
    }
}

std::optional<AppResources::ThemeEntry> AppResources::parseThemeLine(const QString& line) {
    if (line.isEmpty() || line.startsWith('#')) return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.indexOf(')');
    if (eq < 0 || open < 0 || close < 0 || !(eq < open && open < close)) return std::nullopt;
    return ThemeEntry{line.left(eq).trimmed(), line.mid(eq + 1, open - eq - 1).trimmed(),
                      line.mid(open + 1, close - open - 1).trimmed()};
}

QStringList AppResources::splitString(const QString& value) {
    QStringList parts = value.split(',');
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

std::optional<AppResources::ThemeObject> AppResources::createObjectType(const QString& type,
                                                                        const QString& value) {
    const QStringList parts = splitString(value);
    if (type == kTypeFont) {
        if (parts.size() < 2) return std::nullopt;
        if (std::optional<QFont> font = fontNamed(parts[0], leadingDouble(parts[1]))) return *font;
        return std::nullopt;
    }
    if (type == kTypeColour) {
        if (parts.size() == 1) {
            for (const NamedColour& named : kNamedColours)
                if (parts[0] == QLatin1String(named.name)) return named.colour;
            return std::nullopt;
        }
        if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
        ThemeColour c{colourComponent(parts[0]), colourComponent(parts[1]), colourComponent(parts[2]), 1.0};
        if (parts.size() == 4) c.alpha = leadingDouble(parts[3]);
        return c;
    }
    if (type == kTypeInt) return leadingInt(value);
    return std::nullopt;
}

std::optional<AppResources::ThemeObject> AppResources::object(const QString& name) const {
    const auto it = resources.constFind(name);
    if (it == resources.constEnd()) return std::nullopt;
    return *it;
}

std::optional<AppResources::ThemeColour> AppResources::getThemeColour(const QString& name) const {
    const std::optional<ThemeObject> o = object(name);
    if (o && std::holds_alternative<ThemeColour>(*o)) return std::get<ThemeColour>(*o);
    return std::nullopt;
}

QColor AppResources::getColour(const QString& name) const {
    const std::optional<ThemeColour> c = getThemeColour(name);
    return c ? c->toQColor() : QColor();
}

std::optional<QFont> AppResources::getFont(const QString& name) const {
    const std::optional<ThemeObject> o = object(name);
    if (o && std::holds_alternative<QFont>(*o)) return std::get<QFont>(*o);
    return std::nullopt;
}

std::optional<int> AppResources::getInt(const QString& name) const {
    const std::optional<ThemeObject> o = object(name);
    if (o && std::holds_alternative<int>(*o)) return std::get<int>(*o);
    return std::nullopt;
}

// --- fonts ---

std::optional<QFont> AppResources::fontNamed(const QString& name, double pixelSize) {
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return std::nullopt;
    QStringList words = name.split(' ', Qt::SkipEmptyParts);
    bool bold = false, italic = false;
    while (!words.isEmpty()) {
        const QString family = installedFamily(words.join(' '));
        if (!family.isEmpty()) {
            QFont font(family);
            font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
            font.setBold(bold);
            font.setItalic(italic);
            return font;
        }
        // Only style words may be taken off the end ("Arial Bold Italic").
        const QString last = words.takeLast();
        if (last == QLatin1String("Bold"))
            bold = true;
        else if (last == QLatin1String("Italic") || last == QLatin1String("Oblique"))
            italic = true;
        else
            return std::nullopt;
    }
    return std::nullopt;
}

// --- string tables ---

QString AppResources::formatString(const QString& format, const QVariantList& args) {
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar conv = format[i + 1];
        if (conv == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (!QStringLiteral("@sidf").contains(conv)) {
            out += c; // not a conversion of ours: the "%" stays and the next character is read as text
            continue;
        }
        ++i;
        if (next >= args.size()) {
            out += c;
            out += conv;
            continue;
        }
        const QVariant& arg = args[next++];
        if (conv == '@' || conv == 's') {
            out += arg.toString();
        } else if (conv == 'f') {
            out += QString::number(arg.toDouble(), 'f', 6);
        } else {
            const auto id = arg.typeId();
            if (id == QMetaType::Double || id == QMetaType::Float) {
                out += QString::number(qlonglong(std::trunc(arg.toDouble())));
            } else {
                bool ok = false;
                const qlonglong v = arg.toLongLong(&ok);
                out += ok ? QString::number(v) : arg.toString();
            }
        }
    }
    return out;
}

QHash<QString, QString> AppResources::parseStringsTable(const QByteArray& data, const QString& fileName) {
    return StringsParser(decodeTable(data), fileName).parse();
}

QHash<QString, QString> AppResources::table(const QString& tableName, const QString& language) const {
    std::lock_guard guard(lookupLock);
    if (!tablesChecked.contains(tableName)) {
        tablesChecked.insert(tableName);
        bool found = false;
        for (const QString& lang : languages) {
            const QString path = root + '/' + lang + kLanguageFolderSuffix + '/' + tableName + kStringsSuffix;
            QFile file(path);
            QHash<QString, QString> entries;
            if (file.open(QIODevice::ReadOnly)) {
                entries = parseStringsTable(file.readAll(), path);
                found = true;
            }
            tables.insert(lang + '/' + tableName, entries);
        }
        if (!found) log(kTableMissing.arg(tableName + kStringsSuffix, languages.join(", ")));
    }
    return tables.value(language + '/' + tableName);
}

QString AppResources::getString(const QString& key, const QString& defaultText,
                                const QVariantList& args) const {
    for (const QString& tableName : kStringTables) {
        for (const QString& lang : languages) {
            const QHash<QString, QString> entries = table(tableName, lang);
            const auto it = entries.constFind(key);
            if (it != entries.constEnd() && *it != key) return formatString(*it, args);
        }
    }
    return formatString(defaultText, args);
}

QString AppResources::localiseString(const QString& text) const {
    if (text.size() < 3 || !text.startsWith('[') || !text.endsWith(']')) return text;
    const QString key = text.mid(1, text.size() - 2);
    return getString(key, key);
}

// --- labels ---

void AppResources::initialiseLabels(QObject* container) const {
    if (!container) return;
    if (auto* menu = qobject_cast<QMenu*>(container)) {
        for (qsizetype i = 0; i < menu->actions().size(); ++i)
            localiseAction(menu->actions().at(i));
        return;
    }
    if (auto* bar = qobject_cast<QMenuBar*>(container)) {
        for (qsizetype i = 0; i < bar->actions().size(); ++i)
            localiseAction(bar->actions().at(i));
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString label = localiseString(tabs->tabText(i));
            if (label != tabs->tabText(i)) tabs->setTabText(i, label);
            initialiseLabels(tabs->widget(i));
        }
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(container)) {
        // The count is read again after each child: localising may add or remove children.
        for (qsizetype i = 0; i < widget->children().size(); ++i)
            if (auto* child = qobject_cast<QWidget*>(widget->children().at(i))) localiseChild(child);
    }
}

void AppResources::localiseAction(QAction* action) const {
    if (action->isSeparator()) return;
    const QString text = localiseString(action->text());
    if (QMenu* submenu = action->menu()) initialiseLabels(submenu);
    if (text != action->text()) action->setText(text);
}

void AppResources::localiseChild(QWidget* child) const {
    auto localised = [this](const QString& text, auto&& set) {
        const QString result = localiseString(text);
        if (result != text) set(result);
    };
    if (auto* label = qobject_cast<QLabel*>(child)) {
        localised(label->text(), [label](const QString& t) { label->setText(t); });
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(child)) {
        localised(edit->text(), [edit](const QString& t) { edit->setText(t); });
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(child)) {
        auto* tool = qobject_cast<QToolButton*>(button);
        // An icon-only button keeps its text (it shows as the tool tip).
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
        if (tool && tool->defaultAction()) {
            localiseAction(tool->defaultAction());
            return;
        }
        localised(button->text(), [button](const QString& t) { button->setText(t); });
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(child)) {
        localised(box->title(), [box](const QString& t) { box->setTitle(t); });
        initialiseLabels(box);
        return;
    }
    if (auto* menu = qobject_cast<QMenu*>(child)) {
        localised(menu->title(), [menu](const QString& t) { menu->setTitle(t); });
        initialiseLabels(menu);
        return;
    }
    if (qobject_cast<QHeaderView*>(child)) return; // its texts belong to the item view that owns it
    if (auto* view = qobject_cast<QAbstractItemView*>(child)) {
        if (QAbstractItemModel* model = view->model()) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QVariant header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
                if (header.typeId() != QMetaType::QString) continue;
                localised(header.toString(), [model, column](const QString& t) {
                    model->setHeaderData(column, Qt::Horizontal, t, Qt::DisplayRole);
                });
            }
        }
    }
    initialiseLabels(child); // menu bars, tab widgets and plain containers
}

// --- bundled files ---

QString AppResources::findFile(const QString& name) const {
    std::lock_guard guard(lookupLock);
    if (!fileIndexBuilt) {
        fileIndexBuilt = true;
        // Every file of the bundle by its name and by its name without extension; a file
        // nearer the top wins. Language folders hold tables, not files looked up by name.
        QStringList paths;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.startsWith(QLatin1String("qt-project.org/")) ||
                relative.contains(kLanguageFolderSuffix + '/'))
                continue;
            paths << path;
        }
        std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
            const auto da = a.count('/'), db = b.count('/');
            return da != db ? da < db : a < b;
        });
        for (const QString& path : paths) {
            const QFileInfo info(path);
            if (!fileIndex.contains(info.fileName())) fileIndex.insert(info.fileName(), path);
        }
        for (const QString& path : paths) {
            const QFileInfo info(path);
            if (!fileIndex.contains(info.completeBaseName())) fileIndex.insert(info.completeBaseName(), path);
        }
    }
    if (name.contains('/')) {
        const QString direct = root + '/' + name;
        return QFileInfo(direct).isFile() ? direct : QString();
    }
    return fileIndex.value(name);
}

QString AppResources::filePath(const QString& name) const {
    const QString path = findFile(name);
    if (path.isEmpty()) log(kFileUnknown.arg(name, root));
    return path;
}

QImage AppResources::image(const QString& name) const {
    const QString path = filePath(name);
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    // The ".tiff" names hold PNG data: the content decides.
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull()) log(kImageUnreadable.arg(path, reader.errorString()));
    return img;
}

QPixmap AppResources::pixmap(const QString& name) const {
    return QPixmap::fromImage(image(name));
}

QByteArray AppResources::fileData(const QString& name) const {
    const QString path = filePath(name);
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(kFileUnreadable.arg(path));
        return {};
    }
    return file.readAll();
}
