// The preview player as a person sees it, under Xvfb: run by tools/preview-demo/make-screenshots.sh,
// skipped in ordinary test runs. A three-title project of lavfi movies, its real preview menu
// movie and title previews, the player in a window, the selection moved to title 2 by the Right
// key, and two screenshots a second apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QScreen>

#include <memory>

#include "DVDProject.h"
#include "MediaTools.h"
#include "MenuTemplateMulti.h"
#include "MoviePreviewTitle.h"
#include "PreviewProjectSource.h"
#include "PreviewView.h"
#include "PreviewWindow.h"
#include "PreviewWindowController.h"
#include "RemoteView.h"
#include "RemoteWindow.h"
#include "Settings.h"
#include "TestApplication.h"

namespace {

constexpr char kShotsVariable[] = "TAVLO_PREVIEW_SHOTS";
constexpr char kThemeVariable[] = "TAVLO_PREVIEW_THEME";

// The document's side: a project of three movies with titles shown, in the bundle's template.
class DemoDocument : public PreviewProjectSource {
public:
    DemoDocument(const QStringList& files, const QString& theme)
        : menu(std::make_unique<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile, theme)) {
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        proj.setTheme(theme);
        proj.setBShowMovieTitles(true);
        const QStringList titles = {"Beach Day", "Mandelbrot", "Game of Life"};
        for (int i = 0; i < files.size(); ++i) {
            auto movie = std::make_shared<DVDMovie>();
            movie->setMovie(files[i]);
            movie->setTitle(titles.value(i));
            proj.movies().push_back(movie);
        }
    }
    const DVDProject& project() const override { return proj; }
    MenuTemplateMulti* mtemplate() const override { return menu.get(); }
    QString getTitle() const override { return "Summer Holidays"; }

private:
    DVDProject proj;
    std::unique_ptr<MenuTemplateMulti> menu;
};

// Three moving pictures of different shapes, as H.264 files the player opens directly.
QStringList makeMovies() {
    const QString folder = test::newFolder("preview-demo");
    const QStringList sources = {"testsrc2=size=640x360:rate=25:duration=8",
                                 "mandelbrot=size=640x480:rate=25,trim=duration=8",
                                 "life=size=640x360:rate=25:mold=10:ratio=0.3:death_color=#203060:"
                                 "life_color=#60ff90,trim=duration=8"};
    QStringList files;
    for (int i = 0; i < sources.size(); ++i)
        files << test::makeMedia(folder, QString("movie-%1.mp4").arg(i + 1),
                                 {"-f", "lavfi", "-i", sources[i], "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    return files;
}

QImage screenShot(const QString& path) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(path);
    return shot;
}

void runFor(int ms) {
    test::processEventsUntil([] { return false; }, ms);
}

TEST(PreviewScreenshots, ThreeTitleMenuWithTheSecondSelected) {
    const QString out = qEnvironmentVariable(kShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "run under Xvfb by tools/preview-demo/make-screenshots.sh";
    const QString theme = qEnvironmentVariable(kThemeVariable, MenuTemplate::kStandardTemplate);
    (void)test::application();
    QDir().mkpath(out);

    DemoDocument document(makeMovies(), theme);
    PreviewView::Previews previews;
    for (const auto& movie : document.project().movies()) {
        auto preview = std::make_unique<MoviePreviewTitle>();
        preview->setMovieFile(*movie->movie());
        previews.push_back(std::move(preview));
    }
    Settings settings(test::newFolder("demo-settings") + "/settings.ini");
    PreviewView view(nullptr, nullptr, &settings);
    view.setWindowTitle("Preview");
    view.move(40, 40);
    view.show();
    view.startMovie(&document, previews);
    ASSERT_TRUE(test::processEventsUntil([&] { return view.getStage() == PreviewView::StageMenu; }, 180000))
        << "stage " << view.getStage();
    runFor(1500);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &right);
    EXPECT_EQ(view.getSelectedIndex(), 1);
    runFor(500);
    const QImage first = screenShot(out + "/preview-" + theme + "-1.png");
    runFor(1000);
    const QImage second = screenShot(out + "/preview-" + theme + "-2.png");

    // The thumbnails move: the two shots differ inside every hole.
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    for (int i = 0; i < 3; ++i) {
        const Rect t = moveRect(view.getThumbRects()[size_t(i)], view.getBaseRect(), view.getMenuRect());
        const Rect f = flipRect(t, view.height());
        const QRect hole = QRect(int(f.x), int(f.y), int(f.width), int(f.height)).translated(origin);
        int differing = 0;
        for (int y = hole.top(); y < hole.bottom(); y += 4)
            for (int x = hole.left(); x < hole.right(); x += 4)
                if (first.pixel(x, y) != second.pixel(x, y)) ++differing;
        EXPECT_GT(differing, 10) << "title " << i + 1;
    }
    view.onButton(PreviewView::RemoteQuit);
}

// Runs xdotool against the virtual screen; answers whether it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start("xdotool", arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Both windows over a document window, a click on the remote's Right button, then the Right key
// from the keyboard: the click moves the highlight, and so does the key, since the keyboard stays
// with the player.
TEST(PreviewScreenshots, RemoteClickThenArrowKeyOverTheDocument) {
    const QString out = qEnvironmentVariable(kShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "run under Xvfb by tools/preview-demo/make-screenshots.sh";
    const QString theme = qEnvironmentVariable(kThemeVariable, MenuTemplate::kStandardTemplate);
    (void)test::application();
    QDir().mkpath(out);

    QLabel document("Summer Holidays (document window)");
    document.setAlignment(Qt::AlignCenter);
    document.setStyleSheet("background: #d8dce4; font-size: 28px;");
    document.setGeometry(100, 100, 1200, 800);
    document.show();
    runFor(500);
    screenShot(out + "/windows-" + theme + "-document.png");

    DemoDocument maker(makeMovies(), theme);
    PreviewWindowController controller;
    controller.setMaker(&maker);
    for (int i = 0; i < maker.project().movieCount(); ++i)
        ASSERT_TRUE(controller.addMovie(*maker.project().movies()[i]->movie(), i));
    controller.showPreview(&document);
    PreviewView& view = *controller.previewView();
    ASSERT_TRUE(test::processEventsUntil([&] { return view.getStage() == PreviewView::StageMenu; }, 180000))
        << "stage " << view.getStage();
    runFor(1000);
    EXPECT_EQ(controller.window()->pos(), QPoint(216, 196));
    EXPECT_EQ(controller.remotewindow()->pos(), QPoint(1204, 300));

    QPushButton* right = controller.remotewindow()->remoteView()->button(remote::Action::Right);
    const QPoint click = right->mapToGlobal(right->rect().center());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"}));
    ASSERT_TRUE(test::processEventsUntil([&] { return view.getSelectedIndex() == 1; }, 5000));
    runFor(300);
    ASSERT_TRUE(xdotool({"key", "Right"}));
    EXPECT_TRUE(test::processEventsUntil([&] { return view.getSelectedIndex() == 2; }, 5000))
        << "the key did not reach the player";
    runFor(500);
    screenShot(out + "/windows-" + theme + "-title-3.png");
    controller.onQuit();
}

} // namespace
