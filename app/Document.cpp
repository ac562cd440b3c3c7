#include "Document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <limits>

#include <QApplication>

#include "AppDelegate.h"
#include "BurnSetupDialog.h"
#include "CapacityView.h"
#include "CapacityWarningView.h"
#include "DVDMovie.h"
#include "DVDProject.h"
#include "DVDView.h"
#include "DialogService.h"
#include "DiscBurn.h"
#include "MarlLog.h"
#include "MarlSoundtrackPlayer.h"
#include "MenuTemplateMulti.h"
#include "NotificationNames.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "OptionPopupView.h"
#include "PreviewProjectSource.h"
#include "Settings.h"
#include "SoundView.h"
#include "StatusBar.h"
#include "ThemeView.h"
#include "WorkspaceService.h"

namespace {

// A list of URLs from a notification: a QList<QUrl> or a list of variants holding URLs.
QList<QUrl> urlList(const QVariant& value) {
    if (value.canConvert<QList<QUrl>>() && value.metaType() == QMetaType::fromType<QList<QUrl>>())
        return value.value<QList<QUrl>>();
    QList<QUrl> urls;
    for (const QVariant& item : value.toList())
        urls << item.toUrl();
    return urls;
}

QList<int> indexList(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QList<int>>()) return value.value<QList<int>>();
    QList<int> indexes;
    for (const QVariant& item : value.toList())
        indexes << item.toInt();
    return indexes;
}

std::optional<Error> errorOf(const QVariantMap& info) {
    const QVariant value = info.value(notifications::kErrorKey);
    if (!value.isValid() || value.isNull() || value.metaType() != QMetaType::fromType<Error>())
        return std::nullopt;
    return value.value<Error>();
}

// The bundled sound as a file the audio player can open (it takes local files only).
QString soundFile(const QString& name) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/tavlo-sounds";
    QDir().mkpath(folder);
    const QString path = folder + '/' + name;
    if (!QFileInfo::exists(path)) QFile::copy(":/" + name, path);
    return path;
}

// What the preview player reads of this document: the maker's project and the document's template.
class ProjectSource : public PreviewProjectSource {
public:
    ProjectSource(DocumentMaker& maker_, MenuTemplateMulti& mtemplate_) : maker(&maker_), menu(&mtemplate_) {}
    const DVDProject& project() const override { return maker->project(); }
    MenuTemplateMulti* mtemplate() const override { return menu; }
    QString getTitle() const override { return maker->project().title().value_or(QString()); }

private:
    DocumentMaker* maker;
    MenuTemplateMulti* menu;
};

} // namespace

Document::Document(Parts parts_, QObject* parent)
    : QObject(parent), parts(std::move(parts_)),
      center(parts.center ? *parts.center : NotificationCenter::defaultCenter()) {
    btnBurn = new QAction(tr("Burn"), this);
    btnPreview = new QAction(tr("Preview"), this);
    btnBurn->setEnabled(false);
    btnPreview->setEnabled(false);
    mtemplate = std::make_shared<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
    mtemplate->setShowMovieTitles(parts.maker->project().bShowMovieTitles());
    mtemplate->setRatio(kMenuRatio);
    parts.maker->setMtemplate(mtemplate);
    // The canvas lays its tiles out on the template before any of its notifications is heard.
    if (parts.canvas) parts.canvas->setTemplate(mtemplate.get());
    observe();
    viewStatus = new StatusBar;
    connect(viewStatus, &StatusBar::cancelClicked, this, &Document::onCancel);
    connect(viewStatus, &StatusBar::doneClicked, this, &Document::onDone);
    progressTimer = new QTimer(this);
    progressTimer->setInterval(kProgressInterval);
    connect(progressTimer, &QTimer::timeout, this, &Document::checkProgress);
    themes = std::make_unique<ThemeView>();
    tokens.push_back(center.addObserver(notifications::kThemeSelected, themes.get(),
                                        [this](const Notification& n) { themeChanged(&n); }));

    // Warm the player up with a silent instance of its own; the removal sound keeps full volume.
    warmSound = makeSound(kRemoveSound);
    removalSound = makeSound(kRemoveSound);
    if (warmSound) {
        warmSound->setVolume(0.0);
        warmSound->play();
    }
    if (removalSound) removalSound->setVolume(1.0);
    // The soundtrack card, with its own preview player.
    soundCard = std::make_unique<SoundView>();
    tokens.push_back(center.addObserver(notifications::kVolumeChanged,
                                        static_cast<const QWidget*>(soundCard.get()),
                                        [this](const Notification& n) { volumeChanged(n); }));
    connect(soundCard.get(), &SoundView::removeSound, this, &Document::removeSound);
    capacityWarning = std::make_unique<CapacityWarningView>(nullptr, parts.settings);
    popupTheme = std::make_unique<OptionPopupView>();
    popupTheme->setFileCheck([](const QString& name) { return DVDView::checkExtension(name); });
    if (parts.optionBar) {
        connect(parts.optionBar, &OptionBarView::optionTheme, this, &Document::optionTheme);
        connect(parts.optionBar, &OptionBarView::optionSound, this, &Document::optionSound);
        connect(parts.optionBar, &OptionBarView::optionShowTitles, this, &Document::optionShowTitles);
    }
    previewSource = std::make_unique<ProjectSource>(*parts.maker, *mtemplate);
    tokens.push_back(center.addObserver(notifications::kHidePreview, parts.preview->notificationSender(),
                                        [this](const Notification& n) { hidePreview(n); }));
    setupSoundView();
    setUpTheme();
}

Document::~Document() {
    // The bar is the window's child only while it is shown.
    delete viewStatus.data();
    if (bBurning) endBurn();
}

std::unique_ptr<SoundtrackPlayer> Document::makeSound(const QString& name) const {
    if (parts.sounds) return parts.sounds(name);
    auto player = std::make_unique<MarlSoundtrackPlayer>();
    player->loadFile(soundFile(name));
    return player;
}

void Document::observe() {
    using namespace notifications;
    auto on = [this](const char* name, const void* sender, void (Document::*handler)(const Notification&)) {
        if (!sender) return;
        tokens.push_back(center.addObserver(name, sender,
                                            [this, handler](const Notification& n) { (this->*handler)(n); }));
    };
    const void* canvas = parts.canvas ? parts.canvas->notificationSender() : nullptr;
    on(kFilesAdded, canvas, &Document::onAddFiles);
    on(kFilesMoved, canvas, &Document::onMoveFiles);
    on(kRemoveMovie, canvas, &Document::onRemoveMove);
    on(kTitleChanged, canvas, &Document::onTitleChanged);
    on(kBrowserItemDoubleClick, parts.browser ? parts.browser->notificationSender() : nullptr,
       &Document::doubleClickBrowser);
    const void* maker = parts.maker->notificationSender();
    on(kFinishedMovieRead, maker, &Document::onReadFinished);
    on(kFinishedThumbnail, maker, &Document::onThumbFinished);
    on(kFinishedMakeDVD, maker, &Document::onDVDFinished);
    on(kCapacityClicked, static_cast<const QWidget*>(parts.optionBar), &Document::capacityClicked);
}

bool Document::isAudio(const QUrl& url) {
    static const QSet<QString> extensions{"mp3", "m4a", "wav", "flac", "aif", "aiff", "wma", "caf"};
    return extensions.contains(QFileInfo(url.path()).suffix().toLower());
}

int Document::movieCount() const {
    return int(parts.maker->project().movies().size());
}

QString Document::movieTitle(int index) const {
    const auto& movies = parts.maker->project().movies();
    if (index < 0 || index >= movies.size()) return {};
    return movies.at(index)->title().value_or(QString());
}

void Document::markEdited() {
    const bool was = edited;
    edited = true;
    if (!was) emit editedChanged(true);
}

void Document::clearEdited() {
    const bool was = edited;
    edited = false;
    if (was) emit editedChanged(false);
}

// ---- The movie list ----

void Document::addFiles(const QList<QUrl>& urls, int index) {
    int position = -1; // unset until the first movie
    for (const QUrl& url : urls) {
        if (isAudio(url)) {
            setSound(url);
            continue;
        }
        // Every other file counts as a movie.
        if (movieCount() >= kMaxMovies) continue;
        if (position < 0) {
            position = index < 0 ? movieCount() : std::min(index, movieCount());
        } else {
            ++position;
        }
        parts.maker->addMovie(url, QFileInfo(url.path()).completeBaseName(), position);
        parts.canvas->insertMovieAt(position);
        parts.preview->addMovie(url.toLocalFile(), position);
    }
    markEdited();
}

void Document::onAddFiles(const Notification& n) {
    const QVariant index = n.userInfo.value(notifications::kIndexKey);
    addFiles(urlList(n.userInfo.value(notifications::kFilesKey)), index.isValid() ? index.toInt() : -1);
}

void Document::doubleClickBrowser(const Notification&) {
    if (parts.browser) addFiles(parts.browser->selectedURLs(), -1);
}

void Document::onMoveFiles(const Notification& n) {
    const QList<int> indexes = indexList(n.userInfo.value(notifications::kFilesKey));
    const QVariant index = n.userInfo.value(notifications::kIndexKey);
    const int target = index.isValid() ? index.toInt() : movieCount();
    parts.maker->moveMovies(indexes, target);
    parts.canvas->moveMovies(indexes, target);
    parts.preview->moveMovies(indexes, target);
    markEdited();
}

void Document::removeEverywhere(int index) {
    parts.maker->removeMovie(index);
    parts.canvas->removeMovie(index);
    parts.preview->removeMovieAtIndex(index);
}

void Document::onRemoveMove(const Notification& n) {
    const QVariant value = n.userInfo.value(notifications::kIndexKey);
    const int index = value.isValid() ? value.toInt() : -1;
    if (index < 0 || index >= movieCount()) return;
    if (removalSound) removalSound->play();
    removeEverywhere(index);
    updateButtons();
    markEdited();
}

void Document::onTitleChanged(const Notification& n) {
    const QString title = n.userInfo.value(notifications::kTitleKey).toString();
    const QVariant value = n.userInfo.value(notifications::kIndexKey);
    if (value.isValid()) {
        const int index = value.toInt();
        if (index >= 0 && index < movieCount()) parts.maker->project().movies().at(index)->setTitle(title);
    } else {
        parts.maker->project().setTitle(title);
    }
    markEdited();
}

void Document::setSound(const QUrl& url) {
    DVDProject& project = parts.maker->project();
    if (url.isEmpty()) {
        project.setMenuAudio(std::nullopt);
        project.setMenuAudioURL(QUrl());
    } else {
        project.setMenuAudio(url.toLocalFile());
        project.setMenuAudioURL(url);
    }
    // No bookmark is made: the stored path is what opens the file again.
    project.setMenuAudioData(std::nullopt);
    project.setMenuAudioVolume(1.0);
    setupSoundView();
    if (url.isEmpty()) return;
    markEdited();
    QTimer::singleShot(kSoundPopupDelay, this, [this] {
        optionSound(parts.optionBar ? static_cast<QWidget*>(parts.optionBar->btnSound()) : nullptr);
    });
}

void Document::removeSound() {
    setSound(QUrl());
    markEdited();
}

void Document::openPopup(QWidget* child, const QString& title, QWidget* anchor) {
    popupTheme->setChildView(child);
    popupTheme->setTitle(title);
    popupTheme->setIcon(QImage());
    if (parts.popupOver)
        parts.popupOver(*popupTheme, anchor);
    else
        popupTheme->popupOver(anchor, window);
}

void Document::optionTheme(QWidget* sender) {
    themes->calculateFrame();
    openPopup(themes.get(), kThemesTitle, sender);
}

void Document::optionSound(QWidget* sender) {
    const DVDProject& project = parts.maker->project();
    soundCard->setSoundtrack(project.menuAudio().value_or(QString()));
    soundCard->setVolume(project.menuAudioVolume());
    openPopup(soundCard.get(), kSoundTitle, sender);
}

void Document::optionCapacityWarning() {
    if (popupTheme->isOpen()) return;
    if (parts.maker->getCapacity() < 1.0)
        capacityWarning->setInfo(kDualLayerText);
    else
        capacityWarning->setError(kTooLargeText);
    if (parts.beep)
        parts.beep();
    else
        QApplication::beep();
    openPopup(capacityWarning.get(), kCapacityTitle,
              parts.optionBar ? parts.optionBar->btnCapacity() : nullptr);
}

void Document::optionShowTitles(QWidget* sender) {
    const bool show =
        parts.optionBar ? parts.optionBar->bShowMovieTitles() : parts.maker->project().bShowMovieTitles();
    parts.maker->project().setBShowMovieTitles(show);
    mtemplate->setShowMovieTitles(show);
    if (parts.canvas) parts.canvas->resetFrames();
    parts.preview->previewChange();
    if (sender) markEdited();
}

void Document::onPreview() {
    if (bDisabled || !bCanBurn) return;
    parts.preview->setMaker(previewSource.get());
    parts.preview->showPreview(window);
}

void Document::hidePreview(const Notification&) {
    parts.preview->hideWindows();
    if (window) window->show();
}

void Document::setupSoundView() {
    const DVDProject& project = parts.maker->project();
    soundCard->setSoundtrack(project.menuAudio().value_or(QString()));
    soundCard->setVolume(project.menuAudioVolume());
    if (parts.optionBar) parts.optionBar->setSound(soundCard->name(), soundCard->icon());
    parts.preview->previewChange();
}

void Document::volumeChanged(const Notification& n) {
    const double volume = n.userInfo.value(notifications::kVolumeKey).toDouble();
    DVDProject& project = parts.maker->project();
    if (volume == project.menuAudioVolume()) return;
    project.setMenuAudioVolume(volume);
    markEdited();
    parts.preview->previewChange();
}

// ---- Results of the maker ----

void Document::onReadFinished(const Notification& n) {
    const int index = n.userInfo.value(notifications::kIndexKey, -1).toInt();
    if (index < 0 || index >= movieCount()) return;
    if (errorOf(n.userInfo)) {
        const QString title = movieTitle(index);
        removeEverywhere(index);
        showErrorWithMessage(QString(kCannotReadText).arg(title));
    } else {
        parts.canvas->setLoading(index, movieTitle(index));
    }
    updateButtons();
}

void Document::onThumbFinished(const Notification& n) {
    const int index = n.userInfo.value(notifications::kIndexKey, -1).toInt();
    if (index < 0 || index >= movieCount()) return;
    bCanBurn = false;
    const QVariant thumbValue = n.userInfo.value(notifications::kThumbKey);
    const QImage thumb = thumbValue.value<QImage>();
    if (errorOf(n.userInfo)) {
        const QString title = movieTitle(index);
        removeEverywhere(index);
        showErrorWithMessage(QString(kCannotProcessText).arg(title));
    } else if (thumbValue.isValid() && !thumb.isNull()) {
        const int height = thumb.height();
        const int width = int(height * parts.maker->getMovieRatio(index));
        parts.canvas->setLoaded(index, thumb, QSize(width, height));
        bCanBurn = true;
    } else {
        const QString title = movieTitle(index);
        removeEverywhere(index);
        showErrorWithMessage(QString(kUnableToProcessText).arg(title));
    }
    updateButtons();
}

// ---- Buttons and capacity ----

void Document::updateButtons() {
    const bool enabled = bCanBurn && !bDisabled;
    btnBurn->setEnabled(enabled);
    btnPreview->setEnabled(enabled);

    const bool single = parts.maker->isSingleLayer();
    const double capacity = parts.maker->getCapacity();
    if (parts.optionBar) {
        parts.optionBar->setSingleLayer(single);
        parts.optionBar->setCapacity(capacity);
    }
    const bool newlyDual = !single && oldLayers < 2;
    const bool newlyOver = oldCapacity <= 1.0 && capacity > 1.0;
    oldCapacity = capacity;
    oldLayers = single ? 1 : 2;
    if (newlyDual || newlyOver) optionCapacityWarning();
}

// ---- Errors ----

void Document::showErrorWithMessage(const QString& text) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::FreeStanding;
    request.message = kErrorTitle;
    request.informativeText = text;
    request.buttons = {kContinueButton};
    DialogService::shared().begin(request, {});
}

void Document::showError(const Error& error) {
    if (error.hasReason()) {
        showErrorWithMessage(error.reason());
        return;
    }
    // The standard alert for an error: its own text.
    DialogRequest request;
    request.kind = DialogRequest::Kind::FreeStanding;
    request.message = error.description();
    request.buttons = {kStandardButton};
    DialogService::shared().begin(request, {});
}

// ---- Project files ----

QString Document::displayName() const {
    return path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
}

bool Document::saveTo(const QString& target, Error* error) {
    appLog("%s", kSavingLog);
    const QByteArray bytes = parts.maker->project().archivedData();
    QSaveFile file(target);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        file.cancelWriting();
        if (error) *error = Error::withReason(kSaveDomain, QString(kCannotSaveText).arg(target));
        return false;
    }
    path = target;
    clearEdited();
    return true;
}

std::unique_ptr<DVDProject> Document::readProjectFile(const QString& file, Error* error) {
    appLog(QString(kOpeningLog).arg(QUrl::fromLocalFile(file).toString()));
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Error::withReason("OPEN", QString("The project '%1' could not be read.").arg(file));
        return nullptr;
    }
    return DVDProject::fromArchivedData(input.readAll(), file, error);
}

void Document::loadProject(std::unique_ptr<DVDProject> project) {
    auto& movies = project->movies();
    QString missing;
    for (int i = int(movies.size()) - 1; i >= 0; --i) {
        const QString moviePath = movies.at(i)->movie().value_or(QString());
        if (!moviePath.isEmpty() && QFileInfo(moviePath).isFile()) continue;
        missing.prepend(QString(kMissingLine).arg(moviePath));
        movies.removeAt(i);
    }
    if (!missing.isEmpty()) appLog(QString(kMissingLog).arg(missing));

    const int count = int(movies.size());
    const QString title = project->title().value_or(QString());
    QStringList paths;
    for (const auto& movie : movies)
        paths << movie->movie().value_or(QString());
    parts.canvas->removeAllMovies();
    parts.canvas->setCount(count);
    parts.canvas->setTitle(title);
    parts.maker->setProject(std::move(project));
    mtemplate->setShowMovieTitles(parts.maker->project().bShowMovieTitles());
    if (parts.optionBar) parts.optionBar->setShowMovieTitles(parts.maker->project().bShowMovieTitles());
    for (int i = 0; i < paths.size(); ++i)
        parts.preview->addMovie(paths.at(i), i);
    setupSoundView();
    setUpTheme();
}

// ---- Options ----

void Document::setUpTheme() {
    themes->setTheme(parts.maker->project().theme().value_or(QString()));
    themeChanged(nullptr);
}

void Document::themeChanged(const Notification* n) {
    const QString identifier = themes->getIdentifier();
    mtemplate->themeSelected(identifier);
    DVDProject& project = parts.maker->project();
    const bool same = project.theme() == identifier;
    project.setTheme(identifier);
    if (parts.canvas) {
        if (identifier != MenuTemplate::kStandardTemplate) parts.canvas->removeOverlay();
        parts.canvas->resetFrames();
    }
    if (parts.optionBar) parts.optionBar->setTheme(themes->getName(), themes->getIconSmall());
    if (n && !same) markEdited();
    parts.preview->previewChange();
}

void Document::capacityClicked(const Notification&) {
    // A single-layer project within one disc has nothing to warn about.
    if (!parts.maker->isSingleLayer() || parts.maker->getCapacity() > 1.0) optionCapacityWarning();
}

// ---- The burn flow ----

bool Document::canStartBurn(bool take) {
    bBurning = parts.app && parts.app->canStartBurn(take, this);
    return bBurning;
}

void Document::endBurn() {
    // Frees the lock only when this document holds it.
    if (parts.app) parts.app->endBurn(this);
    bBurning = false;
}

bool Document::isDiskInserted() const {
    return parts.app && parts.app->isDiskInserted();
}

void Document::onBurn() {
    if (bDisabled || !bCanBurn || bAsking) return;
    if (!canStartBurn(false)) {
        showErrorWithMessage(kOneBurnText);
        return;
    }
    bCancelled = false;
    Settings& settings = parts.settings ? *parts.settings : Settings::standardSettings();
    if (isDiskInserted() || !settings.boolForKey(kPromptCreateIsoKey)) {
        onBurnDVD();
        return;
    }
    DialogRequest request;
    request.kind = DialogRequest::Kind::Sheet;
    request.window = window;
    request.message = kIsoQuestion;
    request.informativeText = kIsoQuestionText;
    request.buttons = {kBurnIsoButton, kCancelButton, kBurnDvdButton};
    request.checkBoxText = kDoNotAskText;
    bAsking = true;
    QPointer<Document> self(this);
    DialogService::shared().begin(request, [self, &settings](const DialogAnswer& answer) {
        if (!self) return;
        self->bAsking = false;
        if (answer.checked) settings.setBool(false, kPromptCreateIsoKey);
        // The next step runs once the question has gone.
        if (answer.button == 0)
            QMetaObject::invokeMethod(self, &Document::onBurnISO, Qt::QueuedConnection);
        else if (answer.button == 2)
            QMetaObject::invokeMethod(self, &Document::onBurnDVD, Qt::QueuedConnection);
        else
            self->bBurning = false;
    });
}

void Document::onBurnDVD() {
    bAsking = true;
    QPointer<Document> self(this);
    auto done = [self](std::shared_ptr<DiscBurn> burn) {
        if (!self) return;
        self->bAsking = false;
        if (!burn) {
            self->bBurning = false;
            return;
        }
        QMetaObject::invokeMethod(
            self,
            [self, burn] {
                if (self) self->continueBurn(burn);
            },
            Qt::QueuedConnection);
    };
    if (parts.burnSetup) {
        parts.burnSetup(window, std::move(done));
    } else if (parts.app) {
        BurnSetupDialog::begin(window, *parts.app, std::move(done));
    } else {
        done(nullptr); // no burners without the application
    }
}

void Document::onBurnISO() {
    QString name =
        parts.canvas ? parts.canvas->getTitle() : parts.maker->project().title().value_or(QString());
    name.replace('/', '-'); // a name, never a folder
    const QString path = DialogService::shared().savePath(window, kIsoPanelTitle, name, kIsoSuffix);
    if (path.isEmpty()) {
        bBurning = false;
        return;
    }
    parts.maker->setIsoBurnFile(path);
    QMetaObject::invokeMethod(
        this, [this] { continueBurn(nullptr); }, Qt::QueuedConnection);
}

bool Document::capacityWarningDue(bool singleLayer, qint64 freeBlocks, double capacity) {
    if (!singleLayer && freeBlocks <= kDualLayerBlocks) return true;
    return capacity > 1.0;
}

std::optional<Document::Warning> Document::freeSpaceWarning(quint64 estimate, quint64 freeBytes,
                                                            double seconds) {
    constexpr quint64 kGiB = quint64(1) << 30;
    const auto gibRoundedUp = [](quint64 bytes) { return bytes / kGiB + (bytes % kGiB ? 1 : 0); };
    const quint64 doubled = estimate * 2; // wraps as unsigned arithmetic does
    if (doubled <= freeBytes) return std::nullopt;
    const quint64 needed = std::max<quint64>(1, gibRoundedUp(doubled));
    if (needed > quint64(std::numeric_limits<qint32>::max()))
        return Warning{kVideoSizeError, QString::asprintf(kVideoSizeText, seconds)};
    const quint64 freeGiB = gibRoundedUp(freeBytes);
    return Warning{kFreeDiskSpace, QString::asprintf(kFreeDiskSpaceText, int(freeGiB), int(needed))};
}

bool Document::goOnDespite(const Warning& warning) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::Modal;
    request.window = window;
    request.message = warning.message;
    request.informativeText = warning.text;
    request.buttons = {kCancelButton, kContinueBurnButton};
    if (DialogService::shared().runModal(request).button == 1) return true;
    endBurn();
    return false;
}

void Document::continueBurn(std::shared_ptr<DiscBurn> burn) {
    if (!canStartBurn(true)) {
        showErrorWithMessage(kOneBurnText);
        return;
    }
    if (parts.app) parts.app->testReview();
    if (burn) {
        parts.maker->setIsoBurnFile(QString());
        const qint64 blocks = AppDelegate::getDVDSize(burn->device);
        if (capacityWarningDue(parts.maker->isSingleLayer(), blocks, parts.maker->getCapacity()) &&
            !goOnDespite({kCapacityWarning, kCapacityWarningText}))
            return;
    }
    const quint64 freeBytes =
        parts.freeBytes ? parts.freeBytes() : quint64(QStorageInfo(QDir::tempPath()).bytesAvailable());
    const std::optional<Warning> space =
        freeSpaceWarning(parts.maker->sizeEstimate(), freeBytes, parts.maker->totalLengthSeconds());
    if (space && !goOnDespite(*space)) return;

    showViewStatus(true);
    viewStatus->showProgressMessage(kInitialisingText, 0.0);
    parts.maker->setFullBurn(true);
    parts.maker->startMakeDVD(std::move(burn));
    progressTimer->start();
}

void Document::checkProgress() {
    if (parts.maker->isFinished()) {
        progressTimer->stop();
        return;
    }
    double progress = 0.0;
    const QString stage = parts.maker->getStageAndProgress(&progress);
    viewStatus->showProgressMessage(stage, progress);
}

void Document::showViewStatus(bool show) {
    if (!show) endBurn();
    bDisabled = show;
    if (parts.browser) parts.browser->setEnabled(!show);
    if (parts.canvas) parts.canvas->setEnabled(!show);
    if (show) viewStatus->setDone(false);
    if (statusHost) statusHost(show ? viewStatus.data() : nullptr);
    updateButtons();
}

void Document::onCancel() {
    bCancelled = true;
    parts.maker->cancel();
}

void Document::onDone() {
    showViewStatus(false);
}

void Document::onDVDFinished(const Notification& n) {
    progressTimer->stop();
    viewStatus->setDone(true);
    // The lock goes back at once; the document stays busy until Done.
    if (parts.app) parts.app->endBurn(this);
    if (bCancelled) {
        viewStatus->hideProgress();
        showViewStatus(false);
        return;
    }
    if (const std::optional<Error> error = errorOf(n.userInfo)) {
        viewStatus->hideProgress();
        showViewStatus(false);
        if (error->domain == kCapacityDomain)
            showErrorWithMessage(kWillNotFitText);
        else
            showError(*error);
        return;
    }
    const QString iso = n.userInfo.value(notifications::kIsoKey).toString();
    if (!iso.isEmpty() && parts.app) parts.app->workspace().revealFile(iso);
}

bool Document::canClose() {
    if (bAsking) return false;
    if (!bBurning) return true;
    showErrorWithMessage(kCannotCloseText);
    return false;
}
