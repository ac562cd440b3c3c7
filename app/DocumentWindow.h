// The window of one project, built in code: the authoring canvas beside the media browser's pane,
// the option bar below them, a toolbar with Burn and Preview, and a slot over the bottom of the
// content for the status bar, shown only during a burn. The window owns its document.
#pragma once

#include <memory>

#include <QMainWindow>

#include "Document.h"

class CanvasPlaceholder;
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

    // `maker` and `preview` are the program's own when null.
    explicit DocumentWindow(MyDocumentController* controller, std::unique_ptr<DocumentMaker> maker = nullptr,
                            std::unique_ptr<DocumentPreview> preview = nullptr);
    ~DocumentWindow() override;

    Document& document() { return *doc; }
    CanvasPlaceholder& canvas() { return *canvasView; }
    OptionBarView& optionBar() { return *options; }
    QWidget& statusSlot() { return *slot; }
    QWidget& browserPane() { return *browser; }
    QSplitter& splitter() { return *split; }

    // Lays `bar` (or nothing) over the bottom of the content, full width, above everything.
    void setStatusBarWidget(QWidget* bar);

    // Save, or Save As when the document has no file yet; false when cancelled or failed (the
    // error shown).
    bool save();
    bool saveAs();
    // Asks Save, Discard or Cancel for an edited document; whether the window may close.
    bool mayClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeStatusSlot();
    void updateTitle();

    MyDocumentController* controller;
    CanvasPlaceholder* canvasView = nullptr;
    QWidget* browser = nullptr;
    OptionBarView* options = nullptr;
    QSplitter* split = nullptr;
    QWidget* slot = nullptr;
    std::unique_ptr<Document> doc;
};
