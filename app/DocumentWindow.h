// The window of one project, built in code: the authoring canvas beside the media browser's pane,
// the option bar below them, a toolbar with Burn and Preview, and a slot over the bottom of the
// content for the status bar, shown only during a burn. The window owns its document.
#pragma once

#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "Document.h"

class DVDView;
class DVDViewLink;
class MediaBrowserLink;
class MediaBrowserView;
class MyDocumentController;
class OptionBarView;
class QSplitter;

class DocumentWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr char kSaveQuestion[] = "Do you want to save the changes made to the document “%1”?";
    static constexpr char kSaveButton[] = "Save";
    static constexpr char kCancelButton[] = "Cancel";
    static constexpr char kDiscardButton[] = "Don't Save";
    static constexpr char kSaveTitle[] = "Save Project";
    // While both panes show, the browser (left) is at least this wide and the canvas (right) too.
    static constexpr int kBrowserMinimumWidth = 250;
    static constexpr int kCanvasMinimumWidth = 850;
    static constexpr char kShowMediaBrowser[] = "Show Media Browser";
    static constexpr char kHideMediaBrowser[] = "Hide Media Browser";

    // `maker` and `preview` are the program's own when null.
    explicit DocumentWindow(MyDocumentController* controller, std::unique_ptr<DocumentMaker> maker = nullptr,
                            std::unique_ptr<DocumentPreview> preview = nullptr);
    ~DocumentWindow() override;

    Document& document() { return *doc; }
    DVDView& canvas() { return *canvasView; }
    OptionBarView& optionBar() { return *options; }
    QWidget& statusSlot() { return *slot; }
    MediaBrowserView& browserPane() { return *browser; }
    QSplitter& splitter() { return *split; }

    // Lays `bar` (or nothing) over the bottom of the content, full width, above everything.
    void setStatusBarWidget(QWidget* bar);

    // Save, or Save As when the document has no file yet; false when cancelled or failed (the
    // error shown).
    bool save();
    bool saveAs();
    // Asks Save, Discard or Cancel for an edited document; whether the window may close.
    bool mayClose();

    // The media browser's pane: shown for every new or opened document, never saved.
    bool showMediaBrowser() const { return bShowMediaBrowser; }
    void toggleMediaBrowser();
    // Hides or shows the pane, lays the split out again and retitles the menu item.
    void displayMediaBrowser();
    // The window's menu item that toggles the pane.
    void setMediaBrowserItem(QAction* item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeStatusSlot();
    void updateTitle();

    QPointer<MyDocumentController> controller; // may go before a window closed late
    DVDView* canvasView = nullptr;
    std::unique_ptr<DVDViewLink> canvasLink; // the document's view of the canvas
    MediaBrowserView* browser = nullptr;
    std::unique_ptr<MediaBrowserLink> browserLink; // the document's view of the browser
    OptionBarView* options = nullptr;
    QSplitter* split = nullptr;
    QWidget* slot = nullptr;
    std::unique_ptr<Document> doc;
    QAction* mediaBrowserItem = nullptr;
    bool bShowMediaBrowser = true;
};
