// The preferences window's controller: the toolbar of two panes, General and Advanced, the
// switch between them with a resize that keeps the window's top edge in place, and the five
// settings the panes show and write.
#pragma once

#include <memory>

#include <QObject>
#include <QRect>
#include <QStringList>

class AppResources;
class PreferencesWindow;
class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QPropertyAnimation;
class QToolBar;
class QWidget;
class Settings;

class PreferencesController : public QObject {
    Q_OBJECT

public:
    static constexpr char kToolbarIdentifier[] = "Preferences Toolbar";
    static constexpr char kGeneralIdentifier[] = "TOOLBAR_GENERAL";
    static constexpr char kAdvancedIdentifier[] = "TOOLBAR_ADVANCED";
    static constexpr char kAwakeLog[] = "PreferencesController.awakeFromNib";
    static constexpr int kResizeMilliseconds = 200;

    // Builds the window with the General pane shown. The settings and resources outlive it.
    explicit PreferencesController(Settings& settings, const AppResources& resources);
    ~PreferencesController() override;

    PreferencesWindow* window() const { return window_.get(); }
    QWidget* generalView() const { return general; }
    QWidget* advancedView() const { return advanced; }
    QToolBar* toolbar() const { return toolbar_; }
    // The toolbar's item for an identifier; null for any other.
    QAction* toolbarItem(const QString& identifier) const;

    // Asked each time the window is shown again; there is nothing to prepare.
    void setPreferencesUI() {}

    // Shows the Advanced pane for the "TOOLBAR_ADVANCED" item and the General pane for any other
    // item; null means the toolbar's selected item.
    void setPrefView(QAction* item);

    // Whether a pane switch of a visible window animates its resize (tests turn it off).
    void setAnimated(bool animated_) { animated = animated_; }

    static QStringList toolbarAllowedItemIdentifiers();
    static QStringList toolbarDefaultItemIdentifiers() { return toolbarAllowedItemIdentifiers(); }
    static QStringList toolbarSelectableItemIdentifiers() { return toolbarAllowedItemIdentifiers(); }

private:
    void awakeFromNib();
    QAction* makeToolbarItem(const QString& identifier);
    QWidget* makeGeneralPane();
    QWidget* makeAdvancedPane();
    QAbstractButton* settingBox(QWidget* pane, const char* key, const QString& text);
    // Shows every control with the current value of its setting.
    void showSettings();

    Settings& settings;
    const AppResources& resources;
    std::unique_ptr<PreferencesWindow> window_;
    QToolBar* toolbar_ = nullptr;         // owned by the window
    QActionGroup* items = nullptr;        // owned by the toolbar
    QWidget* general = nullptr;           // owned by the window
    QWidget* advanced = nullptr;          // owned by the window
    QButtonGroup* dvdType = nullptr;      // owned by the General pane
    QList<QAbstractButton*> boxes;        // the settings' check boxes, each named after its key
    QPropertyAnimation* resize = nullptr; // owned by the window
    QRect targetFrame;                    // where the last resize ends
    bool animated = true;
};
