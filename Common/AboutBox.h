// The about box: the bundled page "about.html" in a text browser. The page reaches the application
// through four calls of its script object "Dorvik" and nothing else: "{{getString:KEY}}" and
// "{{getImage:NAME}}" placeholders are filled with the answers of getString and getImage before
// display, and links in the "dorvik:" scheme call link ("dorvik:link:ADDRESS") and closeView
// ("dorvik:closeView"). There is no script engine; link opens web addresses only.
#pragma once

#include <QTextBrowser>

class AppResources;
class WorkspaceService;

class AboutBox : public QTextBrowser {
    Q_OBJECT

public:
    static constexpr char kPageName[] = "about.html";
    static constexpr char kScriptScheme[] = "dorvik";
    static constexpr char kCopyright[] = "Copyright © 2025 The Tavlo Pro project. All rights reserved.";
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;

    // `workspace` opens the page's links; both outlive the box.
    explicit AboutBox(WorkspaceService& workspace, const AppResources& resources, QWidget* parent = nullptr);
    explicit AboutBox(WorkspaceService& workspace, QWidget* parent = nullptr);

    // Shows the bundled page with its placeholders filled. `reload` does the same.
    void load();
    void reload() { load(); }

    // --- the page's calls ---
    QString getString(const QString& key) const;
    // "<img src='...'>" naming the bundled image; an unknown name gives an empty source.
    QString getImage(const QString& name) const;
    // Opens an http or https address in the browser; anything else is refused and logged.
    void link(const QString& address);
    // Closes the window the box is in.
    void closeView();

    // The page text with every getString and getImage placeholder replaced by this box's answer,
    // in one pass: an answer is never read for placeholders itself. Other text stays as written.
    QString fillPlaceholders(const QString& page) const;

private:
    void followLink(const QUrl& url);

    WorkspaceService& workspace;
    const AppResources& resources;
};
