// The desktop's services the application hands work to: opening a web page in the user's default
// browser. One shared object, which tests replace with a fake that records what was asked.
#pragma once

#include <QUrl>

class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the address in the default browser; answers whether the desktop took it. Only web
    // addresses are opened.
    virtual bool openURL(const QUrl& url);

    // The process-wide workspace: the desktop's own unless one was put in its place.
    static Workspace& shared();
    // Puts `replacement` (not owned; it must outlive its use) in place of the desktop's; null
    // puts the desktop's back.
    static void setShared(Workspace* replacement);
};
