#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include "AppDelegate.h"
#include "AppResources.h"
#include "PreferencesController.h"
#include "PreferencesWindow.h"
#include "Settings.h"

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/FakeWorkspace.h"
#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

const QVariantMap kRegistered = {
    {settings::kNoDualLayer, false},    {settings::kDvdType, 0},
    {settings::kPromptCreateIso, true}, {settings::kBackgroundPreviews, true},
    {settings::kAutoStartDvd, false},
};

// A settings file of the test's own, with the launch defaults registered.
class TestSettings {
public:
    explicit TestSettings(const char* name) : file(test::processFolder() + "/" + name + ".conf") {
        QFile::remove(file);
        settings = std::make_unique<Settings>(file);
        settings->registerDefaults(kRegistered);
    }
    QVariant written(const char* key) {
        settings->synchronize();
        return QSettings(file, QSettings::IniFormat).value(key);
    }

    QString file;
    std::unique_ptr<Settings> settings;
};

template <typename T> T* child(QWidget* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

void pressEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void saveLook(QWidget* window, const char* name) {
    QDir().mkpath(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks");
    window->grab().save(QStringLiteral(MARL_TEST_DATA_DIR) + "/looks/" + name + ".png");
}

} // namespace

TEST(Preferences, ToolbarOfTwoExclusiveItemsWithGeneralFirstAndSelected) {
    test::application();
    TestSettings s("prefs-toolbar");
    test::LogCapture logs;
    PreferencesController controller(*s.settings, AppResources::current());
    EXPECT_TRUE(logs.contains(PreferencesController::kAwakeLog));

    QToolBar* toolbar = controller.toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->objectName(), "Preferences Toolbar");
    EXPECT_EQ(toolbar->parentWidget(), controller.window());
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_FALSE(toolbar->isFloatable());
    EXPECT_EQ(toolbar->contextMenuPolicy(), Qt::PreventContextMenu) << "not customisable";
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "icon and label";

    const QStringList identifiers{"TOOLBAR_GENERAL", "TOOLBAR_ADVANCED"};
    EXPECT_EQ(PreferencesController::toolbarAllowedItemIdentifiers(), identifiers);
    EXPECT_EQ(PreferencesController::toolbarDefaultItemIdentifiers(), identifiers);
    EXPECT_EQ(PreferencesController::toolbarSelectableItemIdentifiers(), identifiers);
    ASSERT_EQ(toolbar->actions().size(), 2);
    const QString labels[] = {"General", "Advanced"};
    for (int i = 0; i < 2; ++i) {
        QAction* item = toolbar->actions().at(i);
        EXPECT_EQ(item->objectName(), identifiers[i]);
        EXPECT_EQ(item->text(), labels[i]);
        EXPECT_FALSE(item->icon().isNull()) << identifiers[i].toStdString();
        EXPECT_TRUE(item->isCheckable());
        EXPECT_TRUE(item->actionGroup() && item->actionGroup()->isExclusive());
        EXPECT_EQ(controller.toolbarItem(identifiers[i]), item);
    }
    EXPECT_EQ(controller.toolbarItem("TOOLBAR_OTHER"), nullptr);
    EXPECT_TRUE(controller.toolbarItem("TOOLBAR_GENERAL")->isChecked());
    controller.toolbarItem("TOOLBAR_ADVANCED")->trigger();
    EXPECT_FALSE(controller.toolbarItem("TOOLBAR_GENERAL")->isChecked()) << "exclusive";
}

TEST(Preferences, FirstShowIsTheGeneralPaneUnderTheWindowsOwnTitleWithItsLabelsLocalised) {
    test::application();
    TestSettings s("prefs-first");
    PreferencesController controller(*s.settings, AppResources::current());
    PreferencesWindow* window = controller.window();
    EXPECT_EQ(window->contentView(), controller.generalView());
    EXPECT_EQ(window->windowTitle(), "Preferences") << "the title, not the General item's label";
    EXPECT_EQ(window->height(), window->toolbarHeight() + controller.generalView()->height());
    EXPECT_EQ(controller.generalView()->pos(), QPoint(0, window->toolbarHeight()));

    // Every text of the General pane came from the tables; none is left as a key.
    const AppResources& res = AppResources::current();
    const QList<QAbstractButton*> buttons = controller.generalView()->findChildren<QAbstractButton*>();
    EXPECT_EQ(buttons.size(), 5);
    for (QAbstractButton* button : buttons)
        EXPECT_FALSE(button->text().startsWith('[')) << button->text().toStdString();
    for (QLabel* label : controller.generalView()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().startsWith('[')) << label->text().toStdString();
    EXPECT_EQ(child<QAbstractButton>(controller.generalView(), "auto_start_dvd")->text(),
              res.getString("prefs.auto_start_dvd", "?"));
    EXPECT_EQ(child<QAbstractButton>(controller.generalView(), "dvd_type.2")->text(),
              res.getString("prefs.dvd_type.pal", "?"));
    EXPECT_EQ(child<QAbstractButton>(controller.advancedView(), "no_dual_layer")->text(),
              res.getString("prefs.no_dual_layer", "?"));

    controller.setAnimated(false);
    window->show();
    saveLook(window, "preferences-general");
    controller.toolbarItem("TOOLBAR_ADVANCED")->trigger();
    saveLook(window, "preferences-advanced");
}

TEST(Preferences, PaneSwitchKeepsTheTopEdgeAndChangesTheHeightByThePanesDifference) {
    test::application();
    TestSettings s("prefs-switch");
    PreferencesController controller(*s.settings, AppResources::current());
    controller.setAnimated(false);
    PreferencesWindow* window = controller.window();
    window->move(100, 120);
    window->show();
    QWidget* general = controller.generalView();
    QWidget* advanced = controller.advancedView();
    ASSERT_NE(general->height(), advanced->height()) << "the panes differ, so the switch shows";
    const QRect start = window->geometry();

    QAction* advancedItem = controller.toolbarItem("TOOLBAR_ADVANCED");
    QAction* generalItem = controller.toolbarItem("TOOLBAR_GENERAL");
    QAction stranger("Stranger");
    stranger.setObjectName("TOOLBAR_OTHER");

    const struct {
        QAction* item;
        QWidget* pane;
        QString title;
    } steps[] = {
        {advancedItem, advanced, "Advanced"},
        {advancedItem, advanced, "Advanced"}, // the pane already shown: nothing changes
        {&stranger, general, "Stranger"},     // any other identifier is the General pane
        {advancedItem, advanced, "Advanced"},
        {generalItem, general, "General"},
    };
    for (const auto& step : steps) {
        controller.setPrefView(step.item);
        const QRect frame = window->geometry();
        EXPECT_EQ(window->contentView(), step.pane);
        EXPECT_EQ(frame.top(), start.top()) << "top edge fixed";
        EXPECT_EQ(frame.x(), start.x());
        EXPECT_EQ(frame.width(), start.width());
        EXPECT_EQ(frame.height(), start.height() - general->height() + step.pane->height());
        EXPECT_EQ(step.pane->pos(), QPoint(0, window->toolbarHeight())) << "the pane at the top";
        EXPECT_TRUE(step.pane->isVisible());
        EXPECT_FALSE((step.pane == general ? advanced : general)->isVisible());
        EXPECT_EQ(window->windowTitle(), step.title);
    }

    // Without an item: the selected item's pane and label.
    advancedItem->trigger();
    window->setWindowTitle("changed");
    controller.setPrefView(nullptr);
    EXPECT_EQ(window->windowTitle(), "changed") << "Advanced is selected and already shown";
    generalItem->setChecked(true);
    controller.setPrefView(nullptr);
    EXPECT_EQ(window->contentView(), general);
    EXPECT_EQ(window->windowTitle(), "General");
}

TEST(Preferences, AnimatedSwitchEndsWhereTheDirectOneDoes) {
    test::application();
    TestSettings s("prefs-animated");
    PreferencesController controller(*s.settings, AppResources::current());
    PreferencesWindow* window = controller.window();
    window->move(80, 90);
    window->show();
    const QRect start = window->geometry();
    const int difference = controller.advancedView()->height() - controller.generalView()->height();

    controller.toolbarItem("TOOLBAR_ADVANCED")->trigger();
    // A second switch while the first still runs counts from where the first would end.
    controller.toolbarItem("TOOLBAR_GENERAL")->trigger();
    controller.toolbarItem("TOOLBAR_ADVANCED")->trigger();
    const QRect end(start.x(), start.y(), start.width(), start.height() + difference);
    EXPECT_TRUE(test::processEventsUntil([&] { return window->geometry() == end; }, 5000))
        << window->geometry().height() << " for " << end.height();
    EXPECT_EQ(window->contentView(), controller.advancedView());
    EXPECT_EQ(window->windowTitle(), "Advanced");
}

TEST(Preferences, EscapeClosesAfterTheBaseHandlingAndClosingCommitsAnEdit) {
    test::application();
    TestSettings s("prefs-escape");
    PreferencesController controller(*s.settings, AppResources::current());
    PreferencesWindow* window = controller.window();

    // A field being edited gives up its edit when the window closes.
    auto* field = new QLineEdit(controller.generalView());
    int commits = 0;
    QObject::connect(field, &QLineEdit::editingFinished, [&] { ++commits; });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(test::processEventsUntil([&] { return window->isActiveWindow(); }));
    field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return field->hasFocus(); }));
    field->setText("typed");

    // Other keys leave it open; Escape, sent to the focused control, reaches the window and closes it.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(field, &other);
    EXPECT_TRUE(window->isVisible());
    test::LogCapture logs;
    pressEscape(field);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(logs.lines().contains(PreferencesWindow::kClosing)) << logs.lines().join('\n').toStdString();
    EXPECT_EQ(commits, 1) << "the edit committed on closing";
    EXPECT_FALSE(field->hasFocus());

    // Escape on the window itself, and the close button, close it the same way.
    window->show();
    pressEscape(window);
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(controller.window(), nullptr) << "closing only hides";
}

TEST(Preferences, TheFiveSettingsShowTheirValuesAndAreWrittenOnChange) {
    test::application();
    TestSettings s("prefs-values");
    PreferencesController controller(*s.settings, AppResources::current());
    QWidget* general = controller.generalView();
    QWidget* advanced = controller.advancedView();

    // Unset: the registered defaults show; nothing is written by showing them.
    EXPECT_TRUE(child<QAbstractButton>(general, "dvd_type.0")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>(general, "auto_start_dvd")->isChecked());
    EXPECT_TRUE(child<QAbstractButton>(general, "prompt_create_iso")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>(advanced, "no_dual_layer")->isChecked());
    EXPECT_TRUE(child<QAbstractButton>(advanced, "background_previews")->isChecked());
    EXPECT_TRUE(QSettings(s.file, QSettings::IniFormat).allKeys().isEmpty());

    const struct {
        QWidget* pane;
        const char* control;
        const char* key;
        QVariant written;
    } clicks[] = {
        {general, "dvd_type.1", "dvd_type", 1},
        {general, "dvd_type.2", "dvd_type", 2},
        {general, "dvd_type.0", "dvd_type", 0},
        {general, "auto_start_dvd", "auto_start_dvd", true},
        {general, "prompt_create_iso", "prompt_create_iso", false},
        {advanced, "no_dual_layer", "no_dual_layer", true},
        {advanced, "background_previews", "background_previews", false},
        {advanced, "background_previews", "background_previews", true},
    };
    for (const auto& c : clicks) {
        child<QAbstractButton>(c.pane, c.control)->click();
        EXPECT_EQ(s.settings->objectForKey(c.key), c.written) << c.control;
        EXPECT_EQ(s.written(c.key).toString(), c.written.toString()) << c.control;
    }

    // Values changed elsewhere show when the window is shown again; a dvd_type that is neither
    // NTSC nor PAL, or no number at all, is the automatic choice, as the production reads it.
    const struct {
        QVariant stored;
        const char* checked;
    } types[] = {{1, "dvd_type.1"},
                 {2, "dvd_type.2"},
                 {7, "dvd_type.0"},
                 {-1, "dvd_type.0"},
                 {QString("PAL"), "dvd_type.0"},
                 {QString("2"), "dvd_type.2"}};
    for (const auto& t : types) {
        s.settings->setObject(t.stored, settings::kDvdType);
        s.settings->setBool(false, settings::kNoDualLayer);
        controller.window()->show();
        EXPECT_TRUE(child<QAbstractButton>(general, t.checked)->isChecked())
            << t.stored.toString().toStdString();
        EXPECT_FALSE(child<QAbstractButton>(advanced, "no_dual_layer")->isChecked());
        EXPECT_EQ(s.settings->objectForKey(settings::kDvdType), t.stored) << "showing writes nothing";
        controller.window()->hide();
    }
}

TEST(Preferences, OneControllerForTheApplicationCentredWhenHiddenAndTheLastPaneComesBack) {
    test::application();
    TestSettings s("prefs-delegate");
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>(), s.settings.get(), nullptr,
                         std::make_shared<test::FakeWorkspace>());
    EXPECT_EQ(delegate.preferencesController(), nullptr) << "made at the first request";
    delegate.onPreferences();
    PreferencesController* controller = delegate.preferencesController();
    ASSERT_NE(controller, nullptr);
    controller->setAnimated(false);
    PreferencesWindow* window = controller->window();
    EXPECT_TRUE(window->isVisible());
    const QPoint centre = window->screen()->availableGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2)
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " " << centre.x()
        << "," << centre.y();
    EXPECT_TRUE(test::processEventsUntil([&] { return window->isActiveWindow(); }));

    // Visible: the same controller, not moved.
    window->move(10, 20);
    const QPoint placed = window->pos();
    delegate.onPreferences();
    EXPECT_EQ(delegate.preferencesController(), controller);
    EXPECT_EQ(window->pos(), placed);

    // Closed on Advanced: shown again centred, on Advanced.
    controller->toolbarItem("TOOLBAR_ADVANCED")->trigger();
    pressEscape(window);
    ASSERT_FALSE(window->isVisible());
    delegate.onPreferences();
    EXPECT_EQ(delegate.preferencesController(), controller);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->contentView(), controller->advancedView());
    EXPECT_EQ(window->windowTitle(), "Advanced");
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2)
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " " << centre.x()
        << "," << centre.y();
}
