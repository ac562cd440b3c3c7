// One authoring project with its window. The document is the only object that changes the
// project: the views, the media browser, the preview and the production post notifications, and
// the document answers downward. Every change of the movie list goes, in the same call and at the
// same index, to the maker, the authoring view and the preview controller, so the three lists stay
// in step.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "DocumentBrowser.h"
#include "DocumentCanvas.h"
#include "DocumentMaker.h"
#include "DocumentPreview.h"
#include "Error.h"
#include "NotificationCenter.h"
#include "StatusBar.h"

class AppDelegate;
class CapacityWarningView;
class OptionPopupView;
class PreviewProjectSource;
struct DiscBurn;
class MenuTemplateMulti;
class OptionBarView;
class Settings;
class QWidget;
class SoundView;
class SoundtrackPlayer;
class ThemeView;

class Document : public QObject {
    Q_OBJECT

public:
    static constexpr char kErrorTitle[] = "Tavlo Error";
    static constexpr char kContinueButton[] = "Continue";
    static constexpr char kStandardButton[] = "OK";
    static constexpr char kCannotReadText[] = "Cannot read movie '%1'";
    static constexpr char kCannotProcessText[] = "Cannot process movie '%1'";
    static constexpr char kUnableToProcessText[] = "Unable to process movie '%1'";
    static constexpr char kRemoveSound[] = "remove.aif";
    static constexpr int kMaxMovies = 16;
    // The menu page's aspect code: 16:9.
    static constexpr int kMenuRatio = 3;
    static constexpr char kSavingLog[] = "-------------- SAVING DOCUMENT ---------------";
    static constexpr char kOpeningLog[] = "Opening file at %1";
    static constexpr char kMissingLog[] = "Movies missing from project %1";
    static constexpr char kMissingLine[] = "  %1\n";
    static constexpr char kCannotSaveText[] = "The project could not be saved to '%1'.";
    static constexpr char kSaveDomain[] = "SAVE";
    static constexpr char kCannotCloseText[] = "You cannot quit while a burn is in progress.";
    static constexpr char kFileSuffix[] = "tavlo";
    static constexpr char kOneBurnText[] = "Sorry, you may only burn one DVD at a time.";
    static constexpr char kPromptCreateIsoKey[] = "prompt_create_iso";
    static constexpr char kIsoQuestion[] = "Burn ISO File Only";
    static constexpr char kBurnIsoButton[] = "Burn ISO";
    static constexpr char kCancelButton[] = "Cancel";
    static constexpr char kBurnDvdButton[] = "Burn DVD";
    static constexpr char kIsoQuestionText[] = "An ISO file, is a DVD image which is saved to disk and can "
                                               "be burned to a DVD at some point in the future.";
    static constexpr char kDoNotAskText[] = "Do not ask again";
    static constexpr char kIsoPanelTitle[] = "Choose ISO Location";
    static constexpr char kIsoSuffix[] = "iso";
    static constexpr char kContinueBurnButton[] = "Continue Burn";
    static constexpr char kCapacityWarning[] = "DVD Capacity Warning";
    static constexpr char kCapacityWarningText[] =
        "Your current content appears to be too large for the DVD provided.";
    static constexpr char kVideoSizeError[] = "Video Size Error";
    static constexpr char kVideoSizeText[] = "Video appears to be %lf seconds long.";
    static constexpr char kFreeDiskSpace[] = "Free Disk Space";
    static constexpr char kFreeDiskSpaceText[] = "You have less than %iGb of disk space remaining. We "
                                                 "recommend you have at least %iGb before burning.";
    static constexpr char kInitialisingText[] = "Initialising";
    static constexpr char kCapacityDomain[] = "CAPACITY";
    static constexpr char kWillNotFitText[] =
        "Sorry, the content will not fit on the DVD provided.\n\nYour DVD has not been burned.";
    // A dual-layer project needs more than this many free blocks on the disc.
    static constexpr qint64 kDualLayerBlocks = 4000000;
    static constexpr int kProgressInterval = 200; // ms
    static constexpr char kThemesTitle[] = "Themes";
    static constexpr char kSoundTitle[] = "Menu Soundtrack";
    static constexpr char kCapacityTitle[] = "Disk Capacity";
    static constexpr char kDualLayerText[] = "Selected content must be burnt using a Dual Layer Disk.";
    static constexpr char kTooLargeText[] =
        "Selected content too large to burn on a disk. Try removing some content.";
    static constexpr int kSoundPopupDelay = 200; // ms

    using SoundFactory = std::function<std::unique_ptr<SoundtrackPlayer>(const QString& name)>;
    // Sets a disc burn up over `window` and answers once: the drive and choices, or null.
    using BurnSetup =
        std::function<void(QWidget* window, std::function<void(std::shared_ptr<DiscBurn>)> done)>;

    // A warning that lets the user go on: its message and informative text.
    struct Warning {
        QString message;
        QString text;
        bool operator==(const Warning&) const = default;
    };

    // The parts the document talks to. The maker and the preview controller are owned; the
    // views belong to the window (or to a test) and must outlive the document.
    struct Parts {
        std::unique_ptr<DocumentMaker> maker;
        std::unique_ptr<DocumentPreview> preview;
        DocumentCanvas* canvas = nullptr;
        DocumentBrowser* browser = nullptr; // may be null
        OptionBarView* optionBar = nullptr; // may be null
        // Makes a player for a bundled sound (the program's own player when empty).
        SoundFactory sounds;
        NotificationCenter* center = nullptr; // the default center when null
        AppDelegate* app = nullptr;           // the burn lock and the burners; no burns without it
        Settings* settings = nullptr;         // the standard settings when null
        BurnSetup burnSetup;                  // the program's burn-setup dialog when empty
        // Free bytes of the volume that holds the temporary folder (asked of the system when empty).
        std::function<quint64()> freeBytes;
        // Opens the option popup above `anchor` (its own loop over the window when empty).
        std::function<void(OptionPopupView& popup, QWidget* anchor)> popupOver;
        std::function<void()> beep; // the system beep when empty
    };

    explicit Document(Parts parts, QObject* parent = nullptr);
    ~Document() override;

    // The audio extensions the application takes as a soundtrack.
    static bool isAudio(const QUrl& url);

    // ---- The movie list ----
    void addFiles(const QList<QUrl>& urls, int index);
    void updateButtons();
    // The menu soundtrack (an empty URL for none).
    void setSound(const QUrl& url);

    // ---- Project files ----
    // Writes the project file whole or not at all; on success the document is saved and unedited.
    bool saveTo(const QString& path, Error* error);
    // Reads a project file; null with an error naming the file when it is unreadable or no project.
    static std::unique_ptr<DVDProject> readProjectFile(const QString& path, Error* error);
    // An opened project: movies whose file is gone are dropped (logged, not edited), then the
    // authoring view, the maker and the preview controller take the rest.
    void loadProject(std::unique_ptr<DVDProject> project);
    QString filePath() const { return path; }
    void setFilePath(const QString& file) { path = file; }
    // The title of the window: the file's name, or "Untitled".
    QString displayName() const;

    // ---- Options ----
    // The theme list chose a theme (`n` is its "ThemeSelected"), or, with null, the document asks
    // for the list's current one: the template, the project, the views and the preview follow.
    // Only a notification naming a different theme marks the document edited.
    void themeChanged(const Notification* n);
    ThemeView& themeView() { return *themes; }
    // The soundtrack card the option popup shows.
    SoundView& soundView() { return *soundCard; }
    // The card and the option bar show the project's soundtrack and volume; the preview follows.
    void setupSoundView();
    // The soundtrack card's Remove: no soundtrack, full volume.
    void removeSound();
    // The option popup with one of its panels, anchored at the sender.
    void optionTheme(QWidget* sender);
    void optionSound(QWidget* sender);
    // Explains why the gauge is red or two-layered; nothing while the popup shows a panel.
    void optionCapacityWarning();
    // The option bar's title display (a null sender: the document itself, unedited).
    void optionShowTitles(QWidget* sender);
    OptionPopupView& optionPopup() { return *popupTheme; }
    CapacityWarningView& capacityWarningView() { return *capacityWarning; }

    // ---- Preview ----
    // Opens the player over the document window (which it hides) once the movies can be burnt.
    void onPreview();

    // ---- Errors ----
    void showErrorWithMessage(const QString& text);
    void showError(const Error& error);

    // ---- State ----
    bool isEdited() const { return edited; }
    void markEdited();
    void clearEdited();
    bool canBurn() const { return bCanBurn; }
    // A burn of this document holds the application's burn lock: closing is refused.
    bool isBurning() const { return bBurning; }
    void setBurning(bool burning) { bBurning = burning; }
    // ---- The burn flow, up to the start ----
    // The window the burn questions are sheets on.
    void setWindow(QWidget* window_) { window = window_; }
    // Asks the application's burn lock (taking it with `take`) and stores the answer in bBurning.
    bool canStartBurn(bool take);
    void endBurn();
    bool isDiskInserted() const;
    void onBurn();
    void onBurnISO();
    void onBurnDVD();
    bool isAsking() const { return bAsking; }

    // The production starts: to the disc of `burn`, or an image only when null.
    void continueBurn(std::shared_ptr<DiscBurn> burn);
    // Whether the disc's capacity warning is due before a disc burn.
    static bool capacityWarningDue(bool singleLayer, qint64 freeBlocks, double capacity);
    // The free-space warning before any burn, when twice the estimate exceeds the free bytes.
    static std::optional<Warning> freeSpaceWarning(quint64 estimate, quint64 freeBytes, double seconds);
    // YES: the status bar lies over the window and the authoring controls are off; NO: the lock
    // is freed, the controls are back and the bar is gone.
    void showViewStatus(bool show);
    void checkProgress();
    void onCancel();
    void onDone();
    bool isDisabled() const { return bDisabled; }
    StatusBar& statusBar() { return *viewStatus; }
    // Places the status bar over the window (null: removes it).
    void setStatusHost(std::function<void(QWidget* bar)> host) { statusHost = std::move(host); }

    // Whether the window may close now; while burning, says why not.
    bool canClose();
    QAction* burnAction() const { return btnBurn; }
    QAction* previewAction() const { return btnPreview; }

    DocumentMaker& maker() { return *parts.maker; }
    // The menu template, from the bundled default template, shared with the maker.
    MenuTemplateMulti& menuTemplate() { return *mtemplate; }
    DocumentPreview& preview() { return *parts.preview; }

signals:
    void editedChanged(bool edited);

private:
    void observe();
    void onAddFiles(const Notification& n);
    void onMoveFiles(const Notification& n);
    void onRemoveMove(const Notification& n);
    void onTitleChanged(const Notification& n);
    void doubleClickBrowser(const Notification& n);
    void onReadFinished(const Notification& n);
    void onThumbFinished(const Notification& n);
    void capacityClicked(const Notification& n);
    void volumeChanged(const Notification& n);
    void onDVDFinished(const Notification& n);
    void hidePreview(const Notification& n);
    void openPopup(QWidget* child, const QString& title, QWidget* anchor);
    // Runs a warning that lets the user go on; false when cancelled (the lock is then freed).
    bool goOnDespite(const Warning& warning);
    // The theme list takes the project's theme (announcing it), then the document takes the
    // list's choice; a project without a theme so gets the first one, unedited.
    void setUpTheme();
    // Removes the movie from the maker, the authoring view and the preview controller.
    void removeEverywhere(int index);
    int movieCount() const;
    QString movieTitle(int index) const;
    std::unique_ptr<SoundtrackPlayer> makeSound(const QString& name) const;

    Parts parts;
    std::shared_ptr<MenuTemplateMulti> mtemplate;
    NotificationCenter& center;
    std::vector<NotificationCenter::Token> tokens;
    std::unique_ptr<ThemeView> themes;
    std::unique_ptr<SoundView> soundCard;
    std::unique_ptr<CapacityWarningView> capacityWarning;
    std::unique_ptr<OptionPopupView> popupTheme;
    std::unique_ptr<PreviewProjectSource> previewSource;
    QAction* btnBurn = nullptr;
    QAction* btnPreview = nullptr;
    // The removal sound, and a separate instance played once silently to warm the player up.
    std::unique_ptr<SoundtrackPlayer> removalSound;
    std::unique_ptr<SoundtrackPlayer> warmSound;
    bool bCanBurn = false;
    bool bBurning = false;
    bool bCancelled = false;
    bool bAsking = false; // a burn question is up
    bool bDisabled = false;
    QWidget* window = nullptr;
    std::function<void(QWidget*)> statusHost;
    QPointer<StatusBar> viewStatus;
    QTimer* progressTimer = nullptr;
    QString path;
    bool edited = false;
    double oldCapacity = 0.0;
    int oldLayers = 0;
};
