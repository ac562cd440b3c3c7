#include "PreferencesController.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "AppResources.h"
#include "MarlLog.h"
#include "PreferencesWindow.h"
#include "Settings.h"

namespace {

constexpr char kTitleKey[] = "prefs.title";
constexpr char kTitleDefault[] = "Preferences";

struct ToolbarItem {
    const char* identifier;
    const char* labelKey;
    const char* labelDefault;
    const char* image;
};
const ToolbarItem kToolbarItems[] = {
    {PreferencesController::kGeneralIdentifier, "prefs.general", "General", "prefs.general.tiff"},
    {PreferencesController::kAdvancedIdentifier, "prefs.advanced", "Advanced", "prefs.advanced.tiff"},
};

// The "dvd_type" choices in the order of their values.
struct DvdTypeChoice {
    int value;
    const char* label;
};
const DvdTypeChoice kDvdTypes[] = {
    {0, "[prefs.dvd_type.automatic]"},
    {1, "[prefs.dvd_type.ntsc]"},
    {2, "[prefs.dvd_type.pal]"},
};
constexpr char kDvdTypeLabel[] = "[prefs.dvd_type]";
constexpr char kAutoStartLabel[] = "[prefs.auto_start_dvd]";
constexpr char kPromptIsoLabel[] = "[prefs.prompt_create_iso]";
// The Advanced pane is not localised from labels: its texts come straight from the tables.
constexpr char kNoDualLayerKey[] = "prefs.no_dual_layer";
constexpr char kNoDualLayerDefault[] = "Never plan for a dual-layer disc";
constexpr char kBackgroundKey[] = "prefs.background_previews";
constexpr char kBackgroundDefault[] = "Keep the preview up to date in the background";

constexpr int kPaneWidth = 480;
constexpr int kPaneMargin = 20;
constexpr int kIconSize = 32;

const ToolbarItem* findItem(const QString& identifier) {
    for (const ToolbarItem& item : kToolbarItems)
        if (identifier == item.identifier) return &item;
    return nullptr;
}

QWidget* newPane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->hide();
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    return pane;
}

void fixPaneSize(QWidget* pane) {
    qobject_cast<QVBoxLayout*>(pane->layout())->addStretch();
    pane->setFixedSize(kPaneWidth, pane->sizeHint().height());
}

} // namespace

PreferencesController::PreferencesController(Settings& settings_, const AppResources& resources_)
    : settings(settings_), resources(resources_), window_(std::make_unique<PreferencesWindow>()) {
    window_->setFixedWidth(kPaneWidth);
    general = makeGeneralPane();
    advanced = makeAdvancedPane();
    showSettings();
    connect(window_.get(), &PreferencesWindow::shown, this, &PreferencesController::showSettings);
    awakeFromNib();
}

PreferencesController::~PreferencesController() = default;

QStringList PreferencesController::toolbarAllowedItemIdentifiers() {
    return {kGeneralIdentifier, kAdvancedIdentifier};
}

QAction* PreferencesController::toolbarItem(const QString& identifier) const {
    if (!items) return nullptr;
    for (QAction* action : items->actions())
        if (action->objectName() == identifier) return action;
    return nullptr;
}

void PreferencesController::awakeFromNib() {
    appLog(kAwakeLog);
    toolbar_ = new QToolBar;
    toolbar_->setObjectName(kToolbarIdentifier);
    // Not customisable: no moving, floating or context menu.
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(kIconSize, kIconSize));
    items = new QActionGroup(toolbar_);
    items->setExclusive(true);
    for (const QString& identifier : toolbarDefaultItemIdentifiers())
        if (QAction* item = makeToolbarItem(identifier)) toolbar_->addAction(item);
    toolbarItem(kGeneralIdentifier)->setChecked(true);
    window_->setToolbar(toolbar_);
    window_->resize(kPaneWidth, window_->toolbarHeight());

    setPrefView(nullptr);
    window_->setWindowTitle(resources.getString(kTitleKey, kTitleDefault));
    resources.initialiseLabels(general);
}

QAction* PreferencesController::makeToolbarItem(const QString& identifier) {
    const ToolbarItem* item = findItem(identifier);
    if (!item) return nullptr;
    auto* action = new QAction(QIcon(resources.pixmap(item->image)),
                               resources.getString(item->labelKey, item->labelDefault), items);
    action->setObjectName(item->identifier);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, action] { setPrefView(action); });
    return action;
}

void PreferencesController::setPrefView(QAction* item) {
    // Without an item the toolbar's selection decides, for the pane as for the title.
    QAction* chosen = item ? item : items->checkedAction();
    QWidget* pane = chosen && chosen->objectName() == kAdvancedIdentifier ? advanced : general;
    QWidget* current = window_->contentView();
    if (pane == current) return;

    // The top edge stays where it is: the height changes by the panes' difference. A resize still
    // under way counts from where it ends.
    const int difference = pane->height() - (current ? current->height() : 0);
    const bool running = resize && resize->state() == QAbstractAnimation::Running;
    const QRect from = running ? targetFrame : window_->geometry();
    if (running) resize->stop();
    targetFrame = QRect(from.x(), from.y(), from.width(), from.height() + difference);

    if (current) current->hide();
    window_->setContentView(nullptr);
    pane->hide();
    window_->setContentView(pane);
    window_->setMinimumHeight(0);
    window_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (animated && window_->isVisible()) {
        if (!resize) {
            resize = new QPropertyAnimation(window_.get(), "geometry", window_.get());
            resize->setDuration(kResizeMilliseconds);
            connect(resize, &QPropertyAnimation::finished, this,
                    [this] { window_->setFixedHeight(targetFrame.height()); });
        }
        resize->setStartValue(window_->geometry());
        resize->setEndValue(targetFrame);
        resize->start();
    } else {
        window_->setGeometry(targetFrame);
        window_->setFixedHeight(targetFrame.height());
    }
    pane->move(0, window_->toolbarHeight());
    pane->show();

    if (chosen) window_->setWindowTitle(chosen->text());
}

QAbstractButton* PreferencesController::settingBox(QWidget* pane, const char* key, const QString& text) {
    auto* box = new QCheckBox(text, pane);
    box->setObjectName(key);
    pane->layout()->addWidget(box);
    const QString name = key;
    connect(box, &QAbstractButton::clicked, this, [this, name](bool on) { settings.setBool(on, name); });
    boxes << box;
    return box;
}

QWidget* PreferencesController::makeGeneralPane() {
    QWidget* pane = newPane(window_.get());
    pane->setObjectName(kGeneralIdentifier);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(kDvdTypeLabel, pane));
    dvdType = new QButtonGroup(pane);
    for (const DvdTypeChoice& choice : kDvdTypes) {
        auto* button = new QRadioButton(choice.label, pane);
        button->setObjectName(QString(settings::kDvdType) + '.' + QString::number(choice.value));
        dvdType->addButton(button, choice.value);
        row->addWidget(button);
    }
    row->addStretch();
    qobject_cast<QVBoxLayout*>(pane->layout())->addLayout(row);
    connect(dvdType, &QButtonGroup::idClicked, this, [this](int value) {
        if (settings.integerForKey(settings::kDvdType) != value)
            settings.setInteger(value, settings::kDvdType);
    });
    settingBox(pane, settings::kAutoStartDvd, kAutoStartLabel);
    settingBox(pane, settings::kPromptCreateIso, kPromptIsoLabel);
    fixPaneSize(pane);
    return pane;
}

QWidget* PreferencesController::makeAdvancedPane() {
    QWidget* pane = newPane(window_.get());
    pane->setObjectName(kAdvancedIdentifier);
    settingBox(pane, settings::kNoDualLayer, resources.getString(kNoDualLayerKey, kNoDualLayerDefault));
    settingBox(pane, settings::kBackgroundPreviews, resources.getString(kBackgroundKey, kBackgroundDefault));
    fixPaneSize(pane);
    return pane;
}

void PreferencesController::showSettings() {
    for (QAbstractButton* box : boxes)
        box->setChecked(settings.boolForKey(box->objectName()));
    // Values other than NTSC and PAL mean "decided by the first movie", as the production reads them.
    const qint64 type = settings.integerForKey(settings::kDvdType);
    dvdType->button(type == 1 || type == 2 ? int(type) : 0)->setChecked(true);
}
