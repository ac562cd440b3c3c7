// The burn button through a real production: the ISO question, the image path, the maker's stages
// polled into the status bar, and the finished image revealed.
#include <gtest/gtest.h>

#include <QPushButton>

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/FakeWorkspace.h"
#include "../../Common/tests/ProductionFixture.h"
#include "DVDMakerLink.h"
#include "Document.h"
#include "DocumentFakes.h"

namespace {

// Takes one image-only burn from the burn button to the closed status bar, with a real DVDMaker
// joined to the document by a DVDMakerLink and fakes for the canvas, preview, workspace, dialogs
// and maker components. The test acts as the user by answering the ISO question and clicking Done,
// and reads the outcome from the status bar, the alert requests and the revealed paths. Reading
// the movies and running the production finish later, so those steps pump events until a condition
// or a time limit is met.
class DocumentProductionTest : public test::ProductionTest {};

TEST_F(DocumentProductionTest, AnImageBurnRunsTheProductionAndRevealsTheImage) {
    settings->setBool(true, Document::kPromptCreateIsoKey);
    auto workspace = std::make_shared<test::FakeWorkspace>();
    AppDelegate app(std::make_shared<test::FakeBurnerService>(), settings.get(), nullptr, workspace);
    fakes.facts = {test::MovieFacts{}, test::MovieFacts{}};
    auto dvdMaker = std::make_unique<DVDMaker>(fakes.factory(), settings.get());
    useFakeComponents(*dvdMaker); // the document then gives it its own template
    // The reference is taken before the pointer moves into the link; from then on dvdMaker is
    // empty and this is the way to reach the maker's ISO path.
    DVDMaker& maker = *dvdMaker;

    struct Alerts : test::FakeDialogService {
        QString chosen;
        QString savePath(QWidget*, const QString&, const QString&, const QString&) override { return chosen; }
    } alerts;
    alerts.chosen = folder.filePath("holiday.iso");
    test::FakeCanvas canvas;
    Document::Parts parts;
    parts.maker = std::make_unique<DVDMakerLink>(std::move(dvdMaker));
    parts.preview = std::make_unique<test::FakePreview>();
    parts.canvas = &canvas;
    parts.app = &app;
    parts.settings = settings.get();
    parts.sounds = [](const QString&) { return nullptr; };
    // 1 << 40 bytes is 1 TiB, so the free-space warning has no reason to interrupt the burn.
    parts.freeBytes = [] { return quint64(1) << 40; };
    Document doc(std::move(parts));

    doc.addFiles({QUrl::fromLocalFile("/movies/a.mov"), QUrl::fromLocalFile("/movies/b.mov")}, -1);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return canvas.tiles.size() == 2 && canvas.tiles[0].loaded && canvas.tiles[1].loaded; }, 30000));
    ASSERT_TRUE(doc.burnAction()->isEnabled());

    doc.onBurn();
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_EQ(alerts.requests[0].message, "Burn ISO File Only");
    alerts.answer(DialogAnswer{0, false});
    // The question is dropped from the log so that the loop near the end can report every
    // remaining request as an unexpected alert.
    alerts.requests.clear();
    ASSERT_TRUE(test::processEventsUntil([&] { return doc.isDisabled(); }, 5000));
    EXPECT_EQ(maker.getIsoBurnFile(), alerts.chosen);

    // The status bar follows the stages until the image is made and revealed.
    QStringList stages;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const QString text = doc.statusBar().message();
            if (stages.isEmpty() || stages.back() != text) stages << text;
            return !workspace->revealed.isEmpty();
        },
        60000));
    EXPECT_EQ(stages.front(), "Initialising");
    EXPECT_EQ(workspace->revealed, QStringList{alerts.chosen});
    EXPECT_TRUE(doc.statusBar().isShowingDone());
    EXPECT_EQ(doc.statusBar().message(), "Finished");
    EXPECT_FALSE(app.isBurnLockHeld());
    // No warning and no error came up.
    for (const DialogRequest& request : alerts.requests)
        ADD_FAILURE() << request.message.toStdString() << ": " << request.informativeText.toStdString();
    EXPECT_FALSE(doc.canClose()) << "until Done";
    doc.statusBar().doneButton()->click();
    EXPECT_TRUE(doc.canClose());
    EXPECT_TRUE(doc.burnAction()->isEnabled());
}

} // namespace
