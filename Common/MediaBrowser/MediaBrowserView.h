// The media browser as a document window holds it: the panel of folder outline, item list and
// thumbnail grid, and filter buttons, with its controller.
#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

#include "BrowserPropertySource.h"
#include "BrowserRoots.h"

class BrowserTableView;
class FilterButtonCell;
class MediaBrowserController;
class MediaBrowserMainView;
class MediaImageView;
class MediaItemsView;
class MediaOutlineView;
class MyCollectionView;
class QSplitter;
class QStackedWidget;
class QTabBar;
class Settings;

// The document observes "BrowserItemDoubleClick" with this view as sender, then asks it for
// selectedItems; drags out of the list and the grid carry file URLs ("text/uri-list"). It draws
// nothing itself; hiding it hides the browser.
class MediaBrowserView : public QWidget {
    Q_OBJECT
public:
    enum Tab { ListTab, GridTab };

    // The user's own media: the standard Movies and Music folders, the application's settings and
    // the converter for durations and pictures.
    explicit MediaBrowserView(QWidget* parent = nullptr);
    MediaBrowserView(const BrowserRoots& roots, Settings& settings,
                     const BrowserPropertySourceFactory& sources, QWidget* parent = nullptr);
    ~MediaBrowserView() override;

    // Enables or disables the outline, the list, the grid's selection and the filter buttons. It
    // hides QWidget::setEnabled on purpose: the panel itself stays enabled, so it keeps scrolling.
    void setEnabled(bool enabled);
    // The paths of the selected items, ascending.
    QStringList selectedItems() const;

    MediaBrowserController& controller() const { return *controller_; }

    // Which item view shows: the list or the grid.
    int selectedTab() const;
    void setSelectedTab(int tab);

    // The parts of the panel.
    MediaBrowserMainView* mainView() const { return main; }
    MediaOutlineView* outline() const { return groupList; }
    BrowserTableView* list() const { return itemBrowserList; }
    MyCollectionView* grid() const { return itemBrowserThumb; }
    MediaImageView& gridImages() const { return *images; }
    FilterButtonCell* videoButton() const { return btnVideo; }

    // The browser view that encloses a clicked view: the first MediaBrowserView among its
    // ancestors, or the topmost ancestor when there is none.
    static QWidget* enclosingBrowserView(QWidget* clicked);
    // Posts "BrowserItemDoubleClick" for a double click in the list or the grid.
    static void postDoubleClick(QWidget* clicked);

private:
    void buildPanel();
    void showGridImages(int first, int last);

    std::unique_ptr<MediaBrowserController> controller_;
    std::unique_ptr<MediaImageView> images;
    MediaBrowserMainView* main = nullptr;
    MediaOutlineView* groupList = nullptr;
    MediaItemsView* items = nullptr;
    QTabBar* tabs = nullptr;
    QStackedWidget* pages = nullptr;
    BrowserTableView* itemBrowserList = nullptr;
    MyCollectionView* itemBrowserThumb = nullptr;
    FilterButtonCell* btnVideo = nullptr;
    FilterButtonCell* btnAudio = nullptr;
    FilterButtonCell* btnImage = nullptr;
};
