#include "DocumentWindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "DVDMakerLink.h"
#include "DVDView.h"
#include "DVDViewLink.h"
#include "DialogService.h"
#include "MainMenu.h"
#include "MediaBrowserLink.h"
#include "MediaBrowserView.h"
#include "MyApplication.h"
#include "MyDocumentController.h"
#include "OptionBarView.h"
#include "OptionPopupView.h"
#include "PreviewLink.h"

DocumentWindow::DocumentWindow(MyDocumentController* controller_, std::unique_ptr<DocumentMaker> maker,
                               std::unique_ptr<DocumentPreview> preview)
    : controller(controller_) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The browser on the left keeps its width as the window grows; the canvas takes the rest.
    // With the browser hidden the canvas fills the split and the divider goes with it.
    split = new QSplitter(Qt::Horizontal, content);
    split->setChildrenCollapsible(false);
    browser = new MediaBrowserView(split);
    browser->setMinimumWidth(kBrowserMinimumWidth);
    browserLink = std::make_unique<MediaBrowserLink>(browser);
    canvasView = new DVDView(split);
    canvasView->setMinimumWidth(kCanvasMinimumWidth);
    canvasLink = std::make_unique<DVDViewLink>(canvasView);
    split->addWidget(browser);
    split->addWidget(canvasView);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    options = new OptionBarView(content);
    options->setFixedHeight(OptionBarView::kBarHeight);
    layout->addWidget(split, 1);
    layout->addWidget(options);
    setCentralWidget(content);

    slot = new QWidget(content);
    slot->hide();

    Document::Parts parts;
    parts.maker = maker ? std::move(maker) : std::make_unique<DVDMakerLink>();
    parts.preview = preview ? std::move(preview) : std::make_unique<PreviewLink>();
    parts.canvas = canvasLink.get();
    parts.browser = browserLink.get();
    parts.optionBar = options;
    if (auto* app = qobject_cast<MyApplication*>(QCoreApplication::instance()))
        parts.app = app->appDelegate();
    doc = std::make_unique<Document>(std::move(parts));
    doc->setWindow(this);
    doc->setStatusHost([this](QWidget* bar) { setStatusBarWidget(bar); });
    doc->optionPopup().setVwDVD(canvasView);
    connect(doc->burnAction(), &QAction::triggered, doc.get(), &Document::onBurn);
    connect(doc->previewAction(), &QAction::triggered, doc.get(), &Document::onPreview);
    doc->updateButtons();

    QToolBar* toolbar = addToolBar(tr("Toolbar"));
    toolbar->setObjectName("toolbar");
    toolbar->setMovable(false);
    toolbar->addAction(doc->burnAction());
    toolbar->addAction(doc->previewAction());

    if (controller) MainMenu::install(*this, *controller);
    displayMediaBrowser();
    connect(doc.get(), &Document::editedChanged, this, [this] { updateTitle(); });
    updateTitle();
    setMouseTracking(true);
    // The window's size, held to the screen it opens on.
    QSize size(1100, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

DocumentWindow::~DocumentWindow() {
    if (controller) controller->windowGone(this);
    // The views go first: the canvas lays out on the document's template.
    delete takeCentralWidget();
    doc.reset();
}

void DocumentWindow::updateTitle() {
    setWindowTitle(doc->displayName() + "[*]");
    setWindowModified(doc->isEdited());
}

void DocumentWindow::setStatusBarWidget(QWidget* bar) {
    const QList<QWidget*> old = slot->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : old)
        if (child != bar) child->setParent(nullptr);
    if (!bar) {
        slot->hide();
        return;
    }
    bar->setParent(slot);
    auto* layout = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    slot->setFixedHeight(std::max(bar->sizeHint().height(), 40));
    placeStatusSlot();
    slot->show();
    slot->raise();
}

void DocumentWindow::placeStatusSlot() {
    QWidget* content = centralWidget();
    slot->setGeometry(0, content->height() - slot->height(), content->width(), slot->height());
    slot->raise();
}

void DocumentWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeStatusSlot();
}

void DocumentWindow::setMediaBrowserItem(QAction* item) {
    mediaBrowserItem = item;
    displayMediaBrowser();
}

void DocumentWindow::toggleMediaBrowser() {
    bShowMediaBrowser = !bShowMediaBrowser;
    displayMediaBrowser();
}

void DocumentWindow::displayMediaBrowser() {
    browser->setVisible(bShowMediaBrowser);
    split->refresh();
    if (mediaBrowserItem)
        mediaBrowserItem->setText(bShowMediaBrowser ? kHideMediaBrowser : kShowMediaBrowser);
}

void DocumentWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) displayMediaBrowser();
}

bool DocumentWindow::saveAs() {
    const QString proposed =
        doc->filePath().isEmpty() ? doc->displayName() : QFileInfo(doc->filePath()).fileName();
    const QString path = DialogService::shared().savePath(this, kSaveTitle, proposed, Document::kFileSuffix);
    if (path.isEmpty()) return false;
    Error error;
    if (!doc->saveTo(path, &error)) {
        doc->showError(error);
        return false;
    }
    updateTitle();
    return true;
}

bool DocumentWindow::save() {
    if (doc->filePath().isEmpty()) return saveAs();
    Error error;
    if (!doc->saveTo(doc->filePath(), &error)) {
        doc->showError(error);
        return false;
    }
    updateTitle();
    return true;
}

bool DocumentWindow::mayClose() {
    if (!doc->canClose()) return false;
    if (!doc->isEdited()) return true;
    DialogRequest request;
    request.kind = DialogRequest::Kind::Modal;
    request.window = this;
    request.message = QString(kSaveQuestion).arg(doc->displayName());
    request.buttons = {kSaveButton, kCancelButton, kDiscardButton};
    const DialogAnswer answer = DialogService::shared().runModal(request);
    if (answer.button == 0) return save();
    return answer.button == 2;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (mayClose())
        event->accept();
    else
        event->ignore();
}
