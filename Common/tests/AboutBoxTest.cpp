#include "AboutBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "AppResources.h"
#include "AppVersion.h"

#include "FakeWorkspace.h"
#include "LogCapture.h"
#include "TestApplication.h"

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A bundle of its own: one string table, one picture and a page.
class Bundle {
public:
    explicit Bundle(const QByteArray& strings, const QByteArray& page = QByteArray()) {
        writeFile(folder.path() + "/en.lproj/BaseStrings.strings", strings);
        QImage logo(4, 4, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        logo.save(folder.path() + "/logo.png");
        if (!page.isEmpty()) writeFile(folder.path() + "/about.html", page);
    }
    AppResources resources() const { return AppResources(AppResources::Options{folder.path(), {}, {"en"}}); }
    QString path(const QString& name) const { return folder.path() + "/" + name; }

private:
    QTemporaryDir folder;
};

} // namespace

TEST(AboutBox, GetStringAnswersTheVersionTheNameAndEveryOtherKeyAsItself) {
    test::application();
    test::FakeWorkspace workspace;
    const struct {
        const char* table;
        const char* key;
        QString answer;
    } cases[] = {
        {"", "version.build", kVersionBuild},
        {"", "version.full", kVersionFull},
        {"\"version.full\" = \"9.9\";", "version.full", kVersionFull}, // the build decides
        {"", "app.name", "Tavlo"},
        {"", "appname", "Tavlo"},
        {"", "app.longname", "Tavlo"},
        {"\"appname\" = \"Tavlo Deluxe\";", "app.name", "Tavlo Deluxe"},
        {"\"appname\" = \"Tavlo Deluxe\";", "appname", "Tavlo Deluxe"},
        {"\"appname\" = \"Tavlo Deluxe\";", "app.longname", "Tavlo Deluxe"},
        {"\"app.name\" = \"Other\";", "app.name", "Tavlo"}, // only the "appname" entry counts
        {"", "app.copyright", AboutBox::kCopyright},
        {"\"app.copyright\" = \"(c) us\";", "app.copyright", "(c) us"},
        {"", "about.unknown", "about.unknown"},
        {"\"about.site\" = \"Our site\";", "about.site", "Our site"},
        // Bad input: a "%" in a table's text or in an unknown key shows as it is.
        {"\"about.sale\" = \"50% off, %@ and %s stay\";", "about.sale", "50% off, %@ and %s stay"},
        {"", "100% %d %@", "100% %d %@"},
    };
    for (const auto& c : cases) {
        const Bundle bundle(c.table);
        const AppResources resources = bundle.resources();
        AboutBox box(workspace, resources);
        EXPECT_EQ(box.getString(c.key), c.answer) << c.table << " / " << c.key;
    }
}

TEST(AboutBox, PlaceholdersAreFilledInOnePassAndOnlyForTheTwoQuestions) {
    test::application();
    test::FakeWorkspace workspace;
    const Bundle bundle("\"about.tricky\" = \"{{getString:appname}} <b>&</b>\";\n\"appname\" = \"Tavlo\";");
    const AppResources resources = bundle.resources();
    AboutBox box(workspace, resources);

    const QString logoSource = QUrl::fromLocalFile(bundle.path("logo.png")).toString();
    const struct {
        QString page, filled;
    } cases[] = {
        {"<p>{{getString:appname}}</p>", "<p>Tavlo</p>"},
        {"{{getImage:logo}}", "<img src='" + logoSource + "'>"},
        {"{{getImage:logo.png}}!", "<img src='" + logoSource + "'>!"},
        {"{{getImage:nothing}}", "<img src=''>"},
        // An answer is text: its markup is escaped and its braces are never read again.
        {"{{getString:about.tricky}}", "{{getString:appname}} &lt;b&gt;&amp;&lt;/b&gt;"},
        // Nothing else is a call the page can make through a placeholder.
        {"{{link:https://x.org}} {{closeView}} {{getString}} {{ getString:appname }}",
         "{{link:https://x.org}} {{closeView}} {{getString}} {{ getString:appname }}"},
        {"{{getString:a}}{{getString:b}}", "ab"},
        {"{{getString:unclosed", "{{getString:unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.fillPlaceholders(c.page), c.filled) << c.page.toStdString();
}

TEST(AboutBox, LinksOpenWebAddressesOnlyAndCloseViewClosesTheWindow) {
    test::application();
    const struct {
        const char* href;
        const char* opened; // null: nothing opened
        bool closes;
        const char* logged;
    } cases[] = {
        {"dorvik:link:https://tavlo.example.org/", "https://tavlo.example.org/", false, nullptr},
        {"dorvik:link:http://tavlo.example.org/guide?a=1&b=2#top",
         "http://tavlo.example.org/guide?a=1&b=2#top", false, nullptr},
        {"https://tavlo.example.org/plain", "https://tavlo.example.org/plain", false, nullptr},
        {"dorvik:closeView", nullptr, true, nullptr},
        // Refused: files, programs and other schemes, and calls the page has no business making.
        {"dorvik:link:file:///etc/passwd", nullptr, false, "refused to open file:///etc/passwd"},
        {"dorvik:link:/usr/bin/xterm", nullptr, false, "refused to open /usr/bin/xterm"},
        {"dorvik:link:javascript:alert(1)", nullptr, false, "refused to open javascript:alert(1)"},
        {"dorvik:link:ftp://tavlo.example.org/", nullptr, false, "refused to open ftp://"},
        {"dorvik:link:https:///nohost", nullptr, false, "refused to open https:///nohost"},
        {"dorvik:link:", nullptr, false, "refused to open"},
        {"file:///etc/passwd", nullptr, false, "refused to open file:///etc/passwd"},
        {"#top", nullptr, false, "refused to open #top"},
        {"dorvik:getString:appname", nullptr, false, "refused page call getString:appname"},
        {"dorvik:load", nullptr, false, "refused page call load"},
        {"dorvik:closeViewNow", nullptr, false, "refused page call closeViewNow"},
    };
    for (const auto& c : cases) {
        test::FakeWorkspace workspace;
        QWidget window;
        AboutBox box(workspace, &window);
        window.show();
        test::LogCapture logs;
        emit box.anchorClicked(QUrl(c.href));
        if (c.opened) {
            ASSERT_EQ(workspace.opened.size(), 1) << c.href;
            EXPECT_EQ(workspace.opened.front().toString(), c.opened) << c.href;
        } else {
            EXPECT_TRUE(workspace.opened.isEmpty()) << c.href;
        }
        EXPECT_EQ(window.isVisible(), !c.closes) << c.href;
        if (c.logged) {
            EXPECT_TRUE(logs.contains(c.logged)) << c.href << "\n" << logs.lines().join('\n').toStdString();
        }
        EXPECT_TRUE(box.source().isEmpty()) << "a link never navigates the box: " << c.href;
    }
}

// Where a piece of the page's text lies in the box's viewport.
static QPoint textPosition(AboutBox& box, const QString& text) {
    const QTextCursor found = box.document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor middle(box.document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    return box.cursorRect(middle).center();
}

TEST(AboutBox, TheBundledPageShowsFilledWithItsPictureAndClosesFromItsLink) {
    test::application();
    test::FakeWorkspace workspace;
    QWidget window;
    AboutBox box(workspace, &window);
    window.resize(AboutBox::kWidth, AboutBox::kHeight);
    window.show();

    const QString text = box.toPlainText();
    EXPECT_FALSE(text.contains("{{")) << text.toStdString();
    EXPECT_TRUE(text.contains(box.getString("appname")));
    EXPECT_TRUE(text.contains(QString(kVersionFull) + " ("));
    EXPECT_TRUE(text.contains(AppResources::current().getString("app.copyright", AboutBox::kCopyright)));
    EXPECT_EQ(box.documentTitle(), box.getString("appname"));
    EXPECT_EQ(box.getImage("about-logo"), "<img src='qrc:/about-logo.png'>");
    const QVariant logo = box.loadResource(QTextDocument::ImageResource, QUrl("qrc:/about-logo.png"));
    EXPECT_FALSE(logo.value<QImage>().isNull() && logo.value<QPixmap>().isNull() &&
                 logo.toByteArray().isEmpty())
        << "the page's picture loads";

    const QImage look = window.grab().toImage();
    QDir().mkpath(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks");
    look.save(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks/about-box.png");

    // A real click on the page's website link, then on its close link.
    const auto clickAt = [&](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, box.viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(box.viewport(), &event);
        }
    };
    clickAt(textPosition(box, box.getString("about.website")));
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened.front().scheme(), "https");
    EXPECT_TRUE(window.isVisible());
    clickAt(textPosition(box, box.getString("about.close")));
    EXPECT_FALSE(window.isVisible());
}
