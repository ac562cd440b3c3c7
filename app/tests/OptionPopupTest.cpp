#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <vector>

#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "OptionBackgroundView.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "OptionPopupGeometry.h"
#include "OptionPopupView.h"
#include "OptionWindow.h"
#include "SoundView.h"
#include "SoundtrackPlayer.h"
#include "ThemeView.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

using Geometry = OptionPopupGeometry;

// A document window of 800 x 600 with an option bar along its bottom and a bar button in it, as
// the popup is opened over.
struct DocumentStandIn {
    DocumentStandIn() {
        window.resize(800, 600);
        bar = new QWidget(&window);
        bar->setObjectName("optionBar");
        bar->setGeometry(0, 550, 800, 50);
        anchor = new QPushButton("Theme", bar);
        anchor->setGeometry(400, 10, 60, 30); // top edge at 560 in the window
        window.show();
    }
    QWidget window;
    QWidget* bar = nullptr;
    QPushButton* anchor = nullptr;
};

// A panel of a given size with text fields of its own and one inside a frame.
struct Panel : QWidget {
    Panel(int width, int height) {
        resize(width, height);
        label = new QLabel("Label", this);
        field = new QLineEdit("Field", this);
        auto* frame = new QWidget(this);
        nestedLabel = new QLabel("Nested", frame);
        button = new QPushButton("Control", this);
        button->setGeometry(10, 40, 80, 24);
        setFocusPolicy(Qt::StrongFocus);
    }
    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
    QLabel* nestedLabel = nullptr;
    QPushButton* button = nullptr;
};

// A panel that posts "OptionPopupDone" when it loses focus, as the theme list does.
struct FocusPostingPanel : QWidget {
    FocusPostingPanel() {
        resize(120, 80);
        setFocusPolicy(Qt::StrongFocus);
    }
    int posts = 0;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        ++posts;
        NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, this);
    }
};

// Opens the popup and runs `inside` once its loop runs. True when the loop ended by itself; a bound
// closes it otherwise, so a test never hangs.
bool runPopup(OptionPopupView* popup, QWidget* anchor, QWidget* inView, const std::function<void()>& inside) {
    QPointer<OptionPopupView> guarded(popup);
    bool ran = false, bounded = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        inside();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        bounded = true;
        if (guarded) guarded->onPopupDone();
    });
    bound.start(10000);
    popup->popupOver(anchor, inView);
    return ran && !bounded;
}

void sendPress(QWidget* widget, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Every post of one name while it lives.
struct Posts {
    explicit Posts(const char* name)
        : token(NotificationCenter::defaultCenter().addObserver(
              name, nullptr, [this](const Notification& n) { seen.push_back(n); })) {}
    std::vector<Notification> seen;
    NotificationCenter::Token token;
};

void saveLook(QWidget* widget, const char* name) {
    QDir().mkpath(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks");
    widget->grab().save(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks/" + name + ".png");
}

} // namespace

TEST(OptionPopupGeometry, ShapeOfThePopupAroundItsChild) {
    EXPECT_EQ(Geometry::popupSize(std::nullopt), (Size{14, 88}));
    EXPECT_EQ(Geometry::popupSize(Size{200, 100}), (Size{214, 188}));
    const Size popup{214, 188};
    EXPECT_EQ(Geometry::body(popup), (Rect{5, 20, 204, 148}));
    EXPECT_EQ(Geometry::header(popup), (Rect{5, 128, 204, 40}));
    EXPECT_EQ(Geometry::childFrame(popup), (Rect{7, 30, 200, 100}));
    const Geometry::Arrow arrow = Geometry::arrow(popup);
    EXPECT_EQ(arrow.left, (Point{92, 20}));
    EXPECT_EQ(arrow.tip, (Point{107, 5})) << "the tip 5 above the popup's lower edge";
    EXPECT_EQ(arrow.right, (Point{122, 20}));
    EXPECT_EQ(Geometry::arrowJoint(popup), (Rect{93, 19, 28, 3}));
    EXPECT_EQ(Geometry::childFrame(Size{214, 40}), (Rect{7, 30, 200, 0})) << "a cut popup: never negative";
}

TEST(OptionPopupGeometry, PlacementAboveTheAnchorCutToTheRoomBelowTheTop) {
    const struct {
        const char* what;
        Point anchor;
        Size popup;
        double overlayHeight;
        Rect frame;
        bool scrolls;
    } cases[] = {
        {"fits", {417, 40}, {214, 188}, 600, {310, 50, 214, 188}, false},
        {"snapped upward", {417.5, 40.2}, {214, 188}, 600, {311, 51, 214, 188}, false},
        {"fits exactly", {417, 40}, {214, 500}, 600, {310, 50, 214, 500}, false},
        {"one too tall: cut, scrolls", {417, 40}, {214, 501}, 600, {310, 50, 214, 500}, true},
        {"tall child: cut, scrolls", {417, 40}, {214, 688}, 600, {310, 50, 214, 500}, true},
        {"fits again", {417, 40}, {214, 188}, 600, {310, 50, 214, 188}, false},
        // Bad input: an anchor near the top leaves no room; the popup is of height 0, not less.
        {"anchor near the top", {417, 580}, {214, 188}, 600, {310, 590, 214, 0}, true},
        {"anchor above the overlay", {417, 900}, {214, 188}, 600, {310, 910, 214, 0}, true},
    };
    for (const auto& c : cases) {
        const Geometry::Placement placement = Geometry::place(c.anchor, c.popup, c.overlayHeight);
        EXPECT_EQ(placement.frame, c.frame) << c.what;
        EXPECT_EQ(placement.scrolls, c.scrolls) << c.what;
    }
}

TEST(OptionPopupGeometry, BodyGradientAndHeaderLayout) {
    const double a = 40.0 / 148;
    const auto stops = Geometry::bodyGradient(148);
    const double expected[][2] = {{0, 85}, {0.3 * a, 44}, {0.3 * a, 35}, {a, 24}, {a, 46}, {1, 46}};
    for (size_t i = 0; i < stops.size(); ++i) {
        EXPECT_DOUBLE_EQ(stops[i].location, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(stops[i].white * 255, expected[i][1]) << i;
    }
    EXPECT_DOUBLE_EQ(Geometry::bodyGradient(20)[5].location, 1.0) << "a body no taller than the header";
    EXPECT_DOUBLE_EQ(Geometry::bodyGradient(20)[3].location, 1.0);

    const Rect body{5, 20, 204, 148}; // header centre (107, 148)
    const struct {
        const char* what;
        Size title, icon;
        Rect iconRect;
        Point titlePoint;
    } cases[] = {
        {"icon and title", {60, 19}, {20, 20}, {62, 138, 20, 20}, {92, 139}},
        {"no icon: the title centred alone", {60, 19}, {0, 0}, {77, 148, 0, 0}, {77, 139}},
        {"odd width", {61.6, 19}, {0, 0}, {77, 148, 0, 0}, {77, 139}},
        {"fractional half snaps upward", {60, 19}, {15.5, 15.5}, {65, 141, 16, 16}, {91, 139}},
    };
    for (const auto& c : cases) {
        const Geometry::HeaderLayout layout = Geometry::headerLayout(body, c.title, c.icon);
        EXPECT_EQ(layout.icon, c.iconRect) << c.what;
        EXPECT_EQ(layout.title, c.titlePoint) << c.what;
    }
}

TEST(OptionPopup, DefaultsAndOpeningAboveTheAnchorInItsOwnLoop) {
    test::application();
    OptionPopupView popup;
    EXPECT_EQ(popup.title(), "Themes");
    EXPECT_FALSE(popup.icon().isNull()) << "theme_icon.png";
    EXPECT_FALSE(popup.isOpen());

    DocumentStandIn doc;
    Panel panel(200, 100);
    popup.setChildView(&panel);
    popup.setTitle("Disk Capacity");
    popup.setIcon(QImage());

    test::LogCapture logs;
    bool outerRunning = false, ended = false;
    QEventLoop outer;
    QTimer::singleShot(0, [&] {
        ended = runPopup(&popup, doc.anchor, doc.window.findChild<QWidget*>("optionBar"), [&] {
            EXPECT_TRUE(popup.isOpen());
            ASSERT_NE(popup.optionWindow(), nullptr);
            EXPECT_EQ(popup.optionWindow()->parentWidget(), &doc.window) << "a child of the document window";
            EXPECT_EQ(popup.optionWindow()->geometry(), doc.window.rect());
            EXPECT_TRUE(popup.optionWindow()->isVisible());
            EXPECT_EQ(popup.parentWidget(), popup.backgroundView());
            // Anchor point (417, 40) y-up: the frame (310, 50, 214, 188), top 362 from the top.
            EXPECT_EQ(popup.geometry(), QRect(310, 362, 214, 188));
            EXPECT_EQ(panel.parentWidget(), &popup);
            EXPECT_EQ(panel.geometry(), QRect(7, 58, 200, 100));
            EXPECT_EQ(popup.scrollView(), nullptr);
            EXPECT_EQ(popup.focusWidget(), &panel) << "the child takes the focus";
            // The child's own text fields are drawn opaque on white 23/170; others are left alone.
            for (QWidget* field : {static_cast<QWidget*>(panel.label), static_cast<QWidget*>(panel.field)}) {
                EXPECT_TRUE(field->autoFillBackground());
                EXPECT_EQ(field->palette().color(QPalette::Window).redF(),
                          QColor::fromRgbF(23.0 / 170, 0, 0).redF());
            }
            EXPECT_FALSE(panel.nestedLabel->autoFillBackground());
            saveLook(&doc.window, "option-popup-fitting");
            NotificationCenter::defaultCenter().postOnMain(notifications::kOptionPopupDone, nullptr);
        });
        outerRunning = outer.isRunning();
        outer.quit();
    });
    QTimer bound;
    QObject::connect(&bound, &QTimer::timeout, &outer, &QEventLoop::quit);
    bound.start(15000);
    outer.exec();

    EXPECT_TRUE(ended) << "a queued OptionPopupDone ended the popup's loop";
    EXPECT_TRUE(outerRunning) << "and only that loop";
    EXPECT_EQ(logs.lines().filter("SUPERVIEW = ").size(), 2) << logs.lines().join('\n').toStdString();
    EXPECT_TRUE(logs.contains("SUPERVIEW = QWidget(") && logs.contains("optionBar"));
    EXPECT_FALSE(popup.isOpen());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.parentWidget(), nullptr);
    EXPECT_FALSE(popup.optionWindow()->isVisible());
    EXPECT_EQ(panel.parentWidget(), nullptr) << "the child handed back";
}

TEST(OptionPopup, ATallChildScrollsAndTheNextOneThatFitsShowsDirectly) {
    test::application();
    DocumentStandIn doc;
    OptionPopupView popup;
    Panel tall(200, 600), small(200, 100);

    popup.setChildView(&tall);
    QPointer<QScrollArea> firstScroll;
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        firstScroll = popup.scrollView();
        ASSERT_NE(firstScroll, nullptr);
        EXPECT_EQ(popup.geometry(), QRect(310, 50, 214, 500)) << "cut to end 50 below the top";
        EXPECT_EQ(firstScroll->widget(), &tall);
        EXPECT_EQ(firstScroll->geometry(), QRect(7, 58, 200, 412));
        EXPECT_EQ(firstScroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(firstScroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(tall.size(), QSize(200, 600)) << "the child keeps its size and scrolls";
        EXPECT_GT(firstScroll->verticalScrollBar()->maximum(), 0);
        saveLook(&doc.window, "option-popup-scrolled");
        popup.onPopupDone();
    }));
    EXPECT_EQ(tall.parentWidget(), nullptr);

    popup.setChildView(&small);
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        EXPECT_EQ(firstScroll, nullptr) << "the earlier scroll area is dropped";
        EXPECT_EQ(popup.scrollView(), nullptr);
        EXPECT_EQ(small.parentWidget(), &popup);
        EXPECT_EQ(popup.geometry(), QRect(310, 362, 214, 188));
        popup.onPopupDone();
    }));

    // A hidden document window: the popup does not open, so nothing waits for a close that cannot come.
    doc.window.hide();
    popup.popupOver(doc.anchor, &doc.window);
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(small.parentWidget(), nullptr);
    doc.window.show();

    // Bad input: an anchor near the top gives a popup of height 0, not a negative one.
    auto* high = new QPushButton("High", &doc.window);
    high->setGeometry(400, 20, 60, 30);
    EXPECT_TRUE(runPopup(&popup, high, &doc.window, [&] {
        EXPECT_EQ(popup.height(), 0);
        ASSERT_NE(popup.scrollView(), nullptr);
        EXPECT_EQ(popup.scrollView()->height(), 0);
        popup.onPopupDone();
    }));
    EXPECT_EQ(small.parentWidget(), nullptr);
}

TEST(OptionPopup, ClosedByDeactivationAndPressesBesideButNotInside) {
    test::application();
    DocumentStandIn doc;
    OptionPopupView popup;
    Panel panel(200, 100);
    popup.setChildView(&panel);

    {
        test::LogCapture logs;
        EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&doc.window, &deactivate);
        }));
        EXPECT_TRUE(logs.lines().contains("windowDidResignKey"));
        EXPECT_FALSE(popup.isOpen());
    }

    Posts done(notifications::kOptionPopupDone);
    bool stayedOpen = false;
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        // Inside the popup: its header (no control there) and a control of the panel.
        sendPress(&popup, QPoint(30, 30));
        sendPress(panel.button, QPoint(5, 5));
        stayedOpen = popup.isOpen() && done.seen.empty() && !popup.backgroundView()->b;
        // Beside it, on the overlay.
        sendPress(popup.backgroundView(), QPoint(20, 20));
    }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(done.seen.size(), 1u);
    EXPECT_EQ(done.seen[0].sender, popup.backgroundView()) << "the overlay as sender";
    EXPECT_TRUE(done.seen[0].userInfo.isEmpty());
    EXPECT_FALSE(popup.isOpen());

    // Closed, it ignores a second close, a late post and a deactivation.
    test::LogCapture logs;
    popup.onPopupDone();
    NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, nullptr);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&doc.window, &deactivate);
    EXPECT_FALSE(logs.contains("windowDidResignKey"));
    EXPECT_EQ(panel.parentWidget(), nullptr);
}

TEST(OptionPopup, ClosingQuitsOnlyItsOwnLoopNeverAnAlertsOrAnotherPopups) {
    test::application();
    DocumentStandIn doc, other;
    OptionPopupView popup, otherPopup;
    FocusPostingPanel themes;
    Panel card(200, 100);
    popup.setChildView(&themes);
    otherPopup.setChildView(&card);

    // An alert's loop runs inside the popup's; "OptionPopupDone" arrives while it runs, twice over
    // (the theme list posts again as it loses the focus): the alert keeps running until its own end.
    bool alertEndedByItself = false, popupOpenAfterAlert = true;
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        QEventLoop alert;
        bool alertsOwnEnd = false;
        QTimer::singleShot(
            0, [&] { NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, nullptr); });
        QTimer::singleShot(50, [&] {
            alertsOwnEnd = true;
            alert.quit();
        });
        alert.exec();
        alertEndedByItself = alertsOwnEnd;
        popupOpenAfterAlert = popup.isOpen();
    }));
    EXPECT_TRUE(alertEndedByItself);
    EXPECT_FALSE(popupOpenAfterAlert);
    EXPECT_EQ(themes.parentWidget(), nullptr);

    // A second document's popup opening activates its own window, which closes the first popup;
    // that close leaves the second one's loop running until the second closes by itself.
    // (Both panels here post nothing on losing the focus: such a post closes every open popup.)
    Panel plain(200, 100);
    popup.setChildView(&plain);
    bool secondOpenAfterFirstClosed = false, secondEnded = false;
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        secondEnded = runPopup(&otherPopup, other.anchor, &other.window, [&] {
            popup.onPopupDone();
            QTimer::singleShot(20, [&] {
                secondOpenAfterFirstClosed = !popup.isOpen() && otherPopup.isOpen();
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(&other.window, &deactivate);
            });
        });
    }));
    EXPECT_TRUE(secondEnded);
    EXPECT_TRUE(secondOpenAfterFirstClosed);
    EXPECT_EQ(card.parentWidget(), nullptr);
}

TEST(OptionPopup, TheWindowClosingOrThePopupGoingEndsTheLoopSafely) {
    test::application();
    Panel panel(200, 100);
    {
        DocumentStandIn doc;
        OptionPopupView popup;
        popup.setChildView(&panel);
        bool closedFirst = false;
        EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
            doc.window.close();
            closedFirst = !popup.isOpen();
        }));
        EXPECT_TRUE(closedFirst);
        EXPECT_EQ(panel.parentWidget(), nullptr);
    }
    {
        DocumentStandIn doc;
        auto* popup = new OptionPopupView;
        popup->setChildView(&panel);
        QPointer<OptionWindow> overlay;
        EXPECT_TRUE(runPopup(popup, doc.anchor, &doc.window, [&] {
            overlay = popup->optionWindow();
            delete popup;
        }));
        EXPECT_EQ(panel.parentWidget(), nullptr) << "the borrowed child survives";
        EXPECT_EQ(overlay, nullptr) << "the overlay goes with its popup";
    }
    {
        // The document window destroyed while the popup is open: the popup closes as the window
        // goes, handing the child back, and lives on without its overlay.
        auto* doc = new DocumentStandIn;
        OptionPopupView popup;
        popup.setChildView(&panel);
        QPointer<OptionWindow> overlay;
        EXPECT_TRUE(runPopup(&popup, doc->anchor, &doc->window, [&] {
            overlay = popup.optionWindow();
            delete doc;
        }));
        EXPECT_FALSE(popup.isOpen());
        EXPECT_EQ(overlay, nullptr);
        EXPECT_EQ(popup.parentWidget(), nullptr);
        EXPECT_EQ(panel.parentWidget(), nullptr);
    }
}

TEST(OptionPopup, DroppedFilesThatPassTheCheckGoToTheDocumentAfterClosing) {
    test::application();
    DocumentStandIn doc;
    OptionPopupView popup;
    Panel panel(200, 100);
    QWidget canvas;
    popup.setChildView(&panel);
    popup.setVwDVD(&canvas);

    const auto mime = [](const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    };
    const QUrl movie = QUrl::fromLocalFile("/tmp/a movie.mov");
    const QUrl unknown = QUrl::fromLocalFile("/tmp/b.xyz");
    const QUrl picture = QUrl::fromLocalFile("/tmp/c.GIF");
    const QUrl remote("https://tavlo.example.org/d.mov");

    // No check set yet: nothing is taken.
    std::unique_ptr<QMimeData> good(mime({movie}));
    EXPECT_FALSE(popup.draggingEntered(good.get()));
    popup.setFileCheck([](const QString& name) {
        const QString ext = QFileInfo(name).suffix().toLower();
        return ext == "mov" || ext == "gif";
    });

    Posts added(notifications::kFilesAdded);
    bool openWhenPosted = true;
    NotificationCenter::Token watch = NotificationCenter::defaultCenter().addObserver(
        notifications::kFilesAdded, nullptr, [&](const Notification&) { openWhenPosted = popup.isOpen(); });

    const struct {
        const char* what;
        QList<QUrl> urls;
        bool accepted;
    } drags[] = {
        {"only unknown extensions", {unknown}, false},
        {"addresses that are not files", {remote}, false},
        {"nothing", {}, false},
        {"one good among others", {unknown, remote, movie}, true},
        {"a picture the canvas would refuse", {picture}, true},
    };
    EXPECT_TRUE(runPopup(&popup, doc.anchor, &doc.window, [&] {
        OptionWindow* overlay = popup.optionWindow();
        for (const auto& d : drags) {
            std::unique_ptr<QMimeData> data(mime(d.urls));
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(overlay, &enter);
            EXPECT_EQ(enter.isAccepted(), d.accepted) << d.what;
            QDragMoveEvent move(QPoint(60, 60), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(overlay, &move);
            EXPECT_EQ(move.isAccepted(), d.accepted) << d.what;
        }
        EXPECT_TRUE(popup.isOpen()) << "refused drags leave it open";
        EXPECT_TRUE(added.seen.empty());

        std::unique_ptr<QMimeData> data(mime({movie, unknown, picture, remote}));
        QDropEvent drop(QPointF(60, 60), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &drop);
    }));
    ASSERT_EQ(added.seen.size(), 1u);
    const Notification& n = added.seen[0];
    EXPECT_EQ(n.sender, &canvas);
    EXPECT_EQ(n.userInfo.keys(), QStringList{"files"}) << "no index: appended at the end";
    const QVariantList files = n.userInfo.value("files").toList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toUrl(), movie);
    EXPECT_EQ(files[1].toUrl(), picture) << "no photo check here";
    EXPECT_FALSE(openWhenPosted) << "posted after closing";
    EXPECT_EQ(panel.parentWidget(), nullptr);
}

TEST(OptionPopup, DrawsTheBodyArrowAndACentredHeader) {
    test::application();
    const auto draw = [](OptionPopupView& popup) {
        popup.resize(214, 188);
        return popup.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto grey = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); };
    // Bounds of the pixels of one kind inside the header band.
    const auto bounds = [](const QImage& image, const std::function<bool(QColor)>& kind) {
        QRect found;
        for (int y = 22; y < 58; ++y)
            for (int x = 6; x < 208; ++x)
                if (kind(image.pixelColor(x, y))) found |= QRect(x, y, 1, 1);
        return found;
    };
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };

    OptionPopupView plain;
    plain.setTitle("Disk Capacity");
    plain.setIcon(QImage());
    const QImage image = draw(plain);
    saveLook(&plain, "option-popup-plain");

    EXPECT_EQ(qAlpha(image.pixel(107, 4)), 0) << "above the body";
    EXPECT_LT(qAlpha(image.pixel(1, 100)), 40) << "beside the body: the shadow's edge at most";
    EXPECT_GT(grey(image, 107, 23), 60) << "the glossy band at the header's top";
    EXPECT_LT(grey(image, 107, 55), 40) << "the header's dark lower part";
    EXPECT_NEAR(grey(image, 107, 120), 46, 1) << "the body's flat grey";
    EXPECT_NEAR(grey(image, 107, 172), 46, 1) << "inside the arrow";
    EXPECT_EQ(qAlpha(image.pixel(80, 180)), 0) << "beside the arrow";
    EXPECT_LT(grey(image, 107, 61), grey(image, 107, 64) - 15) << "the separator";
    const QRect title = bounds(image, white);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR(title.center().x(), 107, 2) << "no icon: the title centred alone";

    OptionPopupView withIcon;
    withIcon.setTitle("Themes");
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    withIcon.setIcon(icon);
    const QImage both = draw(withIcon);
    const QRect red = bounds(both, [](QColor c) { return c.red() > 200 && c.green() < 60; });
    const QRect text = bounds(both, white);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(red.size(), QSize(20, 20));
    EXPECT_GE(text.left() - red.right() - 1, 9) << "a gap of 10 before the title";
    EXPECT_NEAR((red.left() + text.right()) / 2.0, 107, 2.5) << "icon and title centred together";
}

namespace {

// A document window with the real option bar along its bottom, wide enough for all its controls.
struct DocumentWithBar {
    explicit DocumentWithBar(int height) {
        window.resize(1000, height);
        bar = new OptionBarView(&window);
        bar->setGeometry(0, height - OptionBarView::kBarHeight, 1000, OptionBarView::kBarHeight);
        window.show();
    }
    QWidget window;
    OptionBarView* bar = nullptr;
};

class SilentPlayer : public SoundtrackPlayer {
public:
    void loadFile(const QString&) override {}
    void play() override {}
    void stop() override {}
    void setVolume(double) override {}
};

} // namespace

TEST(OptionPopup, TheThemeListPickedInThePopupClosesItBeforeTheChoiceArrives) {
    test::application();
    DocumentWithBar doc(600);
    ThemeView themes;
    themes.calculateFrame();
    ASSERT_GT(themes.themeCount(), 1);
    OptionPopupView popup;
    popup.setChildView(&themes);
    popup.setTitle("Themes");
    popup.setIcon(QImage());

    test::AllPosts posts;
    bool closedWhenChosen = false;
    NotificationCenter::Token watch = NotificationCenter::defaultCenter().addObserver(
        notifications::kThemeSelected, &themes,
        [&](const Notification&) { closedWhenChosen = !popup.isOpen(); });
    EXPECT_TRUE(runPopup(&popup, doc.bar->btnTheme(), &doc.window, [&] {
        EXPECT_EQ(popup.scrollView(), nullptr);
        saveLook(&doc.window, "option-popup-themes");
        test::enter(&themes, {10, 10});
        test::sendMouse(&themes, QEvent::MouseMove, {100, 60}, Qt::NoButton); // row 1
        test::click(&themes, {100, 60});
    }));
    EXPECT_TRUE(closedWhenChosen);
    EXPECT_EQ(themes.selectedIndex(), 1);
    EXPECT_EQ(themes.parentWidget(), nullptr);
    const QStringList order = posts.names.filter(QRegularExpression("OptionPopupDone|ThemeSelected"));
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order.mid(0, 2), (QStringList{"OptionPopupDone", "ThemeSelected"}));

    // In a window too low for the list, it scrolls inside the cut popup.
    DocumentWithBar low(360);
    EXPECT_TRUE(runPopup(&popup, low.bar->btnTheme(), &low.window, [&] {
        ASSERT_NE(popup.scrollView(), nullptr);
        EXPECT_EQ(popup.geometry().top(), 50);
        saveLook(&low.window, "option-popup-themes-scrolled");
        popup.onPopupDone();
    }));
    EXPECT_EQ(themes.parentWidget(), nullptr);
}

TEST(OptionPopup, TheSoundtrackCardTakenOutOfThePopupReportsItsVolume) {
    test::application();
    DocumentWithBar doc(600);
    SoundView card(nullptr, std::make_unique<SilentPlayer>());
    card.setSoundtrack(QString());
    card.setVolume(0.25);
    OptionPopupView popup;
    popup.setChildView(&card);
    popup.setTitle("Menu Soundtrack");
    popup.setIcon(QImage());

    Posts volume(notifications::kVolumeChanged);
    EXPECT_TRUE(runPopup(&popup, doc.bar->btnSound(), &doc.window, [&] {
        EXPECT_EQ(card.parentWidget(), &popup);
        saveLook(&doc.window, "option-popup-soundtrack");
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&doc.window, &deactivate);
    }));
    EXPECT_EQ(card.parentWidget(), nullptr);
    std::vector<Notification> fromCard;
    for (const Notification& n : volume.seen)
        if (n.sender == &card && n.userInfo.contains(notifications::kVolumeKey)) fromCard.push_back(n);
    ASSERT_EQ(fromCard.size(), 1u);
    EXPECT_DOUBLE_EQ(fromCard[0].userInfo.value(notifications::kVolumeKey).toDouble(), 0.25);
}
