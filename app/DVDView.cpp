#include "DVDView.h"

#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "AlertService.h"
#include "DVDMovieView.h"
#include "DVDTextField.h"
#include "InsertView.h"
#include "MarlExt.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "NotificationNames.h"
#include "ViewResources.h"
#include "createURL.h"

namespace {

// ---- The media extensions, each set built once on first use ----

const QSet<QString>& audioExtensions() {
    static const QSet<QString> set{"mp3", "m4a", "wav", "flac", "aif", "aiff", "wma", "caf"};
    return set;
}

const QSet<QString>& photoExtensions() {
    static const QSet<QString> set{"png", "jpg", "jpeg", "jpe", "tif", "tiff", "gif"};
    return set;
}

const QSet<QString>& diskImageExtensions() {
    static const QSet<QString> set{"dmg", "iso", "udf"};
    return set;
}

// What the converter reads: its demuxer names and the usual file extensions. "aif" is not here
// (only "aiff" is), while "gif" is, though it is also a photo.
const QSet<QString>& mediaExtensions() {
    static const QSet<QString> set{
        "3g2",        "3gp",      "4xm",        "aac",         "ac3",       "adts",   "aea",
        "aiff",       "alaw",     "amr",        "anm",         "apc",       "ape",    "asf",
        "asf_stream", "ass",      "au",         "avi",         "avm2",      "avs",    "bethsoftvid",
        "bfi",        "bink",     "c93",        "caf",         "cavsvideo", "cdg",    "crc",
        "daud",       "dirac",    "dnxhd",      "dsicin",      "dts",       "dv",     "dvd",
        "dxa",        "ea",       "ea_cdata",   "eac3",        "f32be",     "f32le",  "f64be",
        "f64le",      "ffm",      "film_cpk",   "filmstrip",   "flac",      "flic",   "flv",
        "framecrc",   "gif",      "gsm",        "gxf",         "h261",      "h263",   "h264",
        "idcin",      "image2",   "image2pipe", "ingenient",   "ipmovie",   "ipod",   "iv8",
        "lmlm4",      "m2ts",     "m4a",        "m4v",         "matroska",  "mj2",    "mjpeg",
        "mkv",        "mlp",      "mm",         "mmf",         "mod",       "mov",    "mp2",
        "mp3",        "mp4",      "mpa",        "mpc",         "mpc8",      "mpeg",   "mpeg1video",
        "mpeg2video", "mpegts",   "mpegtsraw",  "mpegvideo",   "mpg",       "mpjpeg", "msnwctcp",
        "mts",        "mulaw",    "mvi",        "mxf",         "mxf_d10",   "nc",     "nsv",
        "null",       "nut",      "nuv",        "ogg",         "oma",       "psp",    "psxstr",
        "pva",        "qcp",      "r3d",        "rawvideo",    "rcv",       "rl2",    "rm",
        "rpl",        "rtp",      "rtsp",       "s16be",       "s16le",     "s24be",  "s24le",
        "s32be",      "s32le",    "s8",         "sdp",         "shn",       "siff",   "smk",
        "sol",        "sox",      "spdif",      "svcd",        "swf",       "thp",    "tiertexseq",
        "tmv",        "tod",      "truehd",     "ts",          "tta",       "txd",    "u16be",
        "u16le",      "u24be",    "u24le",      "u32be",       "u32le",     "u8",     "vc1",
        "vc1test",    "vcd",      "vmd",        "vob",         "voc",       "vqf",    "w64",
        "wav",        "wc3movie", "webm",       "wma",         "wmv",       "wsaud",  "wsvqa",
        "wv",         "xa",       "yop",        "yuv4mpegpipe"};
    return set;
}

bool inSet(const QSet<QString>& set, const QString& pathOrUrl) {
    const QString extension = DVDView::lowerExtension(pathOrUrl);
    return !extension.isEmpty() && set.contains(extension);
}

QString urlText(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

// y-up view rectangle of whole pixels to Qt widget geometry.
QRect widgetRect(const Rect& r, int viewHeight) {
    const Rect flipped = flipRect(r, viewHeight);
    return {int(std::lround(flipped.x)), int(std::lround(flipped.y)), int(std::lround(flipped.width)),
            int(std::lround(flipped.height))};
}

// A point size that fits a template font sized in pixels (or points, for a hand-made font).
double fontSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

constexpr char kGeometryAnimation[] = "tavlo-geometry-animation";

} // namespace

DVDView::DVDView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicking the page gives the canvas the keyboard, so Delete reaches it.
    setFocusPolicy(Qt::ClickFocus);
}

DVDView::~DVDView() = default;

// ---- Media-file tests ---------------------------------------------------------------------

QString DVDView::lowerExtension(const QString& pathOrUrl) {
    QString path = pathOrUrl;
    // A URL's extension is the one of its path, without query or fragment.
    if (pathOrUrl.contains("://") || pathOrUrl.startsWith("file:")) {
        const QUrl url(pathOrUrl);
        if (url.isValid() && !url.scheme().isEmpty()) path = url.path(QUrl::FullyDecoded);
    }
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1) return {}; // none, or a hidden file's name
    return name.mid(dot + 1).toLower();
}

bool DVDView::checkExtension(const QString& pathOrUrl) {
    return inSet(mediaExtensions(), pathOrUrl);
}

bool DVDView::checkExtension(const QUrl& url) {
    return checkExtension(urlText(url));
}

bool DVDView::isAudio(const QString& pathOrUrl) {
    return inSet(audioExtensions(), pathOrUrl);
}

bool DVDView::isAudio(const QUrl& url) {
    return isAudio(urlText(url));
}

bool DVDView::isVideo(const QString&) {
    return true;
}

bool DVDView::isVideo(const QUrl&) {
    return true;
}

bool DVDView::isPhotoExtension(const QString& pathOrUrl) {
    return inSet(photoExtensions(), pathOrUrl);
}

bool DVDView::isPhotoExtension(const QUrl& url) {
    return isPhotoExtension(urlText(url));
}

bool DVDView::isDiskImageExtension(const QString& pathOrUrl) {
    return inSet(diskImageExtensions(), pathOrUrl);
}

bool DVDView::isDiskImageExtension(const QUrl& url) {
    return isDiskImageExtension(urlText(url));
}

// ---- Pure geometry ------------------------------------------------------------------------

Rect DVDView::growStartRect(const Rect& r) {
    return insetRect(r, r.width / 2 - kGrowStartSide / 2, r.height / 2 - kGrowStartSide / 2);
}

Rect DVDView::markerRect(const Point& centre) {
    return {centre.x - InsertView::kWidth / 2.0, centre.y - InsertView::kHeight / 2.0,
            double(InsertView::kWidth), double(InsertView::kHeight)};
}

std::vector<bool> DVDView::selectionAfterClick(std::vector<bool> selected, int clicked, bool toggle) {
    if (clicked < 0 || clicked >= int(selected.size())) return selected;
    const size_t k = size_t(clicked);
    if (toggle) {
        selected[k] = !selected[k];
        return selected;
    }
    const bool alone = selected[k] && std::count(selected.begin(), selected.end(), true) == 1;
    std::fill(selected.begin(), selected.end(), false);
    // A click on the only selected tile deselects it; otherwise the clicked tile stays alone.
    selected[k] = !alone;
    return selected;
}

bool DVDView::isToggleClick(Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers flags = modifiers & ~Qt::KeypadModifier;
    return flags == Qt::ControlModifier || flags == Qt::ShiftModifier;
}

// ---- Animations ---------------------------------------------------------------------------

namespace {
bool& animationSwitch() {
    static bool enabled = true;
    return enabled;
}
} // namespace

void DVDView::setAnimationsEnabled(bool enabled) {
    animationSwitch() = enabled;
}

bool DVDView::animationsEnabled() {
    return animationSwitch();
}

// ---- Binding and the title ----------------------------------------------------------------

void DVDView::setTemplate(MenuTemplateMulti* mtemplate) {
    if (mtemplate_) {
        appLog("DVDView: the template is bound already");
        return;
    }
    mtemplate_ = mtemplate;

    title = new DVDTextField(this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ViewResources::font(kInitialTitleFont, kInitialTitleFontSize));
    title->setText(kDefaultTitle);
    if (mtemplate_) {
        QPalette colours = title->palette();
        colours.setColor(QPalette::Text, mtemplate_->getTitleColour());
        title->setPalette(colours);
    }
    title->setEnabled(bEnabled_);
    // textEdited is the user's typing only: setTitle never reports a change.
    connect(title, &QLineEdit::textEdited, this, &DVDView::titleChanged);
    titleClicked = NotificationCenter::defaultCenter().addObserver(
        notifications::kDVDTextFieldClicked, title, [this](const Notification&) { startEdit(); });
    title->show();

    insertView = new InsertView(this);
    insertView->setGeometry(0, 0, InsertView::kWidth, InsertView::kHeight);
    insertView->hide();

    // File names, URLs and strings: dropped files, and the canvas's own tile drags.
    setAcceptDrops(true);

    for (DVDMovieView* tile : frames)
        tile->setMtemplate(mtemplate_);
    // The title keeps its first font until the canvas is drawn or resized.
    calculateTransform();
    resetFrames(false);
}

void DVDView::setTitle(const QString& text) {
    if (title) title->setText(text.isNull() ? QString("") : text);
}

QString DVDView::getTitle() const {
    return title ? title->text() : QString("");
}

void DVDView::titleChanged(const QString& text) {
    NotificationCenter::defaultCenter().post(notifications::kTitleChanged, notificationSender(),
                                             {{notifications::kTitleKey, text}});
}

void DVDView::startEdit() {
    removeOverlay();
}

void DVDView::removeOverlay() {
    bShowOverlay = false;
    update();
}

// ---- The tile list ------------------------------------------------------------------------

DVDMovieView* DVDView::makeTile() {
    auto* tile = new DVDMovieView(this); // a child widget: the canvas owns it
    tile->setMtemplate(mtemplate_);
    tile->setBLoaded(false);
    tile->setEnabled(bEnabled_);
    // Width 0 marks a tile that has never been placed: its first animated pass grows it.
    tile->setGeometry(0, 0, 0, 0);
    tile->show();
    return tile;
}

DVDMovieView* DVDView::tile(int i) const {
    return i >= 0 && i < movieCount() ? frames[size_t(i)] : nullptr;
}

int DVDView::indexOf(const DVDMovieView* tile) const {
    const auto found = std::find(frames.begin(), frames.end(), tile);
    return found == frames.end() ? -1 : int(found - frames.begin());
}

bool DVDView::validIndex(int i, const char* operation) const {
    if (i >= 0 && i < movieCount()) return true;
    appLog(kBadIndexLog, i, operation);
    return false;
}

void DVDView::tilesChanged() {
    for (int i = 0; i < movieCount(); ++i)
        frames[size_t(i)]->setIndex(i);
    calculateTransform();
    resetFrames(true);
}

void DVDView::setCount(int n) {
    while (movieCount() < n) {
        DVDMovieView* tile = makeTile();
        tile->setIndex(movieCount());
        frames.push_back(tile);
    }
    bShowOverlay = false;
    tilesChanged();
}

void DVDView::insertMovieAt(int i) {
    if (i < 0 || i > movieCount()) {
        appLog(kBadIndexLog, i, "insert");
        return;
    }
    frames.insert(frames.begin() + i, makeTile());
    bShowOverlay = false;
    tilesChanged();
}

void DVDView::moveMovies(const std::vector<int>& indexes, int target) {
    try {
        moveIndexes(frames, indexes, target);
    } catch (const std::out_of_range& error) {
        appLog("DVDView: cannot move tiles to %i: %s", target, error.what());
        return;
    }
    tilesChanged();
}

void DVDView::removeMovie(int i) {
    if (!validIndex(i, "remove")) return;
    DVDMovieView* gone = frames[size_t(i)];
    frames.erase(frames.begin() + i);
    if (size_t(i) < targets.size()) targets.erase(targets.begin() + i);
    // The tile may be the one whose key press or click led here: it goes once that event is done.
    gone->hide();
    gone->deleteLater();
    tilesChanged();
}

void DVDView::removeAllMovies() {
    while (movieCount() > 0)
        removeMovie(0);
}

void DVDView::setLoading(int i, const QString& text) {
    if (!validIndex(i, "set loading")) return;
    DVDMovieView* tile = frames[size_t(i)];
    tile->setBLoaded(false);
    tile->setImgThumb(QImage());
    tile->setTitle(text);
    tile->update();
}

void DVDView::setLoaded(int i, const QImage& thumb, const Size&) {
    if (!validIndex(i, "set loaded")) return;
    DVDMovieView* tile = frames[size_t(i)];
    tile->setBLoaded(true);
    tile->setImgThumb(thumb);
    tile->update();
}

void DVDView::setEnabled(bool enabled) {
    bEnabled_ = enabled;
    if (title) title->setEnabled(enabled);
    for (DVDMovieView* tile : frames)
        tile->setEnabled(enabled);
}

std::vector<int> DVDView::selectedIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < movieCount(); ++i)
        if (frames[size_t(i)]->bHighlight()) indexes.push_back(i);
    return indexes;
}

// ---- Transform and layout -----------------------------------------------------------------

void DVDView::calculateTransform() {
    const Size page = mtemplate_ ? mtemplate_->getBaseSize() : Size{};
    transform_ = PageTransform::fit(page, {double(width()), double(height())});
}

Rect DVDView::transformRect(const Rect& r) const {
    appLog(kTransformLog, PageTransform::kClassName, qUtf8Printable(transform_.description()));
    return transform_.mapRect(r);
}

QRect DVDView::targetGeometry(int i) const {
    return i >= 0 && size_t(i) < targets.size() ? widgetRect(targets[size_t(i)], height()) : QRect();
}

void DVDView::placeTile(DVDMovieView* tile, const Rect& target, bool animated) {
    QPropertyAnimation* running = tile->findChild<QPropertyAnimation*>(kGeometryAnimation);
    if (running) running->stop();
    const QRect end = widgetRect(target, height());
    // A tile with no room (no template, a page of no size) is not placed and not animated.
    if (!animated || !animationsEnabled() || isEmptyRect(target)) {
        tile->setGeometry(end);
        return;
    }
    if (tile->width() <= 0) tile->setGeometry(widgetRect(roundRect(growStartRect(target), 1), height()));
    if (!running) {
        running = new QPropertyAnimation(tile, "geometry", tile); // deleted with its tile
        running->setObjectName(kGeometryAnimation);
        running->setDuration(kAnimationMs);
        running->setEasingCurve(QEasingCurve::InOutQuad);
    }
    running->setStartValue(tile->geometry());
    running->setEndValue(end);
    running->start();
}

void DVDView::resetFrames(bool animated) {
    const int n = movieCount();
    if (mtemplate_) mtemplate_->setMovieCount(n);
    targets.assign(size_t(n), Rect{});
    for (int i = 0; i < n; ++i) {
        DVDMovieView* tile = frames[size_t(i)];
        const Rect cell = mtemplate_ ? mtemplate_->getMovieRect(i) : Rect{};
        tile->setIndex(i);
        const Rect target = transform_.scale > 0 ? roundRect(transformRect(cell), 1) : Rect{};
        targets[size_t(i)] = target;
        placeTile(tile, target, animated);
    }

    if (insertView) {
        const Point p = mtemplate_ ? mtemplate_->getInsertPoint() : Point{};
        if (p.x == 0 || p.y == 0 || !(transform_.scale > 0)) {
            insertView->hide();
        } else {
            const Point centre = transform_.mapPoint(p);
            insertView->setGeometry(widgetRect(roundRect(markerRect(centre), 1), height()));
            insertView->show();
            insertView->raise();
        }
    }

    for (DVDMovieView* tile : frames)
        tile->update();
    update();
}

void DVDView::layoutTitle() {
    if (!title) return;
    if (!mtemplate_ || !(transform_.scale > 0)) {
        title->setGeometry(0, 0, 0, 0);
        return;
    }
    const QRect frame = widgetRect(roundRect(transformRect(mtemplate_->getTitleRect()), 1), height());
    if (title->geometry() != frame) title->setGeometry(frame);
    if (const std::optional<QFont> font = mtemplate_->getTitleFont()) {
        QFont scaled = *font;
        scaled.setPixelSize(std::max(1, int(std::lround(fontSizeOf(*font) * transform_.scale))));
        if (title->font() != scaled) title->setFont(scaled);
    }
    const QColor colour = mtemplate_->getTitleColour();
    if (title->palette().color(QPalette::Text) != colour) {
        QPalette colours = title->palette();
        colours.setColor(QPalette::Text, colour);
        title->setPalette(colours);
    }
}

void DVDView::resizeEvent(QResizeEvent*) {
    // The title field follows at the drawing that comes with every resize.
    calculateTransform();
    resetFrames(false);
}

void DVDView::paintEvent(QPaintEvent* event) {
    calculateTransform();
    layoutTitle();

    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (!mtemplate_ || !(transform_.scale > 0)) return;

    const Size page = mtemplate_->getBaseSize();
    const double s = transform_.scale;
    // The page is drawn at its base size in its own top-left space; the view's y-up placement
    // (s * y + ty from the bottom) becomes this translation once flipped.
    painter.translate(transform_.tx, height() - s * page.height - transform_.ty);
    painter.scale(s, s);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Rect whole = rectFromSize(page);
    mtemplate_->drawBackground(painter, page.height, whole);
    if (bShowOverlay) {
        const QImage overlay = ViewResources::image(kOverlayImage);
        if (!overlay.isNull()) painter.drawImage(QRectF(0, 0, page.width, page.height), overlay);
    }
}

// ---- Input --------------------------------------------------------------------------------

void DVDView::movieClicked(DVDMovieView* tile, QMouseEvent* event) {
    if (!bEnabled_) return;
    const int clicked = indexOf(tile);
    if (clicked < 0) return;
    std::vector<bool> selected;
    for (DVDMovieView* each : frames)
        selected.push_back(each->bHighlight());
    const std::vector<bool> after =
        selectionAfterClick(selected, clicked, isToggleClick(event ? event->modifiers() : Qt::NoModifier));
    for (size_t i = 0; i < frames.size(); ++i)
        if (after[i] != selected[i]) frames[i]->setHighlight(after[i]);
}

// ---- Dragging tiles out --------------------------------------------------------------------

QImage DVDView::dragPicture(const std::vector<QImage>& thumbs) {
    const int n = int(thumbs.size());
    QImage picture(kDragStepX * n + kDragThumbWidth - kDragStepX,
                   kDragStepY * n + kDragThumbHeight - kDragStepY, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < n; ++k) {
        // y-up (12k, 6(n - 1) - 6k) in a picture 6n + 48 high: 6k from the top.
        const QRectF target(kDragStepX * k, kDragStepY * k, kDragThumbWidth, kDragThumbHeight);
        if (thumbs[size_t(k)].isNull())
            painter.fillRect(target, Qt::black); // a tile still loading has no picture yet
        else
            painter.drawImage(target, thumbs[size_t(k)]);
    }
    return picture;
}

std::vector<DVDMovieView*> DVDView::draggedTiles() const {
    std::vector<DVDMovieView*> tiles;
    for (const QPointer<DVDMovieView>& tile : dragged)
        if (tile) tiles.push_back(tile);
    return tiles;
}

void DVDView::movieDragged(DVDMovieView* tile, QMouseEvent*) {
    if (!bEnabled_ || indexOf(tile) < 0 || activeDrag) return;
    std::vector<DVDMovieView*> list;
    if (tile->bHighlight()) {
        for (DVDMovieView* each : frames)
            if (each->bHighlight()) list.push_back(each);
    } else {
        list.push_back(tile);
    }

    std::vector<QImage> thumbs;
    QStringList titles;
    for (DVDMovieView* each : list) {
        thumbs.push_back(each->bLoaded() ? each->imgThumb() : QImage());
        titles << each->title();
    }
    const QImage picture = dragPicture(thumbs);

    auto* data = new QMimeData; // the drag owns it
    data->setText(titles.join('\n'));
    auto* drag = new QDrag(this); // Qt deletes it once it has run
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));

    dragged.assign(list.begin(), list.end());
    activeDrag = drag;
    QPointer<QDrag> guard(drag);
    if (dragRunner)
        dragRunner(*drag);
    else
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // Whatever the outcome, the drag is over.
    dragged.clear();
    activeDrag = nullptr;
    if (guard) guard->deleteLater();
}

// ---- Dropping -----------------------------------------------------------------------------

DVDView::DropPosition DVDView::getDropRow(const std::vector<Rect>& tiles, const Point& p) {
    if (tiles.empty()) return {0, -1, -1};
    int row = -1, column = 0;
    bool found = false;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Rect& tile = tiles[i];
        if (i == 0 || tile.y != tiles[i - 1].y) {
            // The row the point fell in ended with every centre left of it: after its last tile.
            if (found) return {int(i), row, column};
            ++row;
            column = 0;
        }
        if (p.y >= tile.y) {
            found = true;
            if (tile.midX() > p.x) return {int(i), row, column};
        }
        ++column;
    }
    return {int(tiles.size()), row, column};
}

QStringList DVDView::fileNames(const QMimeData* data) {
    QStringList names;
    if (!data) return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) names << url.toLocalFile();
    return names;
}

QStringList DVDView::urlStrings(const QMimeData* data) {
    QStringList strings;
    if (!data) return strings;
    for (const QUrl& url : data->urls())
        if (!url.isLocalFile()) strings << url.toString();
    return strings;
}

QStringList DVDView::strings(const QMimeData* data) {
    if (!data || !data->hasText()) return {};
    return data->text().split('\n');
}

namespace {

// A name as the pasteboard may hand it over: with a NUL character at its end.
QString withoutTrailingNul(QString name) {
    if (!name.isEmpty() && name.back() == QChar(0)) name.chop(1);
    return name;
}

// Takes the drag with this action when its source allows it, else with the one it proposes.
void acceptAs(QDropEvent* event, Qt::DropAction action) {
    event->setDropAction(event->possibleActions() & action ? action : event->proposedAction());
    event->accept();
}

} // namespace

bool DVDView::isOwnDrag(const QDropEvent* event) const {
    if (dragged.empty()) return false;
    // Qt names the source of a drag it runs; a drag run through the test seam has it on the drag.
    const QObject* source = event->source();
    if (!source && activeDrag) source = activeDrag->source();
    return source == this;
}

Point DVDView::dropPoint(const QDropEvent* event) const {
    const QPointF at = event->position();
    return {at.x(), height() - at.y()};
}

void DVDView::setDropCell(int row, int column) {
    if (mtemplate_ && mtemplate_->setDropRow(row, column)) resetFrames(true);
}

void DVDView::dragEnterEvent(QDragEnterEvent* event) {
    if (!bEnabled_) return event->ignore();
    if (isOwnDrag(event)) {
        bDragHasMovie = bDragHasSomething = true;
        return acceptAs(event, Qt::MoveAction);
    }
    bDragHasMovie = bDragHasSomething = false;
    for (const QString& each : fileNames(event->mimeData())) {
        const QString name = withoutTrailingNul(each);
        if (checkExtension(name)) {
            bDragHasSomething = true;
            if (!isAudio(QUrl::fromLocalFile(name))) {
                bDragHasMovie = true;
                break;
            }
        } else if (isPhotoExtension(name) || isDiskImageExtension(name)) {
            // Refused at the drop, with an alert that says why.
            bDragHasSomething = true;
        }
    }
    if (movieCount() >= kMaxMovies && bDragHasMovie) {
        // Nothing of it can be dropped, not even an audio file it carries.
        bDragHasMovie = bDragHasSomething = false;
        return event->ignore();
    }
    for (const QString& url : urlStrings(event->mimeData())) {
        appLog(kURLLog, qUtf8Printable(url));
        if (isPhotoExtension(url) || isDiskImageExtension(url)) bDragHasSomething = true;
    }
    if (!bDragHasSomething) return event->ignore();
    acceptAs(event, Qt::CopyAction);
}

void DVDView::dragMoveEvent(QDragMoveEvent* event) {
    if (!bEnabled_) return event->ignore();
    const bool own = isOwnDrag(event);
    if (bDragHasMovie) {
        const DropPosition at = getDropRow(targets, dropPoint(event));
        const std::vector<DVDMovieView*> tiles = draggedTiles();
        if (own && tiles.size() == 1 &&
            (at.index == tiles[0]->index() || at.index == tiles[0]->index() + 1)) {
            // Dropping one tile on its own place would change nothing: no gap, no marker.
            setDropCell(-1, -1);
            return event->ignore();
        }
        setDropCell(at.row, at.column);
        if (own) return acceptAs(event, Qt::MoveAction);
    }
    // Audio alone, photos and disk images get no marker.
    if (!bDragHasSomething) return event->ignore();
    acceptAs(event, Qt::CopyAction);
}

void DVDView::dragLeaveEvent(QDragLeaveEvent*) {
    bDragHasMovie = bDragHasSomething = false;
    if (mtemplate_) mtemplate_->clearDrop();
    resetFrames(true);
}

void DVDView::alertLater(const char* title, const char* message) {
    const AlertService::Alert alert{title, message, {kAlertButton}};
    QTimer::singleShot(0, this, [this, alert] { AlertService::current().show(window(), alert); });
}

void DVDView::dropEvent(QDropEvent* event) {
    if (!bEnabled_) return event->ignore();
    if (mtemplate_) mtemplate_->clearDrop();
    const DropPosition at = getDropRow(targets, dropPoint(event));
    const bool own = isOwnDrag(event);
    // Qt sends no drop after a refused move; a drag refused as it entered stays refused anyway.
    const bool refused = !own && !bDragHasSomething;
    bDragHasMovie = bDragHasSomething = false;
    if (refused) {
        resetFrames(true);
        return event->ignore();
    }

    if (own) {
        QVariantList indexes;
        for (DVDMovieView* tile : draggedTiles())
            indexes << tile->index();
        NotificationCenter::defaultCenter().post(
            notifications::kFilesMoved, notificationSender(),
            {{notifications::kFilesKey, indexes}, {notifications::kIndexKey, at.index}});
        resetFrames(true);
        return acceptAs(event, Qt::MoveAction);
    }

    QVariantList urls;
    for (const QString& each : fileNames(event->mimeData())) {
        const QString name = withoutTrailingNul(each);
        // One photo or disk image refuses the whole drop, the names before it too.
        const bool photo = isPhotoExtension(name);
        if (photo || isDiskImageExtension(name)) {
            if (photo)
                alertLater(kPhotoAlertTitle, kPhotoAlertText);
            else
                alertLater(kDiskImageAlertTitle, kDiskImageAlertText);
            resetFrames(true); // the gap the drag opened closes
            return event->ignore();
        }
        if (checkExtension(name)) urls << createURL(name);
    }
    // The document decides what each file becomes (audio is the menu's soundtrack); the gap
    // closes here even when it adds nothing.
    NotificationCenter::defaultCenter().post(
        notifications::kFilesAdded, notificationSender(),
        {{notifications::kFilesKey, urls}, {notifications::kIndexKey, at.index}});
    resetFrames(true);
    acceptAs(event, Qt::CopyAction);
}

void DVDView::keyPressEvent(QKeyEvent* event) {
    keyDown(event);
}

void DVDView::keyDown(QKeyEvent* event) {
    event->accept(); // keys stop here, taken or not
    if (!bEnabled_) return;
    appLog(kKeyLog, event->key());
    if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete) return;
    // From the highest index down: the document removes each tile during the post, which leaves
    // the lower indexes as they were. The list is looked at afresh after every post.
    for (int i = movieCount() - 1; i >= 0; --i) {
        if (i >= movieCount() || !frames[size_t(i)]->bHighlight()) continue;
        NotificationCenter::defaultCenter().post(notifications::kRemoveMovie, notificationSender(),
                                                 {{notifications::kIndexKey, i}});
    }
}
