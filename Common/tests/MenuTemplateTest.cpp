#include "MenuTemplate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cmath>

#include "GuiTestApp.h"
#include "TemplateFiles.h"

namespace {

TEST(MenuTemplateValues, SizesAndRectanglesFollowScanfRules) {
    struct Case {
        QVariant value;
        Rect expected;
    };
    const Case rects[] = {
        {"RECT(10,20,300,200)", {10, 20, 300, 200}},
        {"RECT(10, 20, 300, 200)", {10, 20, 300, 200}}, // blanks before a number are skipped
        {"RECT(10 ,20,300,200)", {10, 0, 0, 0}},        // a blank before a comma is not
        {"RECT(-5,+6,7,8)", {-5, 6, 7, 8}},
        {"RECT(1,2)", {1, 2, 0, 0}},
        {"RECT(1,2,3,4,5)", {1, 2, 3, 4}},
        {"RECT(1.5,2,3,4)", {1, 0, 0, 0}},
        {"RECT(99999999999,1,1,1)", {2147483647.0, 1, 1, 1}},
        {"rect(1,2,3,4)", {}},
        {"SIZE(1,2)", {}},
        {"", {}},
        {QVariant(12), {}},
        {QVariant(), {}},
    };
    for (const auto& c : rects)
        EXPECT_EQ(MenuTemplate::rectFromValue(c.value), c.expected) << c.value.toString().toStdString();

    EXPECT_EQ(MenuTemplate::sizeFromValue("SIZE(1280,720)"), (Size{1280, 720}));
    EXPECT_EQ(MenuTemplate::sizeFromValue("SIZE( 1280,\t720)"), (Size{1280, 720}));
    EXPECT_EQ(MenuTemplate::sizeFromValue("SIZE(1280 ,720)"), (Size{1280, 0}));
    EXPECT_EQ(MenuTemplate::sizeFromValue("SIZE(x,720)"), (Size{0, 0}));
    EXPECT_EQ(MenuTemplate::sizeFromValue(QVariant()), (Size{0, 0}));
}

TEST(MenuTemplateValues, ColoursNumbersAndStrings) {
    struct Colour {
        QVariant value;
        int r, g, b;
    };
    const Colour colours[] = {
        {"COLOUR(255,0,0)", 255, 0, 0},
        {"COLOUR(255,0)", 255, 0, 0},
        {"COLOUR(red)", 0, 0, 0},
        {"COLOUR(10, 20, 30)", 10, 20, 30},
        {"COLOUR(300,-4,128)", 255, 0, 128},
        {QVariant(), 255, 255, 255},
        {QVariant(3), 255, 255, 255},
        {"RECT(1,2,3)", 0, 0, 0},
    };
    for (const auto& c : colours) {
        const QColor colour = MenuTemplate::colourFromValue(c.value);
        EXPECT_EQ(colour, QColor(c.r, c.g, c.b)) << c.value.toString().toStdString();
        EXPECT_EQ(colour.alphaF(), 1.0);
    }
    EXPECT_NEAR(MenuTemplate::colourFromValue("COLOUR(128,64,32)").redF(), 128 / 255.0, 1e-4);

    struct Number {
        QVariant value;
        double expected;
    };
    const Number numbers[] = {
        {"12.5", 12.5},       {"  3", 3},
        {"word", 0},          {"", 0},
        {QVariant(7), 7.0},   {QVariant(qlonglong(-2)), -2},
        {QVariant(true), 1},  {"4.5px", 4.5},
        {QVariant(), 0},      {QVariant(0.1), double(0.1f)}, // numbers pass through single precision
        {QVariantList{1}, 0},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(MenuTemplate::floatFromValue(c.value), c.expected) << c.value.toString().toStdString();

    EXPECT_EQ(MenuTemplate::stringFromValue("image"), "image");
    EXPECT_TRUE(MenuTemplate::stringFromValue(QVariant()).isNull());
    EXPECT_EQ(MenuTemplate::stringFromValue(QVariant(qlonglong(7))), "7");
    EXPECT_EQ(MenuTemplate::stringFromValue(QVariant(12.5)), "12.5");
}

TEST(MenuTemplateValues, FontsAreInstalledFamiliesSizedInPixels) {
    ensureGuiApplication();
    struct Case {
        const char* value;
        const char* family; // null: no font
        int pixels;
    };
    const Case cases[] = {
        {"FONT(24,DejaVu Sans)", "DejaVu Sans", 24},
        {"FONT(18,Liberation Serif)", "Liberation Serif", 18},
        {"FONT(18.5,DejaVu Serif)", "DejaVu Serif", 19}, // Qt sizes in whole pixels
        {"FONT( 30,DejaVu Sans)", "DejaVu Sans", 30},
        {"FONT(24,DejaVu Sans,Bold)", "DejaVu Sans", 24}, // the name ends at a comma
        {"FONT(24, DejaVu Sans)", nullptr, 0},            // the name would begin with a blank
        {"FONT(24,dejavu sans)", nullptr, 0},             // exactly the family's name
        {"FONT(24,No Such Family)", nullptr, 0},
        {"FONT(24)", nullptr, 0},
        {"FONT(24,)", nullptr, 0},
        {"FONT(0,DejaVu Sans)", nullptr, 0},
        {"FONT(-3,DejaVu Sans)", nullptr, 0},
        {"FONT(nan,DejaVu Sans)", nullptr, 0},
        {"FONT(x,DejaVu Sans)", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto font = MenuTemplate::fontFromValue(c.value);
        if (!c.family) {
            EXPECT_FALSE(font) << c.value;
            continue;
        }
        ASSERT_TRUE(font) << c.value;
        EXPECT_EQ(font->family(), c.family);
        EXPECT_EQ(font->pixelSize(), c.pixels) << c.value;
    }
    // A name past 255 bytes is cut there and names no family; a family after the cut is not read.
    EXPECT_FALSE(MenuTemplate::fontFromValue("FONT(24," + QString(300, 'A') + ")"));
    EXPECT_FALSE(MenuTemplate::fontFromValue("FONT(24," + QString(255, 'A') + "DejaVu Sans)"));
    EXPECT_FALSE(MenuTemplate::fontFromValue(QVariant(24)));
}

QVariantMap lookupVariant() {
    return {{"base-size", "SIZE(1280,720)"},
            {"text", QVariantMap{{"rect", "RECT(1,2,3,4)"}, {"inner", QVariantMap{{"deep", "yes"}}}}},
            {"icons", QVariantList{QVariantMap{{"position", "RECT(5,6,7,8)"}, {"image", "a"}},
                                   QVariantMap{{"position", "RECT(9,10,11,12)"}, {"image", "b"}}}},
            {"frame", QVariantMap{{"padding", 12}}},
            {"dict-icons", QVariantMap{{"position", "RECT(1,1,1,1)"}}},
            {"text-string", "plain"}};
}

TEST(MenuTemplateLookups, KeyPathsDescendDictionariesAndIndexArrays) {
    const QVariant variant = lookupVariant();
    struct Case {
        const char* path;
        int index;
        QVariant expected; // invalid: no value
    };
    const Case cases[] = {
        {"text.rect", -1, "RECT(1,2,3,4)"},
        {"text.inner.deep", -1, "yes"},
        {"icons[].position", 1, "RECT(9,10,11,12)"},
        {"icons[].image", 0, "a"},
        {"icons[].image", 2, QVariant()},  // past the end
        {"icons[].image", -1, QVariant()}, // the one-argument form
        {"dict-icons[].position", 0, QVariant()},
        {"text-string.rect", -1, QVariant()}, // not a dictionary on the way
        {"text.missing", -1, QVariant()},
        {"frame.padding", -1, 12},
        {"", -1, QVariant()},
        {".", -1, QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant value = MenuTemplate::getValue(c.path, variant, c.index);
        EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.path;
        if (c.expected.isValid()) {
            EXPECT_EQ(value.toString(), c.expected.toString()) << c.path;
        }
    }
    EXPECT_FALSE(MenuTemplate::getValue("text", QVariant("not a dictionary"), -1).isValid());

    QTemporaryDir dir;
    MenuTemplate menu(writeTemplateFile(dir, {{"standard", makeTemplate("Standard", variant.toMap())}}));
    menu.setRatio(3);
    EXPECT_EQ(menu.getArrayCount("icons"), 2);
    EXPECT_EQ(menu.getArrayCount("dict-icons"), 0);
    EXPECT_EQ(menu.getArrayCount("absent"), 0);
    EXPECT_EQ(menu.getRect("icons[].position", 0), (Rect{5, 6, 7, 8}));
    EXPECT_EQ(menu.getString("icons[].image", 1), "b");
    EXPECT_EQ(menu.getFloat("frame.padding"), 12);
    EXPECT_EQ(menu.getTextRect(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(menu.getTitleColour(), QColor(Qt::white));
    EXPECT_FALSE(menu.getTitleFont());
    EXPECT_TRUE(menu.getBackgroundType().isNull());
    EXPECT_TRUE(menu.getBackgroundImage().isNull());
}

TEST(MenuTemplateLoading, ThemeListChoiceAndRatio) {
    QTemporaryDir dir;
    const QVariantMap wide{{"base-size", "SIZE(1280,720)"}, {"background-type", "wide"}};
    const QVariantMap narrow{{"base-size", "SIZE(960,720)"}, {"background-type", "narrow"}};
    QVariantMap five = makeTemplate("Five", wide, narrow), two = makeTemplate("Two", wide, narrow);
    five["index"] = 5;
    two["index"] = 2;
    QVariantMap noLarge = makeTemplate("No Large", wide);
    noLarge.remove("icon-large");
    noLarge["index"] = 3;
    const QVariantMap templates{
        {"five", five}, {"none", makeTemplate("None", wide, narrow)}, {"two", two}, {"no-large", noLarge}};
    const QString path = writeTemplateFile(dir, templates);

    MenuTemplate menu(path, "five");
    const QVariantList themes = menu.getAllThemes();
    ASSERT_EQ(themes.size(), 4);
    // An entry stops at the first missing required key, so "no-large" holds only its name, its
    // index reads 0 and it sorts first; then 2, 5 and the one without an index (1000).
    EXPECT_EQ(themes[0].toMap(), (QVariantMap{{"name", "No Large"}}));
    EXPECT_EQ(themes[1].toMap().value("identifier"), "two");
    EXPECT_EQ(themes[2].toMap().value("identifier"), "five");
    EXPECT_EQ(themes[3].toMap().value("identifier"), "none");
    EXPECT_EQ(themes[3].toMap().value("index").toInt(), 1000);
    EXPECT_EQ(themes[2].toMap(), (QVariantMap{{"name", "Five"},
                                              {"icon-large", "Five-large"},
                                              {"icon-small", "Five-small"},
                                              {"index", 5},
                                              {"identifier", "five"}}));

    // Before setRatio every lookup gives its default.
    EXPECT_EQ(menu.getBaseSize(), (Size{0, 0}));
    EXPECT_TRUE(menu.getBackgroundType().isNull());
    EXPECT_EQ(menu.getBackgroundColour(), QColor(Qt::white));
    EXPECT_FALSE(menu.getShowMovieTitles());

    menu.setRatio(0);
    EXPECT_EQ(menu.getBaseSize(), (Size{960, 720}));
    EXPECT_EQ(menu.getBackgroundType(), "narrow");
    menu.setRatio(3);
    EXPECT_EQ(menu.getBaseSize(), (Size{1280, 720}));
    EXPECT_EQ(menu.getBackgroundType(), "wide");
    menu.setRatio(-1);
    EXPECT_EQ(menu.getBackgroundType(), "wide");

    menu.setRatio(0);
    EXPECT_TRUE(menu.themeSelected("two"));
    EXPECT_EQ(menu.getThemeIdentifier(), "two");
    EXPECT_EQ(menu.getBackgroundType(), "narrow"); // the ratio stays
    EXPECT_FALSE(menu.themeSelected("absent"));
    EXPECT_EQ(menu.getThemeIdentifier(), "two");

    // No name asks for "standard"; a file without it, or an unknown name, takes the first listed
    // theme that has an identifier.
    EXPECT_EQ(MenuTemplate(path).getThemeIdentifier(), "two");
    EXPECT_EQ(MenuTemplate(path, "unknown").getThemeIdentifier(), "two");
    QVariantMap withStandard = templates;
    withStandard["standard"] = makeTemplate("Standard", wide);
    EXPECT_EQ(MenuTemplate(writeTemplateFile(dir, withStandard, "s.plist")).getThemeIdentifier(), "standard");
    // A file whose every entry is incomplete still chooses a template.
    QVariantMap nameless = makeTemplate("x", wide);
    nameless.remove("name");
    EXPECT_EQ(MenuTemplate(writeTemplateFile(dir, {{"only", nameless}}, "n.plist")).getThemeIdentifier(),
              "only");
}

TEST(MenuTemplateLoading, BadFilesAreErrorsNamingTheFile) {
    QTemporaryDir dir;
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    QByteArray deep = header;
    for (int i = 0; i < 200; ++i)
        deep += "<dict><key>k</key>";
    deep += "<string>x</string>";
    for (int i = 0; i < 200; ++i)
        deep += "</dict>";
    deep += "</plist>";

    const QByteArray good = [&] {
        QFile file(writeTemplateFile(dir, {{"standard", makeTemplate("Standard", {})}}, "good.plist"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty.plist", ""},
        {"garbage.plist", "this is not a property list at all"},
        {"truncated.plist", good.left(good.size() / 2)},
        {"binary-truncated.plist", QByteArray("bplist00\xd1\x01\x02", 11)},
        {"array.plist", header + "<array><string>x</string></array></plist>"},
        {"no-templates.plist", header + "<dict><key>other</key><dict/></dict></plist>"},
        {"templates-array.plist", header + "<dict><key>templates</key><array/></dict></plist>"},
        {"empty-templates.plist", header + "<dict><key>templates</key><dict/></dict></plist>"},
        {"deep.plist", deep},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(dir, c.name, c.bytes);
        try {
            MenuTemplate menu(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const MenuTemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MenuTemplate(dir.filePath("missing.plist")), MenuTemplateError);
    EXPECT_NO_THROW(MenuTemplate(dir.filePath("good.plist")));
}

// ---- The bundled themes ----

QVariantMap bundledTemplates() {
    QFile file(MenuTemplate::kDefaultTemplateFile);
    MenuTemplate menu(MenuTemplate::kDefaultTemplateFile); // makes the resources available
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    QVariantMap templates;
    if (!root) return templates;
    plist_t node = plist_dict_get_item(root, "templates");
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!key) break;
        templates.insert(key, true);
        free(key);
    }
    free(it);
    plist_free(root);
    return templates;
}

TEST(BundledThemes, FourOrMoreCompleteThemesWithResolvingArtAndFonts) {
    ensureGuiApplication();
    MenuTemplate menu(MenuTemplate::kDefaultTemplateFile);
    EXPECT_EQ(menu.getThemeIdentifier(), "standard");
    const QVariantList themes = menu.getAllThemes();
    EXPECT_GE(themes.size(), 4);
    EXPECT_EQ(themes.size(), bundledTemplates().size());

    const char* variantKeys[] = {
        MenuTemplate::kBaseSize,
        MenuTemplate::kUsable,
        MenuTemplate::kBackgroundType,
        MenuTemplate::kBackgroundImage,
        MenuTemplate::kBackgroundColour,
        MenuTemplate::kBackgroundColour2,
        MenuTemplate::kTextRect,
        MenuTemplate::kTextFont,
        MenuTemplate::kTextColour,
        MenuTemplate::kMovieTextHeight,
        MenuTemplate::kMovieTextFont,
        MenuTemplate::kMovieTextColour,
        MenuTemplate::kIcons,
        MenuTemplate::kFrameType,
        MenuTemplate::kFramePadding,
        MenuTemplate::kFrameWidth1,
        MenuTemplate::kFrameWidth2,
        MenuTemplate::kFrameColour1,
        MenuTemplate::kFrameColour2,
        MenuTemplate::kFrameColour,
        MenuTemplate::kFrameBorderColour,
        MenuTemplate::kFrameFillColour,
        MenuTemplate::kFrameSelectColour,
    };
    QSet<QString> backgroundTypes, frameTypes;
    for (const QVariant& entry : themes) {
        const QVariantMap theme = entry.toMap();
        const QString id = theme.value("identifier").toString();
        SCOPED_TRACE(id.toStdString());
        ASSERT_FALSE(id.isEmpty());
        EXPECT_FALSE(theme.value("name").toString().isEmpty());
        EXPECT_FALSE(MenuTemplate::imageNamed(theme.value("icon-large").toString()).isNull());
        EXPECT_FALSE(MenuTemplate::imageNamed(theme.value("icon-small").toString()).isNull());
        ASSERT_TRUE(menu.themeSelected(id));
        for (int ratio : {0, 3}) {
            SCOPED_TRACE(ratio);
            menu.setRatio(ratio);
            for (const char* key : variantKeys)
                EXPECT_TRUE(menu.getValue(key).isValid()) << key;
            EXPECT_GT(menu.getBaseSize().width, 0);
            EXPECT_FALSE(isEmptyRect(menu.getRect(MenuTemplate::kUsable)));
            EXPECT_FALSE(isEmptyRect(menu.getTextRect()));
            EXPECT_GT(menu.getMovieTitleHeight(), 0);
            EXPECT_TRUE(menu.getTitleFont());
            EXPECT_TRUE(menu.getMovieTitleFont());
            EXPECT_FALSE(menu.getBackgroundImage().isNull());
            ASSERT_GT(menu.getArrayCount(MenuTemplate::kIcons), 0);
            for (int i = 0; i < menu.getArrayCount(MenuTemplate::kIcons); ++i) {
                EXPECT_FALSE(MenuTemplate::imageNamed(menu.getString(MenuTemplate::kIconImage, i)).isNull());
                EXPECT_FALSE(isEmptyRect(menu.getRect(MenuTemplate::kIconPosition, i)));
            }
            backgroundTypes << menu.getBackgroundType();
            frameTypes << menu.getString(MenuTemplate::kFrameType);
        }
    }
    EXPECT_TRUE(backgroundTypes.contains("image"));
    EXPECT_TRUE(backgroundTypes.contains("radial"));
    EXPECT_TRUE(backgroundTypes.contains("plain"));
    EXPECT_TRUE(frameTypes.contains("double"));
    EXPECT_TRUE(frameTypes.contains("padded"));
    EXPECT_TRUE(frameTypes.contains("rounded"));
}

TEST(BundledThemes, BinaryFormOfTheFileReadsTheSame) {
    QFile file(MenuTemplate::kDefaultTemplateFile);
    MenuTemplate xmlMenu(MenuTemplate::kDefaultTemplateFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(xml.constData(), uint32_t(xml.size()), &root);
    ASSERT_TRUE(root);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "binary.plist", QByteArray(binary, int(length)));
    free(binary);

    MenuTemplate binaryMenu(path);
    EXPECT_EQ(binaryMenu.getAllThemes(), xmlMenu.getAllThemes());
    binaryMenu.setRatio(3);
    xmlMenu.setRatio(3);
    EXPECT_EQ(binaryMenu.getValue("frame"), xmlMenu.getValue("frame"));
    EXPECT_EQ(binaryMenu.getBaseSize(), (Size{1280, 720}));
}

} // namespace
