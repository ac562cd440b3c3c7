#include "PreviewView.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "AppResources.h"
#include "DVDProject.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PreviewMakerMenuSource.h"
#include "QtPlaybackLayer.h"
#include "Settings.h"

// Outside any namespace, as Q_INIT_RESOURCE requires. The pictures live in a static library, so the
// linker keeps them only when something refers to them; registered before main, so that they are
// there when AppResources first indexes the bundle.
static bool registerPreviewResources() {
    Q_INIT_RESOURCE(preview);
    return true;
}
static const bool previewResourcesRegistered = registerPreviewResources();

namespace {

QRectF qtRect(const Rect& r, double height) {
    const Rect flipped = flipRect(r, height);
    return {flipped.x, flipped.y, flipped.width, flipped.height};
}

} // namespace

PreviewView::PreviewView(std::unique_ptr<MenuPreviewSource> pmaker_, std::unique_ptr<PlaybackLayer> layer,
                         Settings* settings_, NotificationCenter* center_, QWidget* parent)
    : QWidget(parent), pmaker(pmaker_ ? std::move(pmaker_) : std::make_unique<PreviewMakerMenuSource>()),
      movieLayer(layer ? std::move(layer) : std::make_unique<QtPlaybackLayer>()),
      settings(settings_ ? *settings_ : Settings::standardSettings()),
      center(center_ ? *center_ : NotificationCenter::defaultCenter()) {
    setFixedSize(int(preview::kViewSize.width), int(preview::kViewSize.height));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, [this] { movieTimer(); });
    movieLayer->setListener(this);
}

PreviewView::~PreviewView() {
    pollTimer.stop();
    movieLayer->setListener(nullptr);
}

const DVDProject* PreviewView::project() const {
    return maker ? &maker->project() : nullptr;
}

MenuTemplateMulti* PreviewView::menuTemplate() const {
    return maker ? maker->mtemplate() : nullptr;
}

int PreviewView::titleCount() const {
    const int previews =
        moviepreviews ? int(std::min<size_t>(moviepreviews->size(), preview::kMaxThumbs)) : 0;
    return std::min(previews, thumbCount);
}

bool PreviewView::usableFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// ---- Start, polling and the project ----

void PreviewView::startMovie(PreviewProjectSource* maker_, const Previews& previews) {
    selectedIndex = 0;
    stage = StageLoading;
    stopPlayback();
    maker = maker_;
    moviepreviews = &previews;
    if (pmaker) bFinishedMenu = pmaker->updatePreview(project(), menuTemplate(), menuRect, true);
    makeBackgroundImage();
    schedulePoll(kFirstPollMs);
    redisplay();
}

void PreviewView::previewChange(PreviewProjectSource* maker_) {
    setMaker(maker_);
    if (pmaker) pmaker->updatePreview(project(), menuTemplate(), menuRect, false);
}

void PreviewView::schedulePoll(int ms) {
    // One timer: a new start replaces a pending tick instead of adding a second chain.
    pollTimer.start(ms);
}

void PreviewView::movieTimer() {
    appLog("%s", kMovieTimerLog);
    bool allReady = true;
    if (moviepreviews) {
        for (const auto& preview : *moviepreviews) {
            if (!preview) continue;
            if (preview->isMovieError()) {
                showError();
                return;
            }
            if (!preview->isMovieReady()) allReady = false;
        }
    }
    // Asked before the request: a new request would start the failed render over.
    if (pmaker && pmaker->isPreviewFailed()) {
        showError();
        return;
    }
    bFinishedMenu = pmaker && pmaker->updatePreview(project(), menuTemplate(), menuRect, true);
    if (allReady && bFinishedMenu) {
        menuMovieName = pmaker->previewName();
        if (usableFile(menuMovieName)) {
            if (settings.boolForKey(settings::kAutoStartDvd))
                showMovie(0);
            else
                showMenu();
            redisplay();
            return;
        }
        appLog(kMissingFileLog, qPrintable(menuMovieName));
    }
    schedulePoll(kPollMs);
}

void PreviewView::showError() {
    pollTimer.stop();
    stopPlayback();
    stage = StageError;
    redisplay();
}

void PreviewView::stopPlayback() {
    movieLayer->unload();
    latestFrame = QImage();
    movieFrame = menuRect;
}

// ---- Menu and titles ----

void PreviewView::showMenu() {
    appLog("%s", kShowMenuLog);
    if (!usableFile(menuMovieName)) {
        // The menu movie went with the scratch folder: wait for it to be made again.
        appLog(kMissingFileLog, qPrintable(menuMovieName));
        stopPlayback();
        stage = StageLoading;
        schedulePoll(kPollMs);
        redisplay();
        return;
    }
    stage = StageMenu;
    stopPlayback();
    movieLayer->open(menuMovieName);
    movieLayer->setLooping(true);
    movieLayer->seekToStart();
    movieLayer->play();
    redisplay();
}

void PreviewView::showMovie(int index) {
    if (!moviepreviews || index < 0 || index >= int(moviepreviews->size()) ||
        !(*moviepreviews)[size_t(index)]) {
        if (stage != StageMenu) showMenu();
        return;
    }
    TitlePreview& preview = *(*moviepreviews)[size_t(index)];
    const QString file = preview.movieFile();
    // Asking a preview whether it is ready makes it start again when its file has gone.
    if (!preview.isMovieReady() || !usableFile(file)) {
        appLog(kMissingFileLog, qPrintable(file));
        if (stage != StageMenu) showMenu();
        return;
    }
    stage = StagePlaying;
    stopPlayback();
    appLog(kShowMovieLog, qPrintable(file));
    movieLayer->open(file);
    movieFrame = preview::titleFrame(menuRect, preview.movieSize());
    movieLayer->seekToStart();
    movieLayer->play();
    redisplay();
}

void PreviewView::onMovieEnd(uint64_t generation) {
    appLog("%s", kMovieEndLog);
    if (generation != movieLayer->generation()) return;
    if (stage == StagePlaying) {
        showMenu();
    } else if (stage == StageMenu) {
        movieLayer->seekToStart();
        movieLayer->play();
    }
}

// ---- The layer's reports ----

void PreviewView::playbackFrame(uint64_t generation, const QImage& frame) {
    if (generation != movieLayer->generation()) return;
    latestFrame = frame;
    update();
}

void PreviewView::playbackEnded(uint64_t generation) {
    onMovieEnd(generation);
}

void PreviewView::playbackFailed(uint64_t generation, const QString& reason) {
    if (generation != movieLayer->generation()) return;
    if (stage == StagePlaying) {
        appLog(kPlaybackFailedLog, "title", qPrintable(reason));
        showMenu();
    } else if (stage == StageMenu) {
        appLog(kPlaybackFailedLog, qPrintable(menuMovieName), qPrintable(reason));
        showError();
    }
}

// ---- Buttons ----

void PreviewView::menuNeighbour(bool up) {
    const int n = titleCount();
    if (n <= 0) return;
    MenuPageLayout layout = pageLayout;
    layout.movieCount = n;
    int above = 0, below = 0, left = 0, right = 0;
    layout.getJoinButtonsFor(std::clamp(selectedIndex, 0, n - 1) + 1, above, below, left, right);
    const int button = up ? above : below;
    if (button >= 1 && button <= n) selectedIndex = button - 1;
    redisplay();
}

void PreviewView::quit() {
    pollTimer.stop();
    stopPlayback();
    stage = StageLoading;
    redisplay();
}

void PreviewView::onButton(int code) {
    // Quit in every stage: "hidePreview" follows and hides the player, which must then neither
    // poll on nor start the menu movie and its soundtrack behind the document.
    if (code == RemoteQuit) {
        quit();
        return;
    }
    if (stage != StageMenu && stage != StagePlaying) return;
    if (stage == StageMenu) {
        const int n = titleCount();
        switch (code) {
        case RemotePlay:
            showMovie(selectedIndex);
            break;
        case RemoteForward:
        case RemoteRight:
            if (selectedIndex < n - 1) ++selectedIndex;
            redisplay();
            break;
        case RemoteBack:
        case RemoteLeft:
            if (selectedIndex >= 1) --selectedIndex;
            redisplay();
            break;
        case RemoteUp:
            menuNeighbour(true);
            break;
        case RemoteDown:
            menuNeighbour(false);
            break;
        default:
            break;
        }
        return;
    }
    switch (code) {
    case RemotePlay:
        movieLayer->setRate(1.0);
        movieLayer->play();
        break;
    case RemoteStop:
    case RemoteMenu:
        showMenu();
        break;
    case RemotePause:
        movieLayer->pause();
        break;
    case RemoteForward:
        movieLayer->setRate(kFastRate);
        movieLayer->play();
        break;
    case RemoteBack:
        movieLayer->setRate(-kFastRate);
        movieLayer->play();
        break;
    default:
        break;
    }
}

// ---- Page images ----

void PreviewView::makeBackgroundImage() {
    background = QImage();
    background_hi = QImage();
    overLayer = QImage();
    thumbRects.fill(Rect{});
    thumbCount = 0;
    baseRect = Rect{};
    MenuTemplateMulti* mtemplate = menuTemplate();
    const DVDProject* proj = project();
    if (!mtemplate || !proj) return;

    baseRect = rectFromSize(mtemplate->getBaseSize());
    const int n = std::clamp(int(proj->movieCount()), 0, preview::kMaxThumbs);
    mtemplate->setMovieCount(n);
    pageLayout = mtemplate->pageLayout();
    QList<Rect> strips;
    for (int i = 0; i < n; ++i) {
        const Rect cell = pageLayout.getMovieRect(i);
        thumbRects[size_t(i)] = pageLayout.getThumbRectForBounds(cell, kThumbSize);
        strips << pageLayout.getTitleRectForBounds(cell);
    }
    thumbCount = n;

    const int width = int(truncate32(baseRect.width)), height = int(truncate32(baseRect.height));
    if (width <= 0 || height <= 0) return;
    const QString title = maker->getTitle();
    for (const bool highlight : {false, true}) {
        QImage page(width, height, QImage::Format_ARGB32_Premultiplied);
        if (page.isNull()) return;
        page.fill(Qt::transparent);
        {
            QPainter painter(&page);
            mtemplate->drawBackground(painter, baseRect.height, baseRect, title);
            for (int i = 0; i < n; ++i) {
                const Rect& thumb = thumbRects[size_t(i)];
                mtemplate->drawThumbFrame(painter, baseRect.height, thumb, highlight);
                // The menu movie shows through where its thumbnails play.
                painter.save();
                painter.setCompositionMode(QPainter::CompositionMode_Clear);
                painter.fillRect(qtRect(roundRect(thumb, 1), baseRect.height), Qt::transparent);
                painter.restore();
                if (!isEmptyRect(strips[i])) {
                    const std::optional<QString> movieTitle = proj->movies()[i]->title();
                    mtemplate->drawThumbTitle(painter, baseRect.height, movieTitle.value_or(QString()),
                                              strips[i], highlight);
                }
            }
        }
        (highlight ? background_hi : background) = std::move(page);
    }
}

// ---- Events ----

bool PreviewView::event(QEvent* event) {
    // Every key is the player's: none becomes a shortcut elsewhere.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool PreviewView::focusNextPrevChild(bool) {
    return false; // Tab is a key like any other, not a focus move
}

void PreviewView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    switch (event->key()) {
    case Qt::Key_Left:
        onButton(RemoteLeft);
        break;
    case Qt::Key_Right:
        onButton(RemoteRight);
        break;
    case Qt::Key_Down:
        onButton(RemoteDown);
        break;
    case Qt::Key_Up:
        onButton(RemoteUp);
        break;
    case Qt::Key_M:
    case Qt::Key_Space:
        onButton(RemotePlay);
        break;
    case Qt::Key_Escape:
        onButton(RemoteQuit);
        center.post(notifications::kHidePreview, owner);
        break;
    default:
        break;
    }
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (stage == StageMenu) onButton(RemotePlay);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPointF at = event->position();
    const Point up{at.x(), double(height()) - at.y()};
    setCursor(preview::rectContainsPoint(menuRect, up) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (stage != StageMenu) return;
    const int index = preview::titleAtPoint(up, menuRect, baseRect, thumbRects, titleCount());
    if (index >= 0 && index != selectedIndex) {
        selectedIndex = index;
        redisplay();
    }
}

void PreviewView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden player never plays. A window minimised by the user is not hidden this way.
    if (!event->spontaneous()) quit();
}

void PreviewView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setFocus(Qt::MouseFocusReason);
    activateWindow();
}

// ---- Drawing ----

void PreviewView::redisplay() {
    logNextPaint = true;
    update();
}

QImage PreviewView::overlayImage() const {
    if (background.isNull() || isEmptyRect(baseRect)) return {};
    if (!overLayer.isNull() && overLayerSelection == selectedIndex) return overLayer;

    appLog("%s", kDrawLayerLog);
    const Rect area = rectFromSize(menuRect.size());
    QImage image(int(area.width), int(area.height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Copied, not blended, so the thumbnail holes stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, area.width, area.height), background);
        if (selectedIndex >= 0 && selectedIndex < thumbCount && !background_hi.isNull()) {
            const Rect hr = roundRect(insetRect(thumbRects[size_t(selectedIndex)], -preview::kHighlightMargin,
                                                -preview::kHighlightMargin),
                                      1);
            const Rect dest = moveRect(hr, baseRect, area);
            painter.drawImage(qtRect(dest, area.height), background_hi, qtRect(hr, baseRect.height));
        }
    }
    overLayer = image;
    overLayerSelection = selectedIndex;
    return overLayer;
}

void PreviewView::paintEvent(QPaintEvent*) {
    if (logNextPaint) {
        appLog(kDrawingLog, int(stage));
        logNextPaint = false;
    }
    QPainter painter(this);
    const double h = height();
    // The bezel is copied, so its transparent corners stay transparent in a translucent window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    const QImage bezel = AppResources::current().image(kBezelImage);
    if (!bezel.isNull()) painter.drawImage(QRectF(rect()), bezel);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(qtRect(menuRect, h), Qt::black);

    if (stage == StageLoading || stage == StageError) {
        const QString text = stage == StageLoading ? kLoadingText : kErrorText;
        QFont font = AppResources::fontNamed(kTextFont, kTextPixelSize).value_or(QFont(kTextFont));
        font.setPixelSize(kTextPixelSize);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QFontMetricsF metrics(font);
        const Size textSize{metrics.horizontalAdvance(text), metrics.height()};
        const Point origin =
            roundPoint({menuRect.midX() - textSize.width / 2, menuRect.midY() - textSize.height / 2}, 1);
        // The origin is the text box's bottom left, y-up.
        const QRectF box = qtRect({origin.x, origin.y, textSize.width, textSize.height}, h);
        painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), text);
        return;
    }

    if (!latestFrame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(qtRect(movieFrame, h), latestFrame);
    }
    if (stage == StageMenu) {
        const QImage overlay = overlayImage();
        if (!overlay.isNull()) painter.drawImage(qtRect(menuRect, h), overlay);
    }
}
