#include "MediaBrowserView.h"

#include <QHeaderView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "BrowserImages.h"
#include "BrowserTableView.h"
#include "ConverterPropertySource.h"
#include "FilterButtonCell.h"
#include "FilterView.h"
#include "MediaBrowserController.h"
#include "MediaBrowserMainView.h"
#include "MediaImageView.h"
#include "MediaItemModel.h"
#include "MediaItemsView.h"
#include "MediaOutlineView.h"
#include "MyCollectionView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"

namespace {

constexpr char kListTabTitle[] = "List";
constexpr char kGridTabTitle[] = "Thumbnails";
constexpr int kFilterHeight = 24;
constexpr int kPanelMargin = 6;

FilterButtonCell* filterButton(const char* glyph, const char* offGlyph, const QString& tip, QWidget* parent) {
    auto* button = new FilterButtonCell(parent);
    button->setImage(BrowserImages::named(glyph));
    button->setAlternateImage(BrowserImages::named(offGlyph));
    button->setToolTip(tip);
    return button;
}

} // namespace

MediaBrowserView::MediaBrowserView(QWidget* parent)
    : MediaBrowserView(BrowserRoots::standard(), Settings::standardSettings(),
                       ConverterPropertySource::factory(), parent) {}

MediaBrowserView::MediaBrowserView(const BrowserRoots& roots, Settings& settings,
                                   const BrowserPropertySourceFactory& sources, QWidget* parent)
    : QWidget(parent), controller_(std::make_unique<MediaBrowserController>(roots, settings, sources)),
      images(std::make_unique<MediaImageView>(sources)) {
    buildPanel();
}

MediaBrowserView::~MediaBrowserView() {
    // The views go first, then the grid's picture pool, then the controller with its workers.
    delete main;
    main = nullptr;
    images.reset();
    controller_.reset();
}

void MediaBrowserView::buildPanel() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    main = new MediaBrowserMainView(this); // follows this view's size through the layout
    layout->addWidget(main);

    auto* panel = new QVBoxLayout(main);
    panel->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    panel->setSpacing(kPanelMargin);
    auto* splitter = new QSplitter(Qt::Vertical, main);
    splitter->setChildrenCollapsible(false);
    panel->addWidget(splitter, 1);

    groupList = new MediaOutlineView(splitter);
    groupList->setBrowserDelegate(controller_.get());

    items = new MediaItemsView(splitter);
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(1, 1, 1, 1); // inside the border's visible half
    itemsLayout->setSpacing(0);
    tabs = new QTabBar(items);
    tabs->addTab(kListTabTitle);
    tabs->addTab(kGridTabTitle);
    tabs->setExpanding(false);
    itemsLayout->addWidget(tabs);
    pages = new QStackedWidget(items);
    itemsLayout->addWidget(pages, 1);
    itemBrowserList = new BrowserTableView(pages);
    itemBrowserThumb = new MyCollectionView(*controller_, *images, pages);
    pages->addWidget(itemBrowserList);
    pages->addWidget(itemBrowserThumb);
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    auto* filters = new FilterView(main);
    filters->setFixedHeight(kFilterHeight);
    btnVideo = filterButton("browser-filter-video.png", "browser-filter-video-off.png", "Movies", filters);
    btnAudio = filterButton("browser-filter-audio.png", "browser-filter-audio-off.png", "Music", filters);
    btnImage = filterButton("browser-filter-image.png", "browser-filter-image-off.png", "Pictures", filters);
    btnImage->hide(); // no library offers pictures; it would lie over the music button
    panel->addWidget(filters);

    controller_->setViews(groupList, itemBrowserList, itemBrowserThumb, btnVideo, btnAudio, btnImage);
    itemBrowserList->horizontalHeader()->setSectionResizeMode(MediaItemModel::IconColumn, QHeaderView::Fixed);
    itemBrowserList->horizontalHeader()->resizeSection(MediaItemModel::IconColumn, 24);
    itemBrowserList->horizontalHeader()->setSectionResizeMode(MediaItemModel::NameColumn,
                                                              QHeaderView::Stretch);
    itemBrowserList->horizontalHeader()->setSectionResizeMode(MediaItemModel::DurationColumn,
                                                              QHeaderView::ResizeToContents);

    MediaItemModel* model = controller_->itemModel();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { showGridImages(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        images->clear();
        showGridImages(0, model->rowCount() - 1);
    });
    connect(images.get(), &MediaImageView::imageChanged, this, [this, model](const MediaItem* item) {
        const int row = model->rowOf(item);
        if (row >= 0) itemBrowserThumb->update(model->index(row, 0));
    });
    setSelectedTab(GridTab);
}

void MediaBrowserView::showGridImages(int first, int last) {
    for (int row = first; row <= last; ++row)
        images->setObjectValue(controller_->itemAtIndex(row));
}

void MediaBrowserView::setEnabled(bool enabled) {
    controller_->setEnabled(enabled);
}

QStringList MediaBrowserView::selectedItems() const {
    return controller_->selectedItems();
}

int MediaBrowserView::selectedTab() const {
    return tabs->currentIndex();
}

void MediaBrowserView::setSelectedTab(int tab) {
    tabs->setCurrentIndex(tab);
    pages->setCurrentIndex(tabs->currentIndex());
}

QWidget* MediaBrowserView::enclosingBrowserView(QWidget* clicked) {
    if (!clicked) return nullptr;
    QWidget* current = clicked->parentWidget() ? clicked->parentWidget() : clicked;
    while (current->parentWidget()) {
        if (qobject_cast<MediaBrowserView*>(current)) return current;
        current = current->parentWidget();
    }
    return current;
}

void MediaBrowserView::postDoubleClick(QWidget* clicked) {
    QWidget* view = enclosingBrowserView(clicked);
    NotificationCenter::defaultCenter().post(notifications::kBrowserItemDoubleClick, view);
}
