// The document keeps the maker, the authoring view and the preview in step, answers the maker's
// read and thumbnail results, keeps the burn and preview items and the capacity warning current,
// and shows errors through the alert service.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/FakeWorkspace.h"
#include "../../Common/tests/TestApplication.h"
#include "AppDelegate.h"
#include "BurnSetupDialog.h"
#include "CapacityView.h"
#include "CapacityWarningView.h"
#include "DVDProject.h"
#include "DiscBurn.h"
#include "Document.h"
#include "DocumentFakes.h"
#include "MenuTemplateMulti.h"
#include "NotificationNames.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "OptionPopupView.h"
#include "PreviewProjectSource.h"
#include "SoundView.h"
#include "StatusBar.h"
#include "ThemeView.h"
#include <QElapsedTimer>
#include <QLabel>

using namespace notifications;

namespace {

// Drives a Document with the notifications and calls that its canvas, browser, maker and preview
// would send, and checks its effect on fakes of them. The fixture hands the fakes over in a Parts
// bundle but keeps access to them, so a test can post as a chosen sender and compare the maker's
// list, the preview's paths and the canvas's tiles. The burn fixture further down adds an
// AppDelegate with the burn lock shared between documents, and follows a burn from the button
// through question, set-up and warnings to its end. Some results arrive through the event loop, so
// those tests wait on a condition.
class DocumentTest : public ::testing::Test {
protected:
    // Also called in the middle of tests to get a fresh document, once per table case or before a
    // load, so it has to clear what the last document left in the fixture. The alert requests are
    // not among these; a test that needs them empty clears them itself.
    void SetUp() override {
        test::application();
        // The old document goes first because it was given pointers to the canvas and option bar
        // that the next lines replace.
        document.reset();
        canvas = test::FakeCanvas{};
        sounds.clear();
        optionBar = std::make_unique<OptionBarView>();
        auto makerOwned = std::make_unique<test::FakeDocumentMaker>();
        auto previewOwned = std::make_unique<test::FakePreview>();
        maker = makerOwned.get();
        preview = previewOwned.get();
        Document::Parts parts;
        parts.maker = std::move(makerOwned);
        parts.preview = std::move(previewOwned);
        parts.canvas = &canvas;
        parts.browser = &browser;
        parts.optionBar = optionBar.get();
        parts.sounds = [this](const QString& name) {
            auto log = std::make_shared<test::FakeSound::Log>();
            log->name = name;
            sounds.push_back(log);
            return std::make_unique<test::FakeSound>(log);
        };
        parts.popupOver = [this](OptionPopupView& popup, QWidget* anchor) {
            opened.push_back({popup.childView(), popup.title(), anchor});
        };
        parts.beep = [this] { ++beeps; };
        document = std::make_unique<Document>(std::move(parts));
        opened.clear();
        beeps = 0;
    }

    static QUrl file(const QString& name) { return QUrl::fromLocalFile("/movies/" + name); }
    static QList<QUrl> files(const QStringList& names) {
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << file(name);
        return urls;
    }
    void addMovies(int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QString("m%1.mp4").arg(i);
        document->addFiles(files(names), -1);
    }
    void post(const char* name, const void* sender, const QVariantMap& info) {
        NotificationCenter::defaultCenter().post(name, sender, info);
    }
    void thumbnail(int index, const QImage& thumb = QImage(40, 30, QImage::Format_RGB32)) {
        post(kFinishedThumbnail, maker, {{kIndexKey, index}, {kThumbKey, thumb}});
    }
    // Paths are compared exactly, order included. Tiles are compared by number and then by title
    // where they have one, since a tile may still be untitled. A failing ASSERT leaves this helper
    // but not the calling test.
    void expectInStep() {
        EXPECT_EQ(maker->paths(), preview->paths);
        ASSERT_EQ(canvas.tiles.size(), size_t(maker->project().movies().size()));
        for (size_t i = 0; i < canvas.tiles.size(); ++i) {
            if (!canvas.tiles[i].title.isEmpty()) {
                EXPECT_EQ(canvas.tiles[i].title, maker->project().movies().at(qsizetype(i))->title().value());
            }
        }
    }

    test::FakeDialogService alerts;
    // The option popup's openings.
    struct Opened {
        QWidget* child;
        QString title;
        QWidget* anchor;
    };
    std::vector<Opened> opened;
    int beeps = 0;
    test::FakeCanvas canvas;
    test::FakeBrowser browser;
    std::unique_ptr<OptionBarView> optionBar;
    test::FakeDocumentMaker* maker = nullptr;
    test::FakePreview* preview = nullptr;
    std::vector<std::shared_ptr<test::FakeSound::Log>> sounds;
    // Declared last so that it is destroyed first, while the canvas, browser and option bar it
    // points to still exist.
    std::unique_ptr<Document> document;
};

// Each case fills a fresh document with `existing` movies and compares the maker's calls for one
// drop. The position goes up by one for each movie placed: three dropped at 2 land at 2, 3 and 4,
// and with five present -1 starts at 5. An audio file becomes the menu soundtrack and uses no
// position, so the two movies after song.mp3 still land at 0 and 1. With fifteen present just one
// of three more is taken, at index 15, which makes sixteen.
TEST_F(DocumentTest, AddedFilesLandAtTheirPositionsInAllThreeLists) {
    struct Case {
        const char* what;
        int existing;
        QStringList dropped;
        int index;
        QStringList expectedCalls; // the maker's calls for the drop
        bool soundtrack;
    };
    const std::vector<Case> cases{
        {"three at 2 of 5", 5, {"a.mp4", "b.mov", "c.avi"}, 2, {"add a 2", "add b 3", "add c 4"}, false},
        {"three at the end", 5, {"a.mp4", "b.mov", "c.avi"}, -1, {"add a 5", "add b 6", "add c 7"}, false},
        {"audio and two movies at 0", 0, {"song.mp3", "a.mp4", "b.mp4"}, 0, {"add a 0", "add b 1"}, true},
        {"three to fifteen", 15, {"a.mp4", "b.mp4", "c.mp4"}, -1, {"add a 15"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        addMovies(c.existing);
        // Filling the list also logs calls and marks the document edited, so both are wiped before
        // the drop that is being tested.
        maker->calls.clear();
        document->clearEdited();
        document->addFiles(files(c.dropped), c.index);
        EXPECT_EQ(maker->calls, c.expectedCalls);
        EXPECT_EQ(maker->project().menuAudio().has_value(), c.soundtrack);
        if (c.soundtrack) {
            EXPECT_EQ(maker->project().menuAudio().value(), "/movies/song.mp3");
        }
        EXPECT_TRUE(document->isEdited());
        expectInStep();
    }
}

// All posts go through one default center, so a notification's name is not enough: the document
// has to check the sender too. A right name from the wrong object must leave the maker's calls as
// they were.
TEST_F(DocumentTest, NotificationsComeOnlyFromTheirOwnSenders) {
    const QVariantMap drop{{kFilesKey, QVariant::fromValue(files({"a.mp4", "b.mp4"}))}, {kIndexKey, 0}};
    post(kFilesAdded, &browser, drop); // another sender
    EXPECT_TRUE(maker->calls.isEmpty());

    // Without "index" the drop goes to the end.
    post(kFilesAdded, &canvas, {{kFilesKey, QVariant::fromValue(files({"a.mp4"}))}});
    // The file list may come as a typed QList of QUrl or as a plain QVariantList, and both must be
    // understood. Dropped at 0, b and c go in front of the a added before, at 0 and 1.
    post(kFilesAdded, &canvas, {{kFilesKey, QVariantList{file("b.mp4"), file("c.mp4")}}, {kIndexKey, 0}});
    EXPECT_EQ(maker->calls, (QStringList{"add a 0", "add b 0", "add c 1"}));

    // A double click in the browser adds its selection at the end.
    browser.selected = files({"d.mkv"});
    post(kBrowserItemDoubleClick, &canvas, {});
    EXPECT_EQ(maker->calls.size(), 3);
    post(kBrowserItemDoubleClick, &browser, {});
    EXPECT_EQ(maker->calls.last(), "add d 3");

    // An empty drop still marks the document edited.
    document->clearEdited();
    post(kFilesAdded, &canvas, {{kFilesKey, QVariantList{}}});
    EXPECT_TRUE(document->isEdited());

    // Results from something other than the maker are not heard.
    post(kFinishedMovieRead, &canvas,
         {{kIndexKey, 0}, {kErrorKey, QVariant::fromValue(Error::withReason("X", "x"))}});
    EXPECT_EQ(maker->project().movies().size(), 4);
    document.reset(); // the tokens go with the document
    post(kFilesAdded, &canvas, drop);
    EXPECT_EQ(maker->calls.size(), 4);
}

TEST_F(DocumentTest, MovesRemovalsTitlesAndFailuresKeepTheListsInStep) {
    addMovies(5);
    document->clearEdited();
    // The target index counts positions before the moved movies are taken out: m0 and m1 go in
    // front of m4, giving m2, m3, m0, m1, m4. Counted after the removal they would land behind m4,
    // and index 1 would not be m0 further down.
    post(kFilesMoved, &canvas, {{kFilesKey, QVariantList{0, 1}}, {kIndexKey, 4}});
    EXPECT_EQ(maker->paths().first(), "/movies/m2.mp4");
    EXPECT_TRUE(document->isEdited());
    // Without an index the movie goes to the end: m3, m0, m1, m4, m2.
    post(kFilesMoved, &canvas, {{kFilesKey, QVariantList{0}}}); // to the end
    EXPECT_EQ(maker->paths().last(), "/movies/m2.mp4");
    expectInStep();

    for (int i = 0; i < 5; ++i)
        post(kFinishedMovieRead, maker, {{kIndexKey, i}});
    expectInStep();
    EXPECT_EQ(canvas.tiles[0].title, "m3");

    // A read failure takes the title first, then removes the movie everywhere.
    post(kFinishedMovieRead, maker,
         {{kIndexKey, 1}, {kErrorKey, QVariant::fromValue(Error::withReason("EMPTY", "x"))}});
    // Index 1 is m0 here and becomes m1 once m0 is removed, so the name in the alert shows which
    // step came first.
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_EQ(alerts.requests[0].informativeText, "Cannot read movie 'm0'");
    expectInStep();

    document->clearEdited();
    post(kRemoveMovie, &canvas, {{kIndexKey, 0}});
    EXPECT_EQ(maker->project().movies().size(), 3);
    EXPECT_TRUE(document->isEdited());
    expectInStep();

    // Titles: a movie's, past the list only edited, the DVD's.
    post(kTitleChanged, &canvas, {{kTitleKey, "Renamed"}, {kIndexKey, 0}});
    EXPECT_EQ(maker->project().movies().at(0)->title().value(), "Renamed");
    // Posted twice with the edited mark cleared in between, so that the mark can be due to nothing
    // but the out-of-range post. That post must not fall back to the DVD's title, which is what a
    // post without an index sets.
    post(kTitleChanged, &canvas, {{kTitleKey, "Lost"}, {kIndexKey, 3}});
    document->clearEdited();
    post(kTitleChanged, &canvas, {{kTitleKey, "Lost"}, {kIndexKey, 3}});
    EXPECT_TRUE(document->isEdited());
    EXPECT_FALSE(maker->project().title().has_value());
    post(kTitleChanged, &canvas, {{kTitleKey, "My Disc"}});
    EXPECT_EQ(maker->project().title().value(), "My Disc");
    for (const auto& movie : maker->project().movies())
        EXPECT_NE(movie->title().value(), "Lost");
}

// With two movies the tested indexes lie below the list, just past it and far past it. Good
// results and failures are both posted for each index, because an alert about a movie that is not
// in the list would be as wrong as a removal.
TEST_F(DocumentTest, IndexesOutsideTheListChangeNothing) {
    addMovies(2);
    for (const int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        post(kRemoveMovie, &canvas, {{kIndexKey, index}});
        post(kFinishedMovieRead, maker,
             {{kIndexKey, index}, {kErrorKey, QVariant::fromValue(Error::withReason("E", "e"))}});
        post(kFinishedMovieRead, maker, {{kIndexKey, index}});
        thumbnail(index);
        // No image and no error would raise an alert for a valid index; here it must stay silent.
        post(kFinishedThumbnail, maker, {{kIndexKey, index}});
    }
    // A missing index must not be taken as 0, which is what an empty QVariant converts to, or the
    // first movie would go.
    post(kRemoveMovie, &canvas, {});
    EXPECT_EQ(maker->project().movies().size(), 2);
    EXPECT_TRUE(alerts.requests.empty());
    EXPECT_FALSE(document->canBurn());
    expectInStep();
}

TEST_F(DocumentTest, ThumbnailResultsDecideBurnAndPreview) {
    addMovies(3);
    // A ratio other than the image's own makes the scaling visible: from 80×45 the height 45 is
    // kept and the width becomes 45 × 2.0 = 90.
    maker->ratio = 2.0;
    EXPECT_FALSE(document->burnAction()->isEnabled());
    thumbnail(0, QImage(80, 45, QImage::Format_RGB32));
    EXPECT_TRUE(document->burnAction()->isEnabled());
    EXPECT_TRUE(document->previewAction()->isEnabled());
    EXPECT_TRUE(canvas.tiles[0].loaded);
    EXPECT_EQ(canvas.tiles[0].thumbSize, QSize(90, 45)); // height the image's, width × ratio

    // A failed thumbnail removes the movie and leaves both off until the next thumbnail.
    post(kFinishedThumbnail, maker,
         {{kIndexKey, 1}, {kErrorKey, QVariant::fromValue(Error::withReason("F", "f"))}});
    EXPECT_EQ(alerts.requests.back().informativeText, "Cannot process movie 'm1'");
    EXPECT_FALSE(document->burnAction()->isEnabled());
    // The removal of m1 moved m2 to index 1, so the same index now names m2. A result with neither
    // part is handled as a failure and removes the movie, with a wording of its own.
    post(kFinishedThumbnail, maker, {{kIndexKey, 1}}); // neither error nor thumbnail
    EXPECT_EQ(alerts.requests.back().informativeText, "Unable to process movie 'm2'");
    EXPECT_FALSE(document->previewAction()->isEnabled());
    expectInStep();
    addMovies(1);
    thumbnail(1);
    EXPECT_TRUE(document->burnAction()->isEnabled());

    // Removing every movie does not by itself turn them off; the status bar does.
    post(kRemoveMovie, &canvas, {{kIndexKey, 1}});
    post(kRemoveMovie, &canvas, {{kIndexKey, 0}});
    EXPECT_TRUE(document->burnAction()->isEnabled());
    document->showViewStatus(true);
    EXPECT_FALSE(document->burnAction()->isEnabled());
    EXPECT_FALSE(document->previewAction()->isEnabled());
}

// The warning depends on the change since the last update, not on the values alone, so the steps
// of a sequence share one document and each sequence starts with a new one. A new document counts
// as not warned, which is why the last sequence opens at its first step.
TEST_F(DocumentTest, CapacityWarningOpensOnlyWhenNewlyNeeded) {
    struct Step {
        bool single;
        double capacity;
        bool opens;
    };
    const std::vector<std::vector<Step>> sequences{
        {{true, 0.5, false}, {false, 0.5, true}, {false, 0.6, false}}, // one to two layers: once
        {{true, 0.9, false}, {true, 1.2, true}, {true, 1.5, false}},   // crossing 1.0: once
        {{true, 1.0, false}, {true, 1.0, false}},                      // exactly 1.0: never
        {{true, 1.2, true}, {true, 0.8, false}, {true, 1.1, true}},    // again after going back
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        SCOPED_TRACE(s);
        SetUp();
        for (const Step& step : sequences[s]) {
            maker->single = step.single;
            maker->capacity = step.capacity;
            // The openings add up over a sequence, so each step looks at the difference; the gauge
            // must be current whether or not the warning opened.
            const size_t before = opened.size();
            document->updateButtons();
            EXPECT_EQ(opened.size() - before, step.opens ? 1u : 0u) << step.capacity;
            EXPECT_EQ(optionBar->btnCapacity()->isSingle(), step.single);
            EXPECT_DOUBLE_EQ(optionBar->btnCapacity()->capacityValue(), step.capacity);
        }
    }
}

TEST_F(DocumentTest, ErrorAlertsAreFreeStandingAndShowTheirTextUnchanged) {
    // The percent sign, %@ and %1 would be consumed or replaced if the text went through a
    // printf-style format or QString::arg, so they must come out as they went in.
    document->showErrorWithMessage("100% of 'x' %@ %1");
    Error framework;
    // An error with a framework text is shown without the application's own title, its text in the
    // message. An error made from a reason keeps the title and puts the reason in the informative
    // text.
    framework.domain = "Domain";
    framework.code = 2;
    framework.userInfo.insert(Error::kFrameworkTextKey, "ISO write failed");
    document->showError(framework);
    document->showError(Error::withReason("CAPACITY", "Too big"));
    ASSERT_EQ(alerts.requests.size(), 3u);
    for (const DialogRequest& request : alerts.requests)
        EXPECT_EQ(request.kind, DialogRequest::Kind::FreeStanding);
    EXPECT_EQ(alerts.requests[0].message, "Tavlo Error");
    EXPECT_EQ(alerts.requests[0].buttons, QStringList{"Continue"});
    EXPECT_EQ(alerts.requests[0].informativeText, "100% of 'x' %@ %1");
    EXPECT_NE(alerts.requests[1].message, "Tavlo Error");
    EXPECT_TRUE(alerts.requests[1].message.contains("ISO write failed"));
    EXPECT_EQ(alerts.requests[2].message, "Tavlo Error");
    EXPECT_EQ(alerts.requests[2].informativeText, "Too big");
}

TEST_F(DocumentTest, RemovalSoundPlaysAtFullVolumeAfterASilentWarmUp) {
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& log : sounds)
        EXPECT_EQ(log->name, "remove.aif");
    // One instance warmed up silently, the other untouched until a removal.
    const auto warm = sounds[0]->volumesAtPlay.empty() ? sounds[1] : sounds[0];
    // The order in which the two were made is left open: the one that has already played is the
    // warmed-up one.
    const auto removal = warm == sounds[0] ? sounds[1] : sounds[0];
    EXPECT_EQ(warm->volumesAtPlay, std::vector<double>{0.0});
    EXPECT_TRUE(removal->volumesAtPlay.empty());
    addMovies(1);
    post(kRemoveMovie, &canvas, {{kIndexKey, 0}});
    EXPECT_EQ(removal->volumesAtPlay, std::vector<double>{1.0});
}

// This test stands outside the fixture, so the request goes to the real shared service and a real
// message box appears.
TEST(DocumentDialogServiceTest, FreeStandingAlertShowsAndAnswersAfterClosing) {
    test::application();
    DialogRequest request;
    request.message = "Tavlo Error";
    request.informativeText = "50% done";
    request.buttons = {"Continue"};
    std::optional<DialogAnswer> answer;
    DialogService::shared().begin(request, [&](const DialogAnswer& a) { answer = a; });
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible())
            box = candidate;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), "50% done");
    EXPECT_FALSE(box->isModal());
    box->buttons().first()->click();
    EXPECT_FALSE(answer) << "the answer waits until the alert has gone";
    // The click closes the box, but the callback runs from the event loop afterwards; Continue is
    // the single button, hence 0.
    ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->button, 0);
}

} // namespace

namespace {

TEST_F(DocumentTest, OpeningDropsMissingMoviesWithoutEditingTheFile) {
    QTemporaryDir folder;
    QStringList paths;
    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) {
        paths << folder.filePath(name);
        QFile movie(paths.last());
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        movie.write("x");
    }
    document->addFiles(
        {QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])}, -1);
    maker->project().setTitle(QString("Holiday"));
    const QString projectPath = folder.filePath("trip.tavlo");
    Error error;
    ASSERT_TRUE(document->saveTo(projectPath, &error)) << error.description().toStdString();
    EXPECT_FALSE(document->isEdited());
    QFile::remove(paths[1]);
    QFile saved(projectPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();

    // A new document loads the project, so its tiles and preview paths cannot be leftovers of the
    // saving one. Dropping the missing movie changes the list in memory but must leave both the
    // edited mark and the bytes on disk alone.
    SetUp();
    std::unique_ptr<DVDProject> project = Document::readProjectFile(projectPath, &error);
    ASSERT_TRUE(project);
    document->loadProject(std::move(project));
    EXPECT_EQ(canvas.tiles.size(), 2u);
    EXPECT_EQ(canvas.title, "Holiday");
    EXPECT_EQ(maker->paths(), (QStringList{paths[0], paths[2]}));
    EXPECT_EQ(preview->paths, maker->paths());
    EXPECT_FALSE(document->isEdited());
    saved.seek(0);
    EXPECT_EQ(saved.readAll(), before);
}

TEST_F(DocumentTest, BadProjectFilesAndFailedSavesNameTheFile) {
    QTemporaryDir folder;
    const QString good = folder.filePath("good.tavlo");
    addMovies(1);
    Error error;
    ASSERT_TRUE(document->saveTo(good, &error));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for two uses: half of them make the truncated project below, and all of them are the
    // content a failed save has to leave in place.
    const QByteArray bytes = file.readAll();

    struct Case {
        const char* name;
        QByteArray contents;
        bool create;
    };
    for (const Case& c :
         {Case{"notes.tavlo", "just some text", true},
          Case{"short.tavlo", bytes.left(bytes.size() / 2), true}, Case{"absent.tavlo", {}, false}}) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.name);
        if (c.create) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.contents);
        }
        Error readError;
        EXPECT_FALSE(Document::readProjectFile(path, &readError));
        EXPECT_TRUE(readError.description().contains(c.name)) << readError.description().toStdString();
    }

    // A save that cannot be written leaves the old file and the edited mark: a folder that is a
    // file, and (where permissions hold) a read-only folder holding the old file.
    document->markEdited();
    Error saveError;
    // A path below a regular file cannot be created whatever the user's rights, so this failure
    // does not depend on who runs the test.
    const QString underFile = good + "/p.tavlo";
    EXPECT_FALSE(document->saveTo(underFile, &saveError));
    EXPECT_TRUE(saveError.description().contains(underFile));
    EXPECT_TRUE(document->isEdited());
    EXPECT_EQ(document->filePath(), good);

    const QString locked = folder.filePath("locked");
    QDir().mkpath(locked);
    const QString inLocked = locked + "/p.tavlo";
    ASSERT_TRUE(QFile::copy(good, inLocked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(locked + "/probe");
    // Some accounts, such as root, can write in a read-only folder. Then the save would succeed,
    // so the probe decides whether this part can be tested.
    if (!probe.open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(document->saveTo(inLocked, &saveError));
        EXPECT_TRUE(saveError.description().contains(inLocked));
        EXPECT_TRUE(document->isEdited());
        QFile kept(inLocked);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
    // Write permission comes back so that the temporary folder can delete its contents.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DocumentTest, ClosingIsRefusedWhileBurning) {
    EXPECT_TRUE(document->canClose());
    document->setBurning(true);
    EXPECT_FALSE(document->canClose());
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_EQ(alerts.requests[0].informativeText, "You cannot quit while a burn is in progress.");
}

} // namespace

#include "../../Common/tests/FakeBurnerService.h"
#include "AppDelegate.h"
#include "Settings.h"

namespace {

// The burn button up to the start: one burn at a time, the ISO question and its answers.
class DocumentBurnTest : public DocumentTest {
protected:
    void SetUp() override {
        test::application();
        burners = std::make_shared<test::FakeBurnerService>();
        workspace = std::make_shared<test::FakeWorkspace>();
        app = std::make_unique<AppDelegate>(burners, nullptr, nullptr, workspace);
        DocumentTest::SetUp();
        // The standard settings outlast a test, and some tests here turn the question off, so it
        // is turned on before and after each of them.
        Settings::standardSettings().setBool(true, Document::kPromptCreateIsoKey);
    }
    void TearDown() override { Settings::standardSettings().setBool(true, Document::kPromptCreateIsoKey); }
    // A document that can burn, with its own window for the sheets.
    std::unique_ptr<Document> burnable(bool realSetup = false) {
        Document::Parts parts;
        auto owned = std::make_unique<test::FakeDocumentMaker>();
        // Points to the maker of the document built last. finish() follows it, so a test with two
        // documents has to mind which one was built second, or keep a pointer of its own.
        burnMaker = owned.get();
        parts.maker = std::move(owned);
        parts.preview = std::make_unique<test::FakePreview>();
        parts.canvas = &canvas2;
        parts.app = app.get();
        parts.sounds = [](const QString&) { return nullptr; };
        // Without the real dialog a press of the button is counted and its callback kept; the test
        // then plays the user by calling it with a burn, or with null for Cancel.
        if (!realSetup)
            parts.burnSetup = [this](QWidget*, std::function<void(std::shared_ptr<DiscBurn>)> done) {
                ++setups;
                setupDone = std::move(done);
            };
        parts.freeBytes = [this] { return freeBytes; };
        auto doc = std::make_unique<Document>(std::move(parts));
        doc->addFiles(files({"a.mp4"}), -1);
        NotificationCenter::defaultCenter().post(
            kFinishedThumbnail, burnMaker, {{kIndexKey, 0}, {kThumbKey, QImage(8, 8, QImage::Format_RGB32)}});
        return doc;
    }

    // A disc burn to a drive whose medium has `blocks` free.
    std::shared_ptr<DiscBurn> discBurn(qint64 blocks) {
        burners->setDrives({test::FakeBurnerService::drive("stdio:/dev/null")});
        burners->setMedium("stdio:/dev/null", MediaStatus{blocks, {1385}});
        auto burn = std::make_shared<DiscBurn>();
        burn->device = burners->scanDrives().at(0);
        return burn;
    }
    void finish(const QVariantMap& info) {
        // The flag is set before the post, so the maker already reads as finished when the
        // document reacts to it.
        burnMaker->finished = true;
        NotificationCenter::defaultCenter().post(kFinishedMakeDVD, burnMaker, info);
    }

    std::shared_ptr<test::FakeBurnerService> burners;
    std::shared_ptr<test::FakeWorkspace> workspace;
    std::unique_ptr<AppDelegate> app;
    int setups = 0;
    // Holds one callback, that of the latest press; a test with two presses open copies the first
    // before making the second.
    std::function<void(std::shared_ptr<DiscBurn>)> setupDone;
    // 1 TiB, enough to keep the free-space warning away until a test lowers it.
    quint64 freeBytes = quint64(1) << 40;
    test::FakeCanvas canvas2;
    test::FakeDocumentMaker* burnMaker = nullptr;
};

TEST_F(DocumentBurnTest, TheIsoQuestionLeadsToTheImagePathOrBackToIdle) {
    struct PathAlerts : test::FakeDialogService {
        QString proposed;
        QString chosenPath;
        QString savePath(QWidget*, const QString& title, const QString& name,
                         const QString& suffix) override {
            EXPECT_EQ(title, "Choose ISO Location");
            EXPECT_EQ(suffix, "iso");
            EXPECT_TRUE(requests.empty() || pending.back() == nullptr) << "the question is gone first";
            proposed = name;
            return chosenPath;
        }
    } paths;
    std::unique_ptr<Document> doc = burnable();
    // A slash would split the name into folders, so the proposed file name has to come out as
    // Summer-Winter.
    canvas2.title = "Summer/Winter"; // the title field as it reads now
    auto continued = [&] { return burnMaker->calls.contains("start image"); };

    doc->onBurn();
    ASSERT_EQ(paths.requests.size(), 1u);
    const DialogRequest& question = paths.requests[0];
    EXPECT_EQ(question.kind, DialogRequest::Kind::Sheet);
    EXPECT_EQ(question.message, "Burn ISO File Only");
    EXPECT_EQ(question.buttons, (QStringList{"Burn ISO", "Cancel", "Burn DVD"}));
    EXPECT_FALSE(question.checkBoxText.isEmpty());
    EXPECT_TRUE(doc->isBurning());
    EXPECT_FALSE(doc->canClose()); // not while the question is up
    doc->onBurn();                 // a second press asks nothing more
    // The count covers the refused close as well: neither it nor the second press adds a request
    // while the question is open.
    EXPECT_EQ(paths.requests.size(), 1u);

    // "Cancel": idle again, the lock free.
    paths.answer(DialogAnswer{1, false});
    EXPECT_FALSE(doc->isBurning());
    // With false the call just tests whether a burn could start; with true it also takes the lock.
    EXPECT_TRUE(app->canStartBurn(false));

    // "Burn ISO" with a path: the maker gets it, the start follows.
    doc->onBurn();
    paths.chosenPath = QString("/tmp/out.iso");
    paths.answer(DialogAnswer{0, false});
    ASSERT_TRUE(test::processEventsUntil(continued, 5000));
    EXPECT_EQ(burnMaker->isoBurnFile, "/tmp/out.iso");
    EXPECT_EQ(paths.proposed, "Summer-Winter");

    // A ticked box turns the question off, whatever the button; the next burn goes to set-up.
    doc->onDone();
    doc->onBurn();
    paths.answer(DialogAnswer{1, true});
    EXPECT_FALSE(Settings::standardSettings().boolForKey(Document::kPromptCreateIsoKey));
    const size_t asked = paths.requests.size();
    doc->onBurn();
    EXPECT_EQ(paths.requests.size(), asked);
    EXPECT_EQ(setups, 1);
}

TEST_F(DocumentBurnTest, AnotherDocumentsBurnRefusesTheButton) {
    std::unique_ptr<Document> doc = burnable();
    ASSERT_TRUE(app->canStartBurn(true)); // someone else holds the lock
    doc->onBurn();
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_EQ(alerts.requests[0].informativeText, "Sorry, you may only burn one DVD at a time.");
    EXPECT_FALSE(doc->isBurning());
    app->endBurn();
}

TEST(DocumentBurnRules, CapacityAndFreeSpaceWarnings) {
    struct Due {
        bool single;
        qint64 blocks;
        double capacity;
        bool due;
    };
    // Content for two layers needs more than 4000000 free blocks: 4000000 is warned about, 4000001
    // is not. Above a capacity of 1.0 the warning is due even with enough blocks. For one layer
    // the 100 blocks do not matter: 1.0 passes and 1.2 does not.
    for (const Due& c :
         {Due{false, 4000000, 0.9, true}, Due{false, 4000001, 0.9, false}, Due{false, 4000001, 1.01, true},
          Due{true, 100, 1.0, false}, Due{true, 100, 1.2, true}})
        EXPECT_EQ(Document::capacityWarningDue(c.single, c.blocks, c.capacity), c.due)
            << c.single << " " << c.blocks << " " << c.capacity;

    constexpr quint64 kGiB = quint64(1) << 30;
    using W = std::optional<Document::Warning>;
    // The arguments are the estimate, the free space and the video's length in seconds. Twice the
    // estimate has to be free: 2 × 3 GiB is 6 GiB, more than the 5.5 GiB there are, so it warns.
    // Both figures are rounded up in the text, which is why 5.5 shows as 6 too.
    EXPECT_EQ(Document::freeSpaceWarning(3 * kGiB, 5 * kGiB + kGiB / 2, 10.0),
              W(Document::Warning{"Free Disk Space", "You have less than 6Gb of disk space remaining. We "
                                                     "recommend you have at least 6Gb before burning."}));
    EXPECT_EQ(Document::freeSpaceWarning(0, 0, 10.0), std::nullopt) << "no estimate, no warning";
    EXPECT_EQ(Document::freeSpaceWarning(3 * kGiB, 6 * kGiB, 10.0), std::nullopt) << "exactly enough";
    // Two bytes are needed and none are free: rounding up gives 1Gb needed and 0Gb left.
    EXPECT_EQ(
        Document::freeSpaceWarning(1, 0, 1.0)->text,
        "You have less than 0Gb of disk space remaining. We recommend you have at least 1Gb before burning.");
    // An estimate from an absurd length needs more gigabytes than an int holds.
    const W absurd = Document::freeSpaceWarning(quint64(1) << 62, kGiB, -5.5);
    // Doubling gives 2^63 bytes, or 2^33 GiB, beyond the 2^31 − 1 of a 32-bit int. Such an
    // estimate is reported as a wrong length instead of a lack of space.
    ASSERT_TRUE(absurd);
    EXPECT_EQ(absurd->message, "Video Size Error");
    EXPECT_EQ(absurd->text, "Video appears to be -5.500000 seconds long.");
}

TEST_F(DocumentBurnTest, WarningsCancelToIdleOrGoOnToTheProduction) {
    std::unique_ptr<Document> doc = burnable();
    burnMaker->single = false; // two layers
    burnMaker->capacity = 0.6;

    // A disc with exactly 4000000 free blocks is too small for two layers: "Cancel" ends it.
    alerts.modalAnswer = DialogAnswer{0, false};
    // The modal alert is answered with the value set above, so everything has been decided when
    // this call returns. In this alert button 0 is Cancel; in the ISO question it is Burn ISO.
    doc->continueBurn(discBurn(4000000));
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_EQ(alerts.requests[0].kind, DialogRequest::Kind::Modal);
    EXPECT_EQ(alerts.requests[0].message, "DVD Capacity Warning");
    EXPECT_EQ(alerts.requests[0].informativeText,
              "Your current content appears to be too large for the DVD provided.");
    EXPECT_EQ(alerts.requests[0].buttons, (QStringList{"Cancel", "Continue Burn"}));
    EXPECT_FALSE(doc->isBurning());
    EXPECT_TRUE(app->canStartBurn(false)) << "the lock is free again";
    EXPECT_FALSE(burnMaker->calls.contains("start disc"));

    // One block more: no capacity warning; the free-space warning still can come, and Cancel ends it.
    freeBytes = quint64(1) << 30;
    burnMaker->estimate = quint64(1) << 30;
    // The path of an earlier image burn. It has to be cleared even though Cancel ends this burn
    // before the production.
    burnMaker->isoBurnFile = "/tmp/old.iso";
    doc->continueBurn(discBurn(4000001));
    ASSERT_EQ(alerts.requests.size(), 2u);
    EXPECT_EQ(alerts.requests[1].message, "Free Disk Space");
    EXPECT_EQ(burnMaker->isoBurnFile, "") << "a disc burn makes its image in the scratch folder";
    EXPECT_TRUE(app->canStartBurn(false));

    // "Continue Burn": the production starts with the drive, the status bar over the window.
    alerts.modalAnswer = DialogAnswer{1, false};
    doc->continueBurn(discBurn(4000001));
    EXPECT_TRUE(burnMaker->calls.contains("start disc"));
    EXPECT_TRUE(burnMaker->fullBurn);
    EXPECT_TRUE(doc->isBurning());
    EXPECT_TRUE(doc->isDisabled());
    EXPECT_FALSE(app->canStartBurn(false)) << "the lock is held while the production runs";
    EXPECT_EQ(doc->statusBar().message(), "Initialising");
    EXPECT_FALSE(canvas2.enabled);
    EXPECT_FALSE(doc->burnAction()->isEnabled());
    EXPECT_FALSE(doc->previewAction()->isEnabled());
}

TEST_F(DocumentBurnTest, TheRunningProductionIsPolledAndEndsByCancelOrError) {
    struct Case {
        bool cancel;
        QVariantMap info;
        QString shown; // the alert's text, empty for none
    };
    // The first case finishes without an error after Cancel. Of the two errors, CAPACITY has its
    // own text replaced by the document's, while the reason of the DVD error is shown as it is.
    const std::vector<Case> cases{
        {true, {}, ""},
        {false,
         {{kErrorKey, QVariant::fromValue(Error::withReason("CAPACITY", "small"))}},
         "Sorry, the content will not fit on the DVD provided.\n\nYour DVD has not been burned."},
        {false,
         {{kErrorKey, QVariant::fromValue(Error::withReason("DVD", "The burner failed."))}},
         "The burner failed."},
    };
    for (const Case& c : cases) {
        alerts.requests.clear();
        std::unique_ptr<Document> doc = burnable();
        doc->continueBurn(nullptr);
        ASSERT_TRUE(doc->isDisabled());
        // The timer shows the maker's stage until it has finished.
        burnMaker->stage = "Encoding Titles";
        burnMaker->progress = 0.25;
        ASSERT_TRUE(
            test::processEventsUntil([&] { return doc->statusBar().message() == "Encoding Titles"; }, 5000));
        EXPECT_EQ(doc->statusBar().progressBar()->value(), 25);
        if (c.cancel) {
            doc->statusBar().cancelButton()->click();
            EXPECT_TRUE(burnMaker->calls.contains("cancel"));
        }
        finish(c.info);
        // After Cancel or an error the bar goes at once; the wait for Done belongs to a success.
        EXPECT_FALSE(doc->isDisabled()) << c.shown.toStdString();
        EXPECT_FALSE(doc->isBurning());
        EXPECT_TRUE(app->canStartBurn(false));
        EXPECT_TRUE(canvas2.enabled);
        EXPECT_TRUE(doc->burnAction()->isEnabled());
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(alerts.requests.empty());
        } else {
            ASSERT_EQ(alerts.requests.size(), 1u);
            EXPECT_EQ(alerts.requests[0].informativeText, c.shown);
        }
        EXPECT_TRUE(workspace->revealed.isEmpty());
    }
}

TEST_F(DocumentBurnTest, ASuccessKeepsTheBarUntilDoneAndFreesOnlyItsOwnLock) {
    std::unique_ptr<Document> first = burnable();
    test::FakeDocumentMaker* firstMaker = burnMaker;
    first->continueBurn(nullptr);
    finish({{kIsoKey, "/tmp/disc.iso"}});
    EXPECT_EQ(workspace->revealed, QStringList{"/tmp/disc.iso"});
    EXPECT_TRUE(first->statusBar().isShowingDone());
    EXPECT_TRUE(first->isDisabled()) << "the bar stays until Done";
    EXPECT_FALSE(first->canClose());
    EXPECT_TRUE(app->canStartBurn(false)) << "the application lock is free at once";

    // Another document burns meanwhile; the first one's Done must not free that burn's lock.
    std::unique_ptr<Document> second = burnable();
    second->continueBurn(nullptr);
    ASSERT_TRUE(second->isDisabled());
    // By now the lock belongs to the second burn. Done ends the first document's own state, and
    // releasing the lock here would let a third burn start beside the second.
    first->statusBar().doneButton()->click();
    EXPECT_FALSE(first->isDisabled());
    EXPECT_TRUE(first->canClose());
    EXPECT_FALSE(app->canStartBurn(false)) << "still held by the second document";
    // A third burn is refused at the start.
    first->continueBurn(nullptr);
    EXPECT_EQ(alerts.requests.back().informativeText, "Sorry, you may only burn one DVD at a time.");
    // One start is the burn from the top of the test; two would mean that the refused burn reached
    // the maker.
    EXPECT_FALSE(firstMaker->calls.contains("start image") && firstMaker->calls.count("start image") > 1);
    // burnMaker is the second document's maker, so this ends the second burn. Without Cancel or an
    // error, empty info is a success with no image to reveal, and Done follows as usual.
    finish({});
    second->onDone();
    EXPECT_TRUE(app->canStartBurn(false));
}

TEST_F(DocumentBurnTest, TwoDocumentsMayAskButOnlyTheFirstToStartBurns) {
    Settings::standardSettings().setBool(false, Document::kPromptCreateIsoKey);
    std::unique_ptr<Document> first = burnable();
    std::unique_ptr<Document> second = burnable();
    first->onBurn();
    // Copied at once, because the second press overwrites setupDone.
    auto firstDone = setupDone;
    second->onBurn();
    auto secondDone = setupDone;
    EXPECT_EQ(setups, 2) << "both are asking; the lock is only tested";
    EXPECT_TRUE(first->isBurning());
    EXPECT_TRUE(second->isBurning());
    EXPECT_FALSE(first->canClose());

    // The second answers OK first and starts; the first's OK is refused at the start.
    test::FakeDocumentMaker* secondMaker = burnMaker;
    secondDone(discBurn(5000000));
    ASSERT_TRUE(test::processEventsUntil([&] { return second->isDisabled(); }, 5000));
    EXPECT_TRUE(secondMaker->calls.contains("start disc"));
    EXPECT_NE(secondMaker->burn, nullptr);
    // The lock is taken at the start and not at the press, so the refusal comes after the first
    // document has gone through its whole set-up, and it has to return to idle by itself.
    firstDone(discBurn(5000000));
    ASSERT_TRUE(test::processEventsUntil([&] { return !alerts.requests.empty(); }, 5000));
    EXPECT_EQ(alerts.requests.back().informativeText, "Sorry, you may only burn one DVD at a time.");
    EXPECT_FALSE(first->isBurning());
    EXPECT_FALSE(first->isDisabled());
    EXPECT_FALSE(app->canStartBurn(false)) << "the second still holds the lock";
    finish({});
    second->onDone();

    // The set-up dialog cancelled: back to idle, nothing started.
    first->onBurn();
    // A null burn is how the set-up reports Cancel. The first document could ask again, which
    // shows that its earlier refusal left nothing behind.
    setupDone(nullptr);
    EXPECT_FALSE(first->isBurning());
    EXPECT_TRUE(first->canClose());
    EXPECT_TRUE(app->canStartBurn(false));
}

TEST_F(DocumentBurnTest, TheBurnSetupDialogChoosesTheDriveOfTheDiscBurn) {
    burners->setDrives({test::FakeBurnerService::drive("stdio:/tmp/disc")});
    burners->setMedium("stdio:/tmp/disc", MediaStatus{2295104, {5540, 11080}});
    app->applicationWillFinishLaunching(std::chrono::hours(1)); // the first scan only
    ASSERT_TRUE(test::processEventsUntil([&] { return app->devices().size() == 1; }, 5000));
    // No substitute for the set-up is given, so the document opens its own dialog and the fake
    // dialog service records it.
    std::unique_ptr<Document> doc = burnable(true);
    QWidget window;
    doc->setWindow(&window);

    // A writable disc: no ISO question, the set-up dialog at once. Cancel goes back to idle.
    doc->onBurn();
    ASSERT_EQ(alerts.dialogs.size(), 1u);
    auto* dialog = qobject_cast<BurnSetupDialog*>(alerts.dialogs.back().data());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(doc->canClose()) << "not while the dialog is up";
    alerts.answerDialog(QDialog::Rejected);
    EXPECT_FALSE(doc->isBurning());
    EXPECT_TRUE(doc->canClose());

    // Burn: the production starts with the chosen drive.
    doc->onBurn();
    dialog = qobject_cast<BurnSetupDialog*>(alerts.dialogs.back().data());
    // The dialog needs a moment to find the disc before it allows a burn.
    ASSERT_TRUE(test::processEventsUntil([&] { return dialog->canBurn(); }, 5000));
    alerts.answerDialog(QDialog::Accepted);
    ASSERT_TRUE(test::processEventsUntil([&] { return doc->isDisabled(); }, 5000));
    ASSERT_NE(burnMaker->burn, nullptr);
    EXPECT_EQ(burnMaker->burn->device.address, "stdio:/tmp/disc");
    // No speed was picked in the dialog, so the burn asks for the fastest, although the medium
    // lists two.
    EXPECT_EQ(burnMaker->burn->speed, DiscBurn::kFastest);
    finish({});
    doc->onDone();
}

TEST_F(DocumentTest, ThemesFollowTheListAndOnlyANewChoiceMarksTheDocumentEdited) {
    ThemeView& themes = document->themeView();
    ASSERT_GE(themes.themeCount(), 2);
    // A new document takes the list's first theme without being edited.
    const QString first = themes.identifierAtIndex(0);
    EXPECT_EQ(maker->project().theme(), first);
    EXPECT_EQ(document->menuTemplate().getThemeIdentifier(), first);
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(canvas.overlay, first == MenuTemplate::kStandardTemplate);
    EXPECT_EQ(canvas.layouts, 1);

    // The same theme again refreshes the views and the preview, unedited.
    const int changes = preview->changes;
    themes.setTheme(first);
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(canvas.layouts, 2);
    EXPECT_EQ(preview->changes, changes + 1);

    QString other;
    // The standard theme is passed over because it would keep the instructions on the canvas,
    // which the check below wants gone.
    for (int i = 0; i < themes.themeCount() && other.isEmpty(); ++i)
        if (themes.identifierAtIndex(i) != first &&
            themes.identifierAtIndex(i) != MenuTemplate::kStandardTemplate)
            other = themes.identifierAtIndex(i);
    ASSERT_FALSE(other.isEmpty());
    // Another sender's "ThemeSelected" is not the list's.
    post(kThemeSelected, &canvas, {{kNameKey, other}});
    EXPECT_EQ(maker->project().theme(), first);

    themes.setTheme(other);
    EXPECT_EQ(maker->project().theme(), other);
    EXPECT_EQ(document->menuTemplate().getThemeIdentifier(), other);
    EXPECT_TRUE(document->isEdited());
    EXPECT_FALSE(canvas.overlay) << "any theme but the standard one removes the instructions";

    // An opened project keeps its theme, unedited.
    auto project = std::make_unique<DVDProject>();
    // The project is filled before SetUp replaces the document; the identifier is a copy, so it
    // outlives the old theme list.
    project->setTheme(other);
    SetUp();
    document->loadProject(std::move(project));
    EXPECT_EQ(maker->project().theme(), other);
    EXPECT_EQ(document->menuTemplate().getThemeIdentifier(), other);
    EXPECT_FALSE(document->isEdited());
}

TEST_F(DocumentTest, AClickOnTheGaugeWarnsOnlyForTwoLayersOrTooMuch) {
    // The gauge needs a real size for a click at its centre to hit it.
    optionBar->resize(600, OptionBarView::kBarHeight);
    optionBar->show();
    CapacityView* gauge = optionBar->btnCapacity();
    struct Case {
        bool single;
        double capacity;
        int warnings;
    };
    for (const Case& c : {Case{true, 0.5, 0}, Case{true, 1.0, 0}, Case{false, 0.7, 1}, Case{true, 1.2, 1}}) {
        opened.clear();
        // The values change with no update of the buttons in between, so the click has to ask the
        // maker and cannot rely on what the gauge last showed.
        maker->single = c.single;
        maker->capacity = c.capacity;
        QTest::mouseClick(gauge, Qt::LeftButton, {}, gauge->rect().center());
        EXPECT_EQ(int(opened.size()), c.warnings) << c.single << " " << c.capacity;
    }
    opened.clear();
    post(kCapacityClicked, &canvas, {});
    EXPECT_EQ(opened.size(), 0u) << "only the option bar's gauge counts";
}

TEST_F(DocumentTest, OnlyANewVolumeFromTheCardIsStoredAndMarksTheDocumentEdited) {
    maker->project().setMenuAudioVolume(0.5);
    document->setupSoundView();
    EXPECT_EQ(document->soundView().volume(), 0.5);
    const int changes = preview->changes;
    const QWidget* card = &document->soundView();
    post(kVolumeChanged, card, {{kVolumeKey, 0.5}});
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(preview->changes, changes) << "an equal volume changes nothing";
    post(kVolumeChanged, &canvas, {{kVolumeKey, 0.25}});
    EXPECT_EQ(maker->project().menuAudioVolume(), 0.5) << "only the card's post counts";
    // Taking the card out of its popup reports the slider's value.
    QWidget popup;
    document->soundView().setParent(&popup);
    document->soundView().setVolume(0.8);
    // Leaving the popup is what sends the slider's value. The one change counted for the preview
    // shows that the three calls here are reported once.
    document->soundView().setParent(nullptr);
    EXPECT_DOUBLE_EQ(maker->project().menuAudioVolume(), 0.8);
    EXPECT_TRUE(document->isEdited());
    EXPECT_EQ(preview->changes, changes + 1);
}

TEST_F(DocumentTest, ASoundtrackOpensItsCardLaterAndRemovingItResetsTheVolume) {
    // Old values are put in directly, so the new soundtrack has something to reset: the volume
    // goes back to 1.0 and the stored data is dropped.
    maker->project().setMenuAudioVolume(0.3);
    maker->project().setMenuAudioData(QByteArray("old bookmark"));
    const int changes = preview->changes;
    document->addFiles({QUrl::fromLocalFile("/music/Theme Song.mp3")}, -1);
    EXPECT_EQ(maker->project().menuAudio(), "/music/Theme Song.mp3");
    EXPECT_EQ(maker->project().menuAudioVolume(), 1.0);
    EXPECT_EQ(maker->project().menuAudioData(), std::nullopt) << "no bookmark is kept or made";
    EXPECT_TRUE(document->isEdited());
    EXPECT_EQ(preview->changes, changes + 1);
    EXPECT_TRUE(opened.empty()) << "the card opens a moment later";
    ASSERT_TRUE(test::processEventsUntil([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened[0].child, &document->soundView());
    EXPECT_EQ(opened[0].title, "Menu Soundtrack");
    EXPECT_EQ(opened[0].anchor, optionBar->btnSound());

    document->clearEdited();
    maker->project().setMenuAudioVolume(0.4);
    // Removing has the same effects as adding: volume 1.0, the edited mark and one change for the
    // preview. That makes two in all, since opening the card added none.
    document->soundView().btnRemove->click();
    EXPECT_EQ(maker->project().menuAudio(), std::nullopt);
    EXPECT_EQ(maker->project().menuAudioURL(), QUrl());
    EXPECT_EQ(maker->project().menuAudioVolume(), 1.0);
    EXPECT_EQ(document->soundView().name(), SoundView::kNoSoundtrack);
    EXPECT_EQ(optionBar->btnSound()->text(), SoundView::kNoSoundtrack);
    EXPECT_TRUE(document->isEdited());
    EXPECT_EQ(preview->changes, changes + 2);
}

TEST_F(DocumentTest, ADelayedSoundtrackPopupAfterTheDocumentClosedDoesNothing) {
    document->addFiles({QUrl::fromLocalFile("/music/a.wav")}, -1);
    document.reset();
    QElapsedTimer waited;
    waited.start();
    // Three times the popup's delay gives a timer that survived the document time to fire; each
    // turn handles events for at most 20 ms.
    while (waited.elapsed() < 3 * Document::kSoundPopupDelay)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DocumentTest, TheOptionPanelsOpenWithTheirTitlesAtTheirAnchors) {
    QWidget sender;
    document->optionTheme(&sender);
    // Set after the document was built, so the card can show 0.6 only if it is filled again on
    // opening.
    maker->project().setMenuAudioVolume(0.6);
    document->optionSound(&sender);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].child, &document->themeView());
    EXPECT_EQ(opened[0].title, "Themes");
    EXPECT_EQ(opened[0].anchor, &sender);
    EXPECT_EQ(opened[1].child, &document->soundView());
    EXPECT_EQ(opened[1].title, "Menu Soundtrack");
    EXPECT_EQ(document->soundView().volume(), 0.6) << "the card shows the project's volume";
    EXPECT_TRUE(document->optionPopup().icon().isNull());

    // The capacity warning: the dual-layer text below 1.0, the too-large text from 1.0 up.
    struct Case {
        double capacity;
        QString text;
    };
    // Capacity alone picks the text here, with no regard to the change since the last call: 1.0
    // and 1.3 both open the popup and beep once.
    for (const Case& c :
         {Case{0.99, "Selected content must be burnt using a Dual Layer Disk."},
          Case{1.0, "Selected content too large to burn on a disk. Try removing some content."},
          Case{1.3, "Selected content too large to burn on a disk. Try removing some content."}}) {
        opened.clear();
        beeps = 0;
        maker->capacity = c.capacity;
        document->optionCapacityWarning();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].child, &document->capacityWarningView());
        EXPECT_EQ(opened[0].title, "Disk Capacity");
        EXPECT_EQ(opened[0].anchor, optionBar->btnCapacity());
        EXPECT_EQ(document->capacityWarningView().txt->text(), c.text) << c.capacity;
        EXPECT_EQ(beeps, 1);
    }
}

TEST_F(DocumentTest, ShowingTitlesReachesTemplateCanvasAndPreview) {
    const int layouts = canvas.layouts;
    const int changes = preview->changes;
    optionBar->setShowMovieTitles(false);
    // A null sender marks a call by the document itself: the setting reaches the project,
    // template, canvas and preview, but it is no edit. A click on the button is.
    document->optionShowTitles(nullptr);
    EXPECT_FALSE(maker->project().bShowMovieTitles());
    EXPECT_FALSE(document->menuTemplate().getShowMovieTitles());
    EXPECT_EQ(canvas.layouts, layouts + 1);
    EXPECT_EQ(preview->changes, changes + 1);
    EXPECT_FALSE(document->isEdited()) << "the document's own call";
    optionBar->setShowMovieTitles(true);
    optionBar->btnShowTitles()->click();
    EXPECT_EQ(maker->project().bShowMovieTitles(), optionBar->bShowMovieTitles());
    EXPECT_EQ(document->menuTemplate().getShowMovieTitles(), optionBar->bShowMovieTitles());
    EXPECT_TRUE(document->isEdited());
}

TEST_F(DocumentTest, PreviewOpensOnlyWhenBurnableAndHidesOnItsOwnPost) {
    QWidget window;
    document->setWindow(&window);
    document->onPreview();
    EXPECT_EQ(preview->shownOver, nullptr) << "not before the first thumbnail";
    addMovies(1);
    thumbnail(0);
    document->showViewStatus(true);
    document->onPreview();
    EXPECT_EQ(preview->shownOver, nullptr) << "not while the status bar shows";
    document->onDone();
    document->onPreview();
    EXPECT_EQ(preview->shownOver, &window);
    ASSERT_NE(preview->source, nullptr);
    // Addresses are compared: the preview has to work on the document's own project and template,
    // not on copies that would fall behind later edits.
    EXPECT_EQ(&preview->source->project(), &maker->project());
    EXPECT_EQ(preview->source->mtemplate(), &document->menuTemplate());

    post(kHidePreview, &canvas, {});
    EXPECT_EQ(preview->hides, 0) << "only the preview's own post";
    post(kHidePreview, preview, {});
    EXPECT_EQ(preview->hides, 1);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
