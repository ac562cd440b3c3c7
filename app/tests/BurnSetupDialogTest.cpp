// The burn-setup dialog: drives with their media, the speed and eject choices, Burn only with a
// writable medium, drives coming and going, and the answer it gives once closed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "AppDelegate.h"
#include "BurnSetupDialog.h"

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/TestApplication.h"
#include "DocumentFakes.h"

namespace {

const MediaStatus kBlankDVD{2295104, {5540, 11080, 3324}};

// An application delegate over a fake burner service, its burners announced.
struct Burners {
    explicit Burners(const QStringList& addresses) {
        test::application();
        setDrives(addresses);
        delegate.applicationWillFinishLaunching(std::chrono::hours(1)); // the first scan only
        EXPECT_TRUE(test::processEventsUntil([&] { return delegate.devices().size() == addresses.size(); }));
    }
    void setDrives(const QStringList& addresses) {
        QList<BurnerDevice> drives;
        for (const QString& address : addresses)
            drives << test::FakeBurnerService::drive(address);
        service->setDrives(drives);
    }
    // The monitor sees the drives now present; its notifications arrive on the main loop.
    void rescan(const QStringList& addresses) {
        setDrives(addresses);
        delegate.burnerMonitor().rescan();
    }

    std::shared_ptr<test::FakeBurnerService> service = std::make_shared<test::FakeBurnerService>();
    NotificationCenter center;
    AppDelegate delegate{service, nullptr, &center};
};

QStringList column(const BurnSetupDialog& dialog, int column) {
    QStringList texts;
    for (int i = 0; i < dialog.driveList()->topLevelItemCount(); ++i)
        texts << dialog.driveList()->topLevelItem(i)->text(column);
    return texts;
}

QStringList speedTexts(const BurnSetupDialog& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.speedBox()->count(); ++i)
        texts << dialog.speedBox()->itemText(i);
    return texts;
}

// Waits until the media column reads `expected`.
::testing::AssertionResult showsMedia(const BurnSetupDialog& dialog, const QStringList& expected) {
    if (test::processEventsUntil([&] { return column(dialog, BurnSetupDialog::MediumColumn) == expected; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "media: " << column(dialog, BurnSetupDialog::MediumColumn).join(", ").toStdString();
}

void choose(BurnSetupDialog& dialog, int row) {
    dialog.driveList()->setCurrentItem(dialog.driveList()->topLevelItem(row));
}

TEST(BurnSetupDialogTest, MediumAndSpeedTexts) {
    struct MediumCase {
        std::optional<MediaStatus> medium;
        QString text;
        bool writable;
    };
    const MediumCase media[] = {
        {std::nullopt, "No disc", false},
        {MediaStatus{0, {}}, "Disc not writable", false},      // a full disc
        {MediaStatus{0, {5540}}, "Disc not writable", false},  // full, though the drive writes
        {MediaStatus{1000, {}}, "Disc not writable", false},   // space, but no write speed
        {kBlankDVD, "4.37 GB free", true},                     // 4.377 GiB, never rounded up
        {MediaStatus{4173824, {11080}}, "7.96 GB free", true}, // dual layer
        {MediaStatus{256, {5540}}, "512.00 KB free", true},    // an almost full appendable disc
        {MediaStatus{1536000, {5540}}, "2.92 GB free", true},
    };
    for (const MediumCase& c : media) {
        EXPECT_EQ(BurnSetupDialog::mediumText(c.medium), c.text);
        EXPECT_EQ(BurnSetupDialog::isWritable(c.medium), c.writable) << c.text.toStdString();
    }

    const std::pair<int, const char*> speeds[] = {
        {1385, "1x"}, {11080, "8x"}, {3324, "2.4x"}, {22162, "16x"}, {692, "0.5x"}, {66480, "48x"},
    };
    for (const auto& [kBps, text] : speeds)
        EXPECT_EQ(BurnSetupDialog::speedText(kBps), text) << kBps;
}

TEST(BurnSetupDialogTest, ListsDrivesWithTheirMediaAndBurnsOnlyWithAWritableOne) {
    Burners burners({"/dev/sr0", "/dev/sr1", "/dev/sr2"});
    burners.service->setMedium("/dev/sr1", MediaStatus{0, {}});
    burners.service->setMedium("/dev/sr2", kBlankDVD);
    BurnSetupDialog dialog(burners.delegate);

    EXPECT_EQ(column(dialog, BurnSetupDialog::DriveColumn),
              (QStringList{"SONY DVD-RW DRU-820A (/dev/sr0)", "SONY DVD-RW DRU-820A (/dev/sr1)",
                           "SONY DVD-RW DRU-820A (/dev/sr2)"}));
    ASSERT_TRUE(showsMedia(dialog, {"No disc", "Disc not writable", "4.37 GB free"}));

    // Until the user picks one, the drive with the blank disc is chosen.
    EXPECT_EQ(dialog.driveList()->currentItem(), dialog.driveList()->topLevelItem(2));
    EXPECT_TRUE(dialog.burnButton()->isEnabled());
    EXPECT_EQ(speedTexts(dialog), (QStringList{"Fastest", "8x", "4x", "2.4x"}));
    EXPECT_EQ(dialog.speedBox()->currentText(), "Fastest");
    EXPECT_TRUE(dialog.ejectBox()->isChecked());

    for (int row : {0, 1}) {
        choose(dialog, row);
        EXPECT_FALSE(dialog.burnButton()->isEnabled()) << row;
        EXPECT_FALSE(dialog.speedBox()->isEnabled()) << row;
        EXPECT_EQ(speedTexts(dialog), QStringList{"Fastest"}) << row;
        EXPECT_EQ(dialog.burn(), nullptr) << row;
        dialog.accept(); // Return on a drive without a writable disc closes nothing
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row;
    }
    choose(dialog, 2);
    EXPECT_TRUE(dialog.burnButton()->isEnabled());
    dialog.speedBox()->setCurrentIndex(2);
    dialog.ejectBox()->setChecked(false);
    const std::shared_ptr<DiscBurn> burn = dialog.burn();
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->device.address, "/dev/sr2");
    EXPECT_EQ(burn->device.service, burners.service); // the service that burns with it
    EXPECT_EQ(burn->speed, 5540);
    EXPECT_FALSE(burn->eject);
}

TEST(BurnSetupDialogTest, FollowsDrivesAndMediaComingAndGoing) {
    Burners burners({"/dev/sr0"});
    BurnSetupDialog dialog(burners.delegate);
    ASSERT_TRUE(showsMedia(dialog, {"No disc"}));
    EXPECT_FALSE(dialog.burnButton()->isEnabled());

    // A disc put in shows at the next look at the media.
    burners.service->setMedium("/dev/sr0", kBlankDVD);
    dialog.refreshMedia();
    ASSERT_TRUE(showsMedia(dialog, {"4.37 GB free"}));
    EXPECT_TRUE(dialog.burnButton()->isEnabled());
    EXPECT_EQ(speedTexts(dialog), (QStringList{"Fastest", "8x", "4x", "2.4x"}));
    dialog.speedBox()->setCurrentIndex(1);
    // The same media asked again keep the speed chosen.
    dialog.refreshMedia();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.speedBox()->currentText(), "8x");

    // The disc taken out turns Burn off.
    burners.service->setMedium("/dev/sr0", std::nullopt);
    dialog.refreshMedia();
    ASSERT_TRUE(showsMedia(dialog, {"No disc"}));
    EXPECT_FALSE(dialog.burnButton()->isEnabled());
    EXPECT_EQ(speedTexts(dialog), QStringList{"Fastest"});

    burners.service->setMedium("/dev/sr0", kBlankDVD);
    burners.service->setMedium("/dev/sr1", kBlankDVD);
    burners.rescan({"/dev/sr0", "/dev/sr1"});
    ASSERT_TRUE(showsMedia(dialog, {"4.37 GB free", "4.37 GB free"}));
    EXPECT_EQ(dialog.driveList()->currentItem(), dialog.driveList()->topLevelItem(0));
    EXPECT_TRUE(dialog.burnButton()->isEnabled());

    // The chosen drive going away turns Burn off, rather than passing to the other drive.
    burners.rescan({"/dev/sr1"});
    ASSERT_TRUE(showsMedia(dialog, {"4.37 GB free"}));
    EXPECT_EQ(column(dialog, BurnSetupDialog::DriveColumn), QStringList{"SONY DVD-RW DRU-820A (/dev/sr1)"});
    EXPECT_EQ(dialog.driveList()->currentItem(), nullptr);
    EXPECT_FALSE(dialog.burnButton()->isEnabled());
    EXPECT_EQ(dialog.burn(), nullptr);
    choose(dialog, 0);
    ASSERT_NE(dialog.burn(), nullptr);
    EXPECT_EQ(dialog.burn()->device.address, "/dev/sr1");

    burners.rescan({});
    EXPECT_TRUE(test::processEventsUntil([&] { return dialog.driveList()->topLevelItemCount() == 0; }));
    EXPECT_FALSE(dialog.burnButton()->isEnabled());
}

TEST(BurnSetupDialogTest, BeginOpensOnTheWindowAndAnswersOnceClosed) {
    Burners burners({"/dev/sr0"});
    burners.service->setMedium("/dev/sr0", kBlankDVD);
    QWidget window;
    window.show();

    struct Round {
        const char* what;
        std::function<void(BurnSetupDialog&)> close;
        bool burns;
    };
    const Round rounds[] = {
        {"Burn",
         [](BurnSetupDialog& dialog) {
             dialog.speedBox()->setCurrentIndex(1);
             dialog.burnButton()->click();
         },
         true},
        {"Cancel", [](BurnSetupDialog& dialog) { dialog.cancelButton()->click(); }, false},
        {"Escape", [](BurnSetupDialog& dialog) { dialog.reject(); }, false},
    };
    for (const Round& round : rounds) {
        int calls = 0;
        std::shared_ptr<DiscBurn> answer;
        bool dialogGone = false;
        BurnSetupDialog::begin(&window, burners.delegate, [&](std::shared_ptr<DiscBurn> burn) {
            ++calls;
            answer = std::move(burn);
            dialogGone = window.findChild<BurnSetupDialog*>() == nullptr;
        });
        auto* dialog = window.findChild<BurnSetupDialog*>();
        ASSERT_NE(dialog, nullptr) << round.what;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        ASSERT_TRUE(showsMedia(*dialog, {"4.37 GB free"}));

        round.close(*dialog);
        EXPECT_EQ(calls, 0) << round.what << ": answered only once the dialog has closed";
        ASSERT_TRUE(test::processEventsUntil([&] { return calls > 0; })) << round.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << round.what;
        EXPECT_TRUE(dialogGone) << round.what;
        EXPECT_EQ(answer != nullptr, round.burns) << round.what;
        if (answer) {
            EXPECT_EQ(answer->device.address, "/dev/sr0");
            EXPECT_EQ(answer->speed, 11080);
            EXPECT_TRUE(answer->eject);
        }
    }

    // A window closed under its dialog still gets its one answer.
    auto doomed = std::make_unique<QWidget>();
    doomed->show();
    int calls = 0;
    std::shared_ptr<DiscBurn> answer = std::make_shared<DiscBurn>();
    BurnSetupDialog::begin(doomed.get(), burners.delegate, [&](std::shared_ptr<DiscBurn> burn) {
        ++calls;
        answer = std::move(burn);
    });
    doomed.reset();
    ASSERT_TRUE(test::processEventsUntil([&] { return calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, nullptr);
}

// The dialog goes through the dialog service, so a document's test answers it there.
TEST(BurnSetupDialogTest, TheDialogServiceAnswersIt) {
    Burners burners({"/dev/sr0", "/dev/sr1"});
    burners.service->setMedium("/dev/sr1", kBlankDVD);
    test::FakeDialogService alerts;
    QWidget window;

    std::vector<std::shared_ptr<DiscBurn>> answers;
    const auto begin = [&] {
        BurnSetupDialog::begin(&window, burners.delegate,
                               [&](std::shared_ptr<DiscBurn> burn) { answers.push_back(std::move(burn)); });
        return qobject_cast<BurnSetupDialog*>(alerts.dialogs.back());
    };
    BurnSetupDialog* dialog = begin();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(showsMedia(*dialog, {"No disc", "4.37 GB free"}));
    alerts.answerDialog(QDialog::Accepted);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0]->device.address, "/dev/sr1");
    EXPECT_TRUE(alerts.dialogs.back().isNull()); // deleted before the answer

    // Accepted on a drive without a writable disc is no burn.
    dialog = begin();
    ASSERT_TRUE(showsMedia(*dialog, {"No disc", "4.37 GB free"}));
    choose(*dialog, 0);
    alerts.answerDialog(QDialog::Accepted);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], nullptr);
}

} // namespace
