#include "AppResources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtEndian>

#include <mutex>
#include <optional>

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "tavlo_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv); // lives for the whole test run
}

// Collects the log lines written while it exists.
class LogCapture {
public:
    LogCapture() {
        std::lock_guard guard(mutex());
        active() = this;
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        std::lock_guard guard(mutex());
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    QStringList lines;
    QStringList matching(const QString& part) const { return lines.filter(part); }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static LogCapture*& active() {
        static LogCapture* a = nullptr;
        return a;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (active()) active()->lines << text;
    }
    QtMessageHandler previous = nullptr;
};

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

class AppResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    // An object over a fixture folder with the given theme text and no tables.
    std::unique_ptr<AppResources> withTheme(const QByteArray& theme) {
        writeFile(path("theme.txt"), theme);
        return std::make_unique<AppResources>(AppResources::Options{dir.path(), {}, {"en"}});
    }
    QTemporaryDir dir;
};

// --- theme.txt ---

struct Expected {
    enum Kind { None, Colour, Int, Font } kind = None;
    AppResources::ThemeColour colour{};
    int number = 0;
    const char* family = nullptr;
    int pixels = 0;
    bool bold = false, italic = false;
};
Expected none() {
    return {};
}
Expected colour(double r, double g, double b, double a = 1) {
    return {Expected::Colour, {r, g, b, a}};
}
Expected integer(int n) {
    return {Expected::Int, {}, n};
}
Expected font(const char* family, int px, bool bold = false, bool italic = false) {
    return {Expected::Font, {}, 0, family, px, bold, italic};
}

TEST_F(AppResourcesTest, ThemeLinesAsTable) {
    const QString err = "MARL: ----------- ERROR Parsing Object - ";
    struct Case {
        const char* text;
        const char* name;
        Expected expected;
        QString log; // the one line the entry logs; empty for none
    } cases[] = {
        {"border = COLOUR(255, 0, 0)\n", "border", colour(1, 0, 0), "MARL: border = COLOUR (255, 0, 0)"},
        {"border = COLOUR(1, 0, 0)\n", "border", colour(1, 0, 0), "MARL: border = COLOUR (1, 0, 0)"},
        {"border = COLOUR(0.5, 0.5, 0.5, 128)\n", "border", colour(0.5, 0.5, 0.5, 128),
         "MARL: border = COLOUR (0.5, 0.5, 0.5, 128)"},
        {"c = COLOUR(255,128,0)\n", "c", colour(1, 128 / 255.0, 0), "MARL: c = COLOUR (255,128,0)"},
        {"a = COLOUR(whiteColor)\n", "a", colour(1, 1, 1), "MARL: a = COLOUR (whiteColor)"},
        {"a = COLOUR(highlightColor)\n", "a", colour(1, 1, 1), "MARL: a = COLOUR (highlightColor)"},
        {"a = COLOUR(pinkColor)\n", "a", none(), err + "a = COLOUR(pinkColor)"},
        {"c = COLOUR(1, 2)\n", "c", none(), err + "c = COLOUR(1, 2)"},
        {"c = COLOUR(1, 2, 3, 4, 5)\n", "c", none(), err + "c = COLOUR(1, 2, 3, 4, 5)"},
        {"size = INT(12px)\n", "size", integer(12), "MARL: size = INT (12px)"},
        {"n = INT(abc)\n", "n", integer(0), "MARL: n = INT (abc)"},
        {"n = INT( -7 )\n", "n", integer(-7), "MARL: n = INT (-7)"},
        {"n = INT(5) and the rest is ignored\n", "n", integer(5), "MARL: n = INT (5)"},
        {"n = INT(4)\r\n", "n", integer(4), "MARL: n = INT (4)"},
        {"last = INT(3)", "last", none(), ""},                   // no line feed after it
        {"  # note = COLOUR(1,1,1)\n", "# note", none(), ""},    // a comment after trimming
        {"\t\r# note = INT(1)\r\n", "# note", none(), ""},       // blanks and "\r" trimmed first
        {"x INT(3)\n", "x", none(), ""},                         // no "="
        {"x = INT)3(\n", "x", none(), ""},                       // ")" before "("
        {"x ( = INT 3)\n", "x (", none(), ""},                   // "(" before "="
        {"t = TEXT(abc)\n", "t", none(), err + "t = TEXT(abc)"}, // unknown type
        {"t = int(3)\n", "t", none(), err + "t = int(3)"},       // types are upper case
        {"f = FONT(DejaVu Sans)\n", "f", none(), err + "f = FONT(DejaVu Sans)"},
        {"f = FONT(No Such Family, 12)\n", "f", none(), err + "f = FONT(No Such Family, 12)"},
        {"f = FONT(DejaVu Sans, 12)\n", "f", font("DejaVu Sans", 12), "MARL: f = FONT (DejaVu Sans, 12)"},
        {"f = FONT(Arial Bold, 14.4)\n", "f", font("Liberation Sans", 14, true),
         "MARL: f = FONT (Arial Bold, 14.4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture logs;
        auto res = withTheme(c.text);
        const auto obj = res->object(c.name);
        const QStringList marl = logs.matching("MARL:");
        const QStringList expectedLog = c.log.isEmpty() ? QStringList{} : QStringList{c.log};
        EXPECT_EQ(marl, expectedLog);
        switch (c.expected.kind) {
        case Expected::None:
            EXPECT_FALSE(obj.has_value());
            EXPECT_EQ(res->entryCount(), 0);
            break;
        case Expected::Colour: {
            const auto got = res->getThemeColour(c.name);
            ASSERT_TRUE(got.has_value());
            EXPECT_DOUBLE_EQ(got->red, c.expected.colour.red);
            EXPECT_DOUBLE_EQ(got->green, c.expected.colour.green);
            EXPECT_DOUBLE_EQ(got->blue, c.expected.colour.blue);
            EXPECT_DOUBLE_EQ(got->alpha, c.expected.colour.alpha);
            break;
        }
        case Expected::Int:
            EXPECT_EQ(res->getInt(c.name), c.expected.number);
            break;
        case Expected::Font: {
            const auto got = res->getFont(c.name);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(QFontInfo(*got).family(), c.expected.family);
            EXPECT_EQ(got->pixelSize(), c.expected.pixels);
            EXPECT_EQ(got->bold(), c.expected.bold);
            EXPECT_EQ(got->italic(), c.expected.italic);
            break;
        }
        }
    }
}

TEST_F(AppResourcesTest, ThemeFileAsAWhole) {
    auto res = withTheme("# colours\n"
                         "\n"
                         "grey = COLOUR(0.5, 0.5, 0.5, 128)\n"
                         "size = INT(1)\n"
                         "size = INT(2)\n"
                         "text = COLOUR(textColor)\n"
                         "lost = INT(9)");
    EXPECT_EQ(res->entryCount(), 3);
    EXPECT_EQ(res->getInt("size"), 2); // a later entry replaces an earlier one
    EXPECT_FALSE(res->object("lost").has_value());
    // The unscaled alpha is only clamped when it becomes a QColor.
    EXPECT_EQ(res->getThemeColour("grey")->alpha, 128);
    EXPECT_EQ(res->getColour("grey"), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(res->getColour("text"), QColor(Qt::black));
    // Lookups of the wrong kind or of unknown names give nothing.
    EXPECT_FALSE(res->getColour("size").isValid());
    EXPECT_FALSE(res->getColour("nothing").isValid());
    EXPECT_FALSE(res->getFont("grey").has_value());
    EXPECT_FALSE(res->getInt("grey").has_value());
}

TEST_F(AppResourcesTest, NamedColoursAreFixedNotThePalette) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
    palette.setColor(QPalette::Text, QColor(0, 200, 0));
    QApplication::setPalette(palette);
    const std::pair<const char*, QColor> names[] = {
        {"lightGrayColor", QColor::fromRgbF(2 / 3.f, 2 / 3.f, 2 / 3.f)},
        {"whiteColor", Qt::white},
        {"redColor", Qt::red},
        {"blueColor", Qt::blue},
        {"grayColor", QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {"orangeColor", QColor::fromRgbF(1, 0.5f, 0)},
        {"greenColor", Qt::green},
        {"darkGrayColor", QColor::fromRgbF(1 / 3.f, 1 / 3.f, 1 / 3.f)},
        {"purpleColor", QColor::fromRgbF(0.5f, 0, 0.5f)},
        {"textColor", Qt::black},
        {"knobColor", QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {"highlightColor", Qt::white},
    };
    QByteArray theme;
    for (const auto& [name, expected] : names)
        theme += QByteArray(name) + " = COLOUR(" + name + ")\n";
    auto res = withTheme(theme);
    for (const auto& [name, expected] : names)
        EXPECT_EQ(res->getColour(name), expected) << name;
    QApplication::setPalette(QPalette());
}

TEST_F(AppResourcesTest, MissingThemeFileLeavesTheDictionaryEmpty) {
    LogCapture logs;
    AppResources res(AppResources::Options{dir.path(), path("absent/theme.txt"), {"en"}});
    EXPECT_EQ(res.entryCount(), 0);
    EXPECT_EQ(logs.matching("absent/theme.txt").size(), 1);
    EXPECT_FALSE(res.readResources(path("also-absent.txt")));
    EXPECT_EQ(logs.matching("also-absent.txt").size(), 1);

    LogCapture noFile;
    AppResources bare(AppResources::Options{dir.path(), {}, {"en"}}); // no theme.txt in the folder
    EXPECT_EQ(bare.entryCount(), 0);
    EXPECT_EQ(noFile.matching("theme.txt").size(), 1);
}

// --- fonts ---

TEST_F(AppResourcesTest, FontsByNameInPixels) {
    struct Case {
        const char* name;
        double size;
        const char* family; // nullptr: no font
        int pixels;
        bool bold, italic;
    } cases[] = {
        {"DejaVu Sans", 12, "DejaVu Sans", 12, false, false},
        {"Arial", 12, "Liberation Sans", 12, false, false},
        {"Arial Bold Italic", 40, "Liberation Sans", 40, true, true},
        {"Arial Bold", 12.6, "Liberation Sans", 13, true, false},
        {"Lucida Grande Bold", 16, "DejaVu Sans", 16, true, false},
        {"Courier New", 22, "Liberation Mono", 22, false, false},
        {"Liberation Serif Italic", 9, "Liberation Serif", 9, false, true},
        {"No Such Font", 12, nullptr, 0, false, false},
        {"Arial Narrow", 12, nullptr, 0, false, false}, // only style words come off the end
        {"Bold", 12, nullptr, 0, false, false},
        {"dejavu sans", 12, nullptr, 0, false, false}, // exactly that name
        {"DejaVu Sans", 0, nullptr, 0, false, false},
        {"DejaVu Sans", -3, nullptr, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        const auto f = AppResources::fontNamed(c.name, c.size);
        if (!c.family) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(QFontInfo(*f).family(), c.family);
        EXPECT_EQ(f->pixelSize(), c.pixels);
        EXPECT_EQ(f->bold(), c.bold);
        EXPECT_EQ(f->italic(), c.italic);
    }
}

// --- formatting and string tables ---

TEST(AppResourcesFormat, SafeFormatterAsTable) {
    struct Case {
        const char* format;
        QVariantList args;
        const char* expected;
    } cases[] = {
        {"100%%", {}, "100%"},        {"%@", {}, "%@"}, // no argument: the conversion stays as written
        {"%i%%", {5}, "5%"},          {"%@ and %s", {"a", "b"}, "a and b"},
        {"%@ %@", {"one"}, "one %@"}, {"%d items", {3}, "3 items"},
        {"%i", {2.7}, "2"},           {"%i", {"abc"}, "abc"},
        {"%f", {1.5}, "1.500000"},    {"%x %@", {"a"}, "%x a"},
        {"%1$@", {"a"}, "%1$@"},      {"%%@", {"a"}, "%@"},
        {"50% off", {}, "50% off"},   {"trailing %", {}, "trailing %"},
        {"%@", {"%i %@"}, "%i %@"}, // arguments are never read as formats
        {"", {"unused"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppResources::formatString(c.format, c.args), c.expected) << c.format;
}

TEST_F(AppResourcesTest, StringsTableSyntax) {
    QByteArray utf16;
    {
        const QString text = "\"k\" = \"v\";";
        utf16 = QByteArray("\xFF\xFE", 2);
        for (QChar ch : text) {
            char b[2];
            qToLittleEndian<quint16>(ch.unicode(), b);
            utf16.append(b, 2);
        }
    }
    struct Case {
        const char* name;
        QByteArray text;
        QHash<QString, QString> expected;
        QStringList logs; // parts of the expected log lines, one per line
    } cases[] = {
        {"plain", "\"a\" = \"b\";", {{"a", "b"}}, {}},
        {"comments", "/* c\n */ \"a\" /* x */ = \"b\"; // tail\n\"c\"=\"d\";", {{"a", "b"}, {"c", "d"}}, {}},
        {"escapes", R"("q" = "say \"hi\"\nnext\\ \U00e9\t";)", {{"q", "say \"hi\"\nnext\\ \u00e9\t"}}, {}},
        {"bare words", "key.one = value_2;", {{"key.one", "value_2"}}, {}},
        {"utf-8", "\"k\" = \"Grüße €\";", {{"k", QString::fromUtf8("Grüße €")}}, {}},
        {"utf-16", utf16, {{"k", "v"}}, {}},
        {"later wins", "\"a\" = \"1\";\n\"a\" = \"2\";", {{"a", "2"}}, {}},
        {"empty", "/* nothing here */\n", {}, {}},
        {"bad line",
         "\"a\" = \"b\";\n\"broken\" \"x\";\n\"c\" = \"d\";\n",
         {{"a", "b"}, {"c", "d"}},
         {"Fixture.strings:2: expected \"=\""}},
        {"no semicolon",
         "\"a\" = \"b\"\n\"c\" = \"d\";\n",
         {{"c", "d"}},
         {"Fixture.strings:1: expected \";\""}},
        {"no value",
         "\"a\" = ;\n\"c\" = \"d\";\n",
         {{"c", "d"}},
         {"Fixture.strings:1: expected a quoted value"}},
        {"no key", "= \"a\";\n\"c\" = \"d\";\n", {{"c", "d"}}, {"Fixture.strings:1: expected a quoted key"}},
        {"open string",
         "\"a\" = \"b\";\n\"c\" = \"d",
         {{"a", "b"}},
         {"Fixture.strings:2: unterminated string"}},
        {"open comment",
         "\"a\" = \"b\"; /* never closed",
         {{"a", "b"}},
         {"Fixture.strings:1: unterminated comment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        EXPECT_EQ(AppResources::parseStringsTable(c.text, "/tables/Fixture.strings"), c.expected);
        ASSERT_EQ(logs.lines.size(), c.logs.size()) << logs.lines.join('\n').toStdString();
        for (qsizetype i = 0; i < c.logs.size(); ++i) {
            EXPECT_TRUE(logs.lines[i].contains(c.logs[i])) << logs.lines[i].toStdString();
            EXPECT_TRUE(logs.lines[i].contains("/tables/Fixture.strings")); // names the file
        }
    }
}

class StringTablesTest : public AppResourcesTest {
protected:
    void SetUp() override {
        AppResourcesTest::SetUp();
        writeFile(path("en.lproj/AppStoreStrings.strings"), "\"same\" = \"same\";\n"
                                                            "\"store.only\" = \"Store\";\n");
        writeFile(path("en.lproj/OverideStrings.strings"), "\"both\" = \"Override\";\n"
                                                           "\"same\" = \"From override\";\n");
        writeFile(path("en.lproj/BaseStrings.strings"), "\"both\" = \"Base\";\n"
                                                        "\"base.only\" = \"Base only\";\n"
                                                        "\"percent\" = \"%i%% done\";\n"
                                                        "\"of\" = \"%@ of %@\";\n"
                                                        "\"bare\" = \"%@\";\n"
                                                        "\"label.key\" = \"Label text\";\n");
        writeFile(path("de.lproj/BaseStrings.strings"), "\"base.only\" = \"Nur Basis\";\n");
        res = std::make_unique<AppResources>(
            AppResources::Options{dir.path(), path("no-theme.txt"), {"de", "en"}});
    }
    std::unique_ptr<AppResources> res;
};

TEST_F(StringTablesTest, TablesInOrderThenTheDefault) {
    LogCapture logs;
    EXPECT_EQ(res->getString("both", "dflt"), "Override");
    EXPECT_EQ(res->getString("same", "dflt"), "From override"); // a text equal to its key does not answer
    EXPECT_EQ(res->getString("store.only", "dflt"), "Store");
    EXPECT_EQ(res->getString("base.only", "dflt"), "Nur Basis"); // the system language first
    EXPECT_EQ(res->getString("missing", "Default %i", 3), "Default 3");
    EXPECT_EQ(res->getString("percent", "", 5), "5% done");
    EXPECT_EQ(res->getString("of", "", QString("1"), "2"), "1 of 2");
    EXPECT_EQ(res->getString("missing", "%@: %f", QString("pi"), 3.25), "pi: 3.250000");
    EXPECT_EQ(res->getString("bare", ""), "%@"); // a table's format without its argument stays
    // Only languages that lack a table entirely are quiet: "en" has all three.
    EXPECT_TRUE(logs.lines.isEmpty()) << logs.lines.join('\n').toStdString();
}

TEST_F(StringTablesTest, LocaliseString) {
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "[]"},
        {"[abc", "[abc"},
        {"abc]", "abc]"},
        {"[abc]", "abc"},
        {"[both]", "Override"},
        {"[x]", "x"},
        {"plain", "plain"},
        {"", ""},
        {"[percent]", "%i% done"},
        {"[[both]]", "[both]"},
        {" [both]", " [both]"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(res->localiseString(text), expected) << text;
}

TEST_F(AppResourcesTest, MissingTablesGiveTheDefaultAndALogLine) {
    AppResources res(AppResources::Options{dir.path(), path("no-theme.txt"), {"de", "en"}});
    LogCapture logs;
    EXPECT_EQ(res.getString("k", "the default"), "the default");
    EXPECT_EQ(res.getString("k", "again"), "again");
    EXPECT_EQ(logs.matching("AppStoreStrings.strings").size(), 1); // each table named once
    EXPECT_EQ(logs.matching("OverideStrings.strings").size(), 1);
    EXPECT_EQ(logs.matching("BaseStrings.strings").size(), 1);
}

// --- label localisation ---

TEST_F(StringTablesTest, InitialiseLabelsWalksWidgetAndMenuTrees) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* label = new QLabel("[label.key]");
    auto* plain = new QLabel("plain text");
    auto* edit = new QLineEdit("[both]");
    auto* button = new QPushButton("[both]");
    auto* check = new QCheckBox("[store.only]");
    auto* iconOnly = new QToolButton;
    iconOnly->setText("[x]");
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    iconOnly->setIcon(icon);
    iconOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* textTool = new QToolButton;
    textTool->setText("[x]"); // no icon: the text is what shows

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* box = new QGroupBox("[both]");
    auto* boxLayout = new QVBoxLayout(box);
    auto* nested = new QLabel("[base.only]");
    boxLayout->addWidget(nested);
    pageLayout->addWidget(box);
    tabs->addTab(page, "[tab.name]");

    auto* table = new QTableWidget(1, 2);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem("[both]"));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem("kept"));
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({"[store.only]"});

    auto* menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu("[menu.file]");
    QAction* open = file->addAction("[menu.open]");
    file->addSeparator();
    QMenu* recent = file->addMenu("[menu.recent]");
    QAction* item = recent->addAction("[label.key]");

    auto* toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* toolAction = toolbar->addAction(icon, "[both]");

    for (QWidget* w : std::initializer_list<QWidget*>{label, plain, edit, button, check, iconOnly, textTool,
                                                      tabs, table, tree, menuBar, toolbar})
        layout->addWidget(w);

    res->initialiseLabels(&root);

    EXPECT_EQ(label->text(), "Label text");
    EXPECT_EQ(plain->text(), "plain text");
    EXPECT_EQ(edit->text(), "Override");
    EXPECT_EQ(button->text(), "Override");
    EXPECT_EQ(check->text(), "Store");
    EXPECT_EQ(iconOnly->text(), "[x]");
    EXPECT_EQ(textTool->text(), "x");
    EXPECT_EQ(tabs->tabText(0), "tab.name");
    EXPECT_EQ(box->title(), "Override");
    EXPECT_EQ(nested->text(), "Nur Basis"); // a label in a group box on a tab page
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Override");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "kept");
    EXPECT_EQ(tree->headerItem()->text(0), "Store");
    EXPECT_EQ(file->title(), "menu.file");
    EXPECT_EQ(open->text(), "menu.open");
    EXPECT_EQ(recent->title(), "menu.recent");
    EXPECT_EQ(item->text(), "Label text"); // submenus are walked too
    EXPECT_EQ(toolAction->text(), "Override");
}

TEST_F(StringTablesTest, InitialiseLabelsOnMenusAndTabWidgets) {
    QMenu menu("[menu.title]");
    QAction* a = menu.addAction("[both]");
    res->initialiseLabels(&menu);
    EXPECT_EQ(a->text(), "Override");
    EXPECT_EQ(menu.title(), "[menu.title]"); // the container itself is not a child of itself

    QTabWidget tabs;
    auto* first = new QLabel("[both]");
    tabs.addTab(first, "[store.only]");
    res->initialiseLabels(&tabs);
    EXPECT_EQ(tabs.tabText(0), "Store");

    res->initialiseLabels(nullptr); // nothing happens
    QObject notAWidget;
    res->initialiseLabels(&notAWidget);
}

// --- bundled files ---

TEST_F(AppResourcesTest, LookupByNameWithOrWithoutExtension) {
    writeFile(path("a.png"), "top");
    writeFile(path("sub/a.png"), "below");
    writeFile(path("sub/b.txt"), "b");
    writeFile(path("prefs.general.tiff"), "t");
    writeFile(path("en.lproj/BaseStrings.strings"), "");
    AppResources res(AppResources::Options{dir.path(), path("no-theme.txt"), {"en"}});
    EXPECT_EQ(res.filePath("a.png"), path("a.png")); // a file nearer the top wins
    EXPECT_EQ(res.filePath("a"), path("a.png"));
    EXPECT_EQ(res.filePath("b"), path("sub/b.txt"));
    EXPECT_EQ(res.filePath("prefs.general"), path("prefs.general.tiff"));
    EXPECT_EQ(res.filePath("sub/a.png"), path("sub/a.png"));
    EXPECT_EQ(res.fileData("sub/a.png"), "below");

    LogCapture logs;
    EXPECT_TRUE(res.filePath("BaseStrings").isEmpty()); // tables are not files of the bundle
    EXPECT_TRUE(res.filePath("missing").isEmpty());
    EXPECT_TRUE(res.image("missing-too").isNull());
    EXPECT_TRUE(res.fileData("gone").isEmpty());
    EXPECT_TRUE(res.image("a").isNull()); // "top" is no picture
    EXPECT_EQ(logs.matching("\"missing\"").size(), 1);
    EXPECT_EQ(logs.matching("\"missing-too\"").size(), 1);
    EXPECT_EQ(logs.matching("\"gone\"").size(), 1);
    EXPECT_EQ(logs.matching(path("a.png")).size(), 1);
}

// --- the application's own resources ---

TEST_F(AppResourcesTest, BundledThemeAndTables) {
    LogCapture logs;
    AppResources res; // the packed resources, as current() makes them
    EXPECT_TRUE(logs.matching("ERROR").isEmpty()) << logs.lines.join('\n').toStdString();
    for (const char* name : {"browser.gradient.top", "browser.gradient.bottom", "browser.border"})
        EXPECT_TRUE(res.getColour(name).isValid()) << name;

    AppResources english(AppResources::Options{{}, {}, {"en"}});
    EXPECT_EQ(english.getString("appname", "Tavlo"), "Tavlo Pro");
    EXPECT_TRUE(english.getString("app.copyright", "").contains("Tavlo Pro"));
    EXPECT_EQ(english.getString("prefs.title", "Preferences"), "Preferences");
    EXPECT_EQ(english.getString("prefs.general", "General"), "General");
    EXPECT_EQ(english.getString("prefs.advanced", "Advanced"), "Advanced");
    // A label for each user setting, keyed "prefs." and the setting's key.
    for (const char* setting :
         {"no_dual_layer", "dvd_type", "prompt_create_iso", "background_previews", "auto_start_dvd"}) {
        const QString key = QString("prefs.") + setting;
        EXPECT_NE(english.getString(key, key), key) << setting;
    }
    EXPECT_TRUE(logs.matching("String table").isEmpty()) << logs.lines.join('\n').toStdString();

    for (const char* table : {"AppStoreStrings", "OverideStrings"}) {
        const QString p = QString(":/en.lproj/") + table + ".strings";
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << table;
        EXPECT_TRUE(AppResources::parseStringsTable(f.readAll(), p).isEmpty()) << table;
    }
    LogCapture parse;
    QFile base(":/en.lproj/BaseStrings.strings");
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    EXPECT_GT(AppResources::parseStringsTable(base.readAll(), base.fileName()).size(), 10);
    EXPECT_TRUE(parse.lines.isEmpty()) << parse.lines.join('\n').toStdString();
}

TEST_F(AppResourcesTest, AboutPageAsksOnlyForWhatExists) {
    AppResources res(AppResources::Options{{}, {}, {"en"}});
    const QString page = QString::fromUtf8(res.fileData("about.html"));
    ASSERT_FALSE(page.isEmpty());
    QStringList keys, images;
    static const QRegularExpression placeholder(R"(\{\{(getString|getImage):([^}]+)\}\})");
    for (auto it = placeholder.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == "getString" ? keys : images) << m.captured(2);
    }
    for (const char* key : {"appname", "version.full", "version.build", "app.copyright"})
        EXPECT_TRUE(keys.contains(key)) << key;
    ASSERT_FALSE(images.isEmpty());
    // Every other key has a text in the tables; the version keys come from the build.
    for (const QString& key : keys) {
        if (key.startsWith("version.")) continue;
        EXPECT_NE(res.getString(key, key), key) << key.toStdString();
    }
    for (const QString& name : images)
        EXPECT_FALSE(res.image(name).isNull()) << name.toStdString();
    EXPECT_TRUE(page.contains("href=\"dorvik:closeView\""));
    EXPECT_TRUE(page.contains("href=\"dorvik:link:https://"));
}

QRect opaqueBounds(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() > 0) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(AppResourcesTest, EveryPictureLoadsAtTheSizeItsViewAssumes) {
    AppResources res(AppResources::Options{{}, {}, {"en"}});
    LogCapture logs;
    const struct {
        const char* name;
        int width, height;
    } fixed[] = {
        {"remove-movie.png", 20, 20},
        {"insert-image.png", 80, 45},
        {"controlbar_thumb_overlay.png", 34, 35},
        {"soundtrack_play.png", 30, 30},
        {"soundtrack_stop.png", 30, 30},
    };
    for (const auto& f : fixed)
        EXPECT_EQ(res.image(f.name).size(), QSize(f.width, f.height)) << f.name;

    const char* present[] = {"controlbar_background.png",
                             "theme_icon.png",
                             "burner",
                             "capacity_background.png",
                             "capacity_icon_warning_duallayer.png",
                             "capacity_icon_warning_chokkas.png",
                             "prefs.general.tiff",
                             "prefs.advanced.tiff",
                             "toolbar_burn.png",
                             "toolbar_preview.png",
                             "tavlo-icon.png",
                             "about-logo.png"};
    for (const char* name : present)
        EXPECT_FALSE(res.image(name).isNull()) << name;

    // The option bar's button frame leaves the 30 x 31 picture at (2, 2) fully visible.
    const QImage overlay = res.image("controlbar_thumb_overlay.png");
    for (int y = 2; y < 33; ++y)
        for (int x = 2; x < 32; ++x)
            ASSERT_EQ(overlay.pixelColor(x, y).alpha(), 0) << x << "," << y;
    EXPECT_GT(overlay.pixelColor(0, 17).alpha(), 0);

    // Volume slider: background and mask one size, wide enough for the knob centre's run from
    // 21 to 133; the knob is 16 wide and fits the track at y 1; the mask covers its whole run.
    const QImage back = res.image("soundtrack_volume_background.png");
    const QImage mask = res.image("soundtrack_volume_track_mask.png");
    const QImage knob = res.image("soundtrack_volume_knob.png");
    EXPECT_EQ(back.size(), mask.size());
    EXPECT_GE(back.width(), 154);
    EXPECT_EQ(knob.width(), 16);
    EXPECT_LE(knob.height() + 1, back.height());
    for (double volume : {0.0, 0.5, 1.0}) {
        const int kx = int(21 + 112 * volume) - knob.width() / 2;
        EXPECT_GT(mask.pixelColor(kx + knob.width() / 2, 1 + knob.height() / 2).alpha(), 0) << volume;
        EXPECT_GE(kx, 0);
        EXPECT_LE(kx + knob.width(), mask.width());
    }

    // Cover composition: empty cover, mask and border one size.
    const QSize cover = res.image("soundtrack_cover_empty.png").size();
    EXPECT_FALSE(cover.isEmpty());
    EXPECT_EQ(res.image("soundtrack_cover_mask.png").size(), cover);
    EXPECT_EQ(res.image("soundtrack_cover_border.png").size(), cover);

    // Capacity gauge: the filled pieces stand 3 above and 3 below the empty bar.
    const int bar = res.image("capacity_background.png").height();
    for (const char* state : {"singlelayer", "duallayer", "chokkas"}) {
        EXPECT_FALSE(res.image(QString("capacity_icon_%1.png").arg(state)).isNull()) << state;
        for (const char* piece : {"leftcap", "middle", "middleshadow", "rightcap"}) {
            const QImage img = res.image(QString("capacity_%1_%2.png").arg(state, piece));
            EXPECT_EQ(img.height(), bar + 6) << state << " " << piece;
            EXPECT_GT(img.width(), 0) << state << " " << piece;
        }
    }

    // The instructions picture is laid over the whole page: 16:9 and mostly clear.
    const QImage instructions = res.image("overlay-instructions.png");
    EXPECT_EQ(instructions.width() * 9, instructions.height() * 16);
    qsizetype clear = 0;
    for (int y = 0; y < instructions.height(); ++y)
        for (int x = 0; x < instructions.width(); ++x)
            clear += instructions.pixelColor(x, y).alpha() == 0;
    EXPECT_GT(clear * 2, qsizetype(instructions.width()) * instructions.height());

    // The remove button's picture fills its 20 x 20 frame without being cut.
    EXPECT_TRUE(QRect(0, 0, 20, 20).contains(opaqueBounds(res.image("remove-movie"))));

    EXPECT_TRUE(logs.lines.isEmpty()) << logs.lines.join('\n').toStdString();
}

TEST_F(AppResourcesTest, RemoveSoundIsAShortWave) {
    AppResources res(AppResources::Options{{}, {}, {"en"}});
    const QByteArray wav = res.fileData("remove.aif");
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    auto littleEndian = [&wav](int offset, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint32(uchar(wav.at(offset + i))) << (8 * i);
        return v;
    };
    EXPECT_EQ(littleEndian(20, 2), 1u); // PCM
    const quint32 byteRate = littleEndian(28, 4);
    const quint32 dataSize = littleEndian(40, 4);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(qsizetype(dataSize) + 44, wav.size());
    const double seconds = double(dataSize) / byteRate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);

    // The sound effect player takes it under its kept name.
    QSoundEffect effect;
    QEventLoop loop;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() != QSoundEffect::Loading) loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // bounded wait
    effect.setSource(QUrl("qrc:/remove.aif"));
    if (effect.status() == QSoundEffect::Loading) loop.exec();
    EXPECT_EQ(effect.status(), QSoundEffect::Ready);
}

} // namespace
