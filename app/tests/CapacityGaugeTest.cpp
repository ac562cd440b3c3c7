#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "CapacityView.h"
#include "CapacityWarningView.h"
#include "NotificationNames.h"
#include "Settings.h"
#include "UserGuide.h"
#include "ViewTestSupport.h"
#include "Workspace.h"
#include "../../Common/tests/FakeWorkspace.h"

#include "../../Common/tests/TestApplication.h"

namespace {

using Piece = CapacityView::Piece;

// Gauge pictures of known sizes: icon 30 x 28, bar 120 x 16, caps 6 wide, tiles 10, shadow 4.
QSizeF sizeOf(const QString& name) {
    if (name.startsWith("capacity_icon_")) return {30, 28};
    if (name == "capacity_background.png") return {120, 16};
    if (name.endsWith("_leftcap.png") || name.endsWith("_rightcap.png")) return {6, 10};
    if (name.endsWith("_middle.png")) return {10, 10};
    if (name.endsWith("_middleshadow.png")) return {4, 10};
    return {};
}

// Icon and bar of a 40-high gauge, then the filled bar: the left cap at the pen (36, 13), whole
// tiles, a partial tile of `partial` and the end piece.
std::vector<Piece> filled(const QString& state, int tiles, double partial, const QString& end) {
    std::vector<Piece> out{{"capacity_icon_" + state + ".png", 5, 10, 30},
                           {"capacity_background.png", 40, 16, 120}};
    if (tiles < 0) return out;
    out.push_back({"capacity_" + state + "_leftcap.png", 36, 13, 6});
    double x = 42;
    for (int i = 0; i < tiles; ++i, x += 10)
        out.push_back({"capacity_" + state + "_middle.png", x, 13, 10});
    if (partial > 0) out.push_back({"capacity_" + state + "_middle.png", x, 13, partial});
    out.push_back({"capacity_" + state + "_" + end + ".png", x + partial, 13, end == "rightcap" ? 6.0 : 4.0});
    return out;
}

class FakeWorkspace : public test::FakeWorkspace {
public:
    FakeWorkspace() { Workspace::setShared(this); }
    ~FakeWorkspace() override { Workspace::setShared(nullptr); }
};

// The panel as the option popup shows it, on its grey body.
QImage onPopupGrey(QWidget& panel) {
    QImage look(panel.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(QColor(46, 46, 46));
    QPainter painter(&look);
    panel.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return look;
}

} // namespace

TEST(CapacityGauge, PiecesAndTooltip) {
    struct Case {
        double value;
        bool single;
        std::vector<Piece> pieces;
        int percent;
    };
    // Track = 120 - 6 - 6 + 8 = 116.
    const Case cases[] = {
        {0, true, filled("singlelayer", -1, 0, ""), 100},               // icon and empty bar only
        {0.994, true, filled("singlelayer", 11, 5, "middleshadow"), 0}, // 115: 11 tiles and 5
        {1.0, true, filled("chokkas", 11, 6, "rightcap"), 0},           // the whole track
        {1.5, false, filled("chokkas", 11, 6, "rightcap"), -50},        // full whatever the layers
        {0.5, false, filled("duallayer", 5, 8, "middleshadow"), 50},    // 58
        {0.05, true, filled("singlelayer", 0, 5, "middleshadow"), 95},  // 5: a partial tile only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CapacityView::pieces(c.value, c.single, sizeOf, 40), c.pieces) << c.value;
        EXPECT_EQ(CapacityView::remainingPercent(c.value), c.percent) << c.value;
    }
}

TEST(CapacityGauge, MissingPicturesDrawNothingAndNeverStall) {
    // No middle tile: the Part's loop would never end; the fill stops and the end piece follows.
    const auto noTile = [](const QString& name) {
        return name.endsWith("_middle.png") ? QSizeF() : sizeOf(name);
    };
    const auto pieces = CapacityView::pieces(0.5, true, noTile, 40);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].image, "capacity_singlelayer_leftcap.png");
    EXPECT_EQ(pieces[3], (Piece{"capacity_singlelayer_middleshadow.png", 42, 13, 4}));

    // No pictures at all: everything is placed at size 0 and the view draws nothing.
    const auto none = CapacityView::pieces(
        0.7, true, [](const QString&) { return QSizeF(); }, 40);
    EXPECT_EQ(none.front(), (Piece{"capacity_icon_singlelayer.png", 5, 24, 0}));
    test::application();
    test::ScopedImages empty({});
    CapacityView gauge;
    gauge.resize(200, 40);
    gauge.setCapacityValue(0.7);
    const QImage look = test::render(&gauge);
    for (int x = 0; x < 200; x += 5)
        ASSERT_EQ(look.pixelColor(x, 20).alpha(), 0);
}

TEST(CapacityGauge, DrawsThePiecesFlippedFromTheBottom) {
    test::application();
    QMap<QString, QImage> images;
    for (const QString state : {"singlelayer", "duallayer", "chokkas"}) {
        images["capacity_icon_" + state + ".png"] = test::solidImage(30, 28, Qt::yellow);
        images["capacity_" + state + "_leftcap.png"] = test::solidImage(6, 10, Qt::red);
        images["capacity_" + state + "_middle.png"] = test::solidImage(10, 10, Qt::green);
        images["capacity_" + state + "_middleshadow.png"] = test::solidImage(4, 10, Qt::darkGreen);
        images["capacity_" + state + "_rightcap.png"] = test::solidImage(6, 10, Qt::magenta);
    }
    images["capacity_background.png"] = test::solidImage(120, 16, Qt::gray);
    test::ScopedImages pictures(images);

    CapacityView gauge;
    gauge.resize(200, 40);
    EXPECT_EQ(gauge.toolTip(), "DVD Capacity: 100% Remaining");
    gauge.setCapacityValue(0.5);
    EXPECT_EQ(gauge.toolTip(), "DVD Capacity: 50% Remaining");
    const QImage look = test::render(&gauge);
    test::saveLook(look, "CapacityView");
    // The icon stands 10 above the bottom, 28 high: rows 2 to 29 from the top.
    EXPECT_EQ(look.pixelColor(10, 2), QColor(Qt::yellow));
    EXPECT_EQ(look.pixelColor(10, 29), QColor(Qt::yellow));
    EXPECT_EQ(look.pixelColor(10, 30).alpha(), 0);
    // The fill runs 13 to 22 above the bottom (rows 17 to 26): cap, tiles, partial, shadow.
    EXPECT_EQ(look.pixelColor(38, 20), QColor(Qt::red));
    EXPECT_EQ(look.pixelColor(60, 17), QColor(Qt::green));
    EXPECT_EQ(look.pixelColor(99, 26), QColor(Qt::green)) << "the partial tile's last column";
    EXPECT_EQ(look.pixelColor(101, 20), QColor(Qt::darkGreen));
    EXPECT_EQ(look.pixelColor(120, 20), QColor(Qt::gray)) << "the empty bar beyond";
}

TEST(CapacityGauge, AReleasePostsCapacityClickedOnceWithTheBarAsSender) {
    test::application();
    QWidget bar;
    auto* gauge = new CapacityView(&bar);
    gauge->resize(200, 40);
    test::PostRecorder clicks(notifications::kCapacityClicked);
    test::sendMouse(gauge, QEvent::MouseButtonPress, {50, 20});
    EXPECT_TRUE(clicks.posts.empty()) << "nothing on the press";
    test::sendMouse(gauge, QEvent::MouseButtonRelease, {50, 20});
    ASSERT_EQ(clicks.posts.size(), 1u);
    EXPECT_EQ(clicks.posts[0].sender, &bar);
    EXPECT_TRUE(clicks.posts[0].userInfo.isEmpty());
}

TEST(CapacityWarning, InfoAndErrorPickTheirIcons) {
    test::application();
    test::ScopedImages pictures({{"capacity_icon_warning_duallayer.png", test::solidImage(48, 48, Qt::blue)},
                                 {"capacity_icon_warning_chokkas.png", test::solidImage(48, 48, Qt::red)}});
    QWidget popup; // the panel lives inside the popup, which draws the body behind it
    CapacityWarningView warning(&popup);
    warning.setInfo("Selected content must be burnt using a Dual Layer Disk.");
    EXPECT_EQ(warning.txt->text(), "Selected content must be burnt using a Dual Layer Disk.");
    EXPECT_EQ(warning.img->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    test::saveLook(onPopupGrey(warning), "CapacityWarningView-info");

    warning.setError("Selected content too large to burn on a disk. Try removing some content.");
    EXPECT_EQ(warning.txt->text(),
              "Selected content too large to burn on a disk. Try removing some content.");
    EXPECT_EQ(warning.img->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    test::saveLook(onPopupGrey(warning), "CapacityWarningView-error");
}

TEST(CapacityWarning, MoreInfoOpensTheUserGuideThroughTheWorkspace) {
    test::application();
    FakeWorkspace workspace;
    Settings settings(test::processFolder() + "/guide.conf");
    CapacityWarningView warning(nullptr, &settings);

    test::click(warning.btnMoreInfo, {5, 5});
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened[0], QUrl(QString(UserGuide::kDefaultAddress) + "/tavlo-pro-user-guide"))
        << "nothing stored: the default address";

    settings.setObject("https://help.example.org/", UserGuide::kAddressKey);
    warning.moreInfo();
    ASSERT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(workspace.opened[1], QUrl("https://help.example.org/tavlo-pro-user-guide"));
}

TEST(Workspace, OpensOnlyWebAddresses) {
    test::application();
    EXPECT_FALSE(Workspace::shared().openURL(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(Workspace::shared().openURL(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(Workspace::shared().openURL(QUrl()));
}
