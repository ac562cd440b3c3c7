#include "MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QSplitter>

#include "AppDelegate.h"
#include "DocumentWindow.h"
#include "MediaBrowserView.h"
#include "MyApplication.h"
#include "MyDocumentController.h"
#include "Settings.h"
#include "UserGuide.h"
#include "Workspace.h"

namespace {

// The application's delegate, when the program runs as MyApplication.
AppDelegate* appDelegate() {
    auto* app = qobject_cast<MyApplication*>(QCoreApplication::instance());
    return app ? app->appDelegate() : nullptr;
}

} // namespace

void MainMenu::install(DocumentWindow& window, MyDocumentController& controller) {
    QMenuBar* bar = window.menuBar();
    auto add = [&](QMenu* menu, const QString& title, QKeySequence keys, auto slot) {
        QAction* action = menu->addAction(title);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, &window, slot);
        QObject::connect(menu, &QMenu::aboutToShow, action, [action, &controller] {
            action->setEnabled(controller.validateUserInterfaceItem(action));
        });
        return action;
    };
    QMenu* file = bar->addMenu(QObject::tr("&File"));
    add(file, QObject::tr("New"), QKeySequence::New, [&controller] { controller.newDocument(); });
    add(file, QObject::tr("Open…"), QKeySequence::Open, [&controller] { controller.openDocuments(); });
    file->addSeparator();
    add(file, QObject::tr("Save"), QKeySequence::Save, [&window] { window.save(); });
    add(file, QObject::tr("Save As…"), QKeySequence::SaveAs, [&window] { window.saveAs(); });
    add(file, QObject::tr("Close"), QKeySequence::Close, [&window] { window.close(); });
    file->addSeparator();
    QAction* preferences = add(file, kPreferencesTitle, QKeySequence::Preferences, [] {
        if (AppDelegate* delegate = appDelegate()) delegate->onPreferences();
    });
    preferences->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    add(file, QObject::tr("Quit"), QKeySequence::Quit, [] {
        if (auto* app = qobject_cast<MyApplication*>(QCoreApplication::instance())) app->terminate();
    });

    QMenu* view = bar->addMenu(QObject::tr("&View"));
    QAction* browser = add(view, DocumentWindow::kHideMediaBrowser, QKeySequence(),
                           [&window] { window.toggleMediaBrowser(); });
    window.setMediaBrowserItem(browser);

    QMenu* help = bar->addMenu(QObject::tr("&Help"));
    add(help, kUserGuideTitle, QKeySequence::HelpContents,
        [] { Workspace::shared().openURL(UserGuide::url(Settings::standardSettings())); });
    add(help, kLogFileTitle, QKeySequence(),
        [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AppDelegate::logPath())); });
    help->addSeparator();
    QAction* about = add(help, kAboutTitle, QKeySequence(), [] {
        if (AppDelegate* delegate = appDelegate()) delegate->onAbout();
    });
    about->setMenuRole(QAction::AboutRole);
}
