// The application object: it refuses to quit while a burn holds the burn lock, whichever way the
// quit was asked for (terminate(), QCoreApplication::quit(), closing the last window).
#pragma once

#include <functional>

#include <QApplication>

class AppDelegate;

class MyApplication : public QApplication {
    Q_OBJECT

public:
    static constexpr char kCannotQuitTitle[] = "Cannot Quit Tavlo";
    static constexpr char kCannotQuitText[] = "Cannot quit while a burn is in progress";

    MyApplication(int& argc, char** argv);

    void setDelegate(AppDelegate* delegate_) { delegate = delegate_; }
    AppDelegate* appDelegate() const { return delegate; }
    // Called when a quit is refused; until the windows bring their alert, the refusal is logged.
    void setQuitRefusedHandler(std::function<void()> handler) { quitRefused = std::move(handler); }

    // Asked after the burn lock, before every quit: the documents close one by one, and a refusal
    // stops the quit.
    void setCloseDocumentsHandler(std::function<bool()> handler) { closeDocuments = std::move(handler); }
    // Quits unless the burn lock is held; answers whether the quit goes ahead.
    bool terminate();

protected:
    bool event(QEvent* event) override;

private:
    bool mayQuit();

    AppDelegate* delegate = nullptr; // not owned
    std::function<void()> quitRefused;
    std::function<bool()> closeDocuments;
};
