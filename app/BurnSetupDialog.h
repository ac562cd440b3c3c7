// Where and how a disc is burnt: the burners the application knows, each with the medium it holds,
// a write speed from the chosen medium's speeds, and whether the tray opens afterwards. The list
// follows the burner monitor as drives come and go; the media are asked again on a timer, since
// nothing announces a disc put in or taken out. Media are asked on a thread of the dialog's own: a
// drive may take seconds to answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QDialog>
#include <QList>

#include "BurnerService.h"
#include "DiscBurn.h"
#include "NotificationCenter.h"

class AppDelegate;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTimer;
class QTreeWidget;

class BurnSetupDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Burn Disc";
    static constexpr char kDriveHeader[] = "Drive";
    static constexpr char kMediumHeader[] = "Disc";
    static constexpr char kSpeedLabel[] = "Speed:";
    static constexpr char kFastestText[] = "Fastest";
    static constexpr char kEjectText[] = "Eject when done";
    static constexpr char kBurnButton[] = "Burn";
    static constexpr char kCheckingText[] = "Checking…";
    static constexpr char kNoDiscText[] = "No disc";
    static constexpr char kNotWritableText[] = "Disc not writable";
    static constexpr char kFreeText[] = "%1 free";
    static constexpr char kSpeedText[] = "%1x";
    // Write speed of 1x DVD, in kB/s.
    static constexpr int kDVDSpeed1x = 1385;
    static constexpr std::chrono::milliseconds kMediumInterval{2000};

    // Columns of the drive list.
    enum Column { DriveColumn, MediumColumn };

    using Done = std::function<void(std::shared_ptr<DiscBurn> burn)>;

    // Opens the dialog window-modally on `window` (through the dialog service, so tests can answer
    // it) and returns at once. `done` runs once on the main thread after the dialog has closed: with
    // the chosen drive, speed and eject on Burn, null otherwise. The dialog is deleted before `done`
    // runs.
    static void begin(QWidget* window, AppDelegate& app, Done done);

    // The drives are `app`'s burners; only the monitor's notifications are followed afterwards.
    explicit BurnSetupDialog(AppDelegate& app, QWidget* parent = nullptr);
    // Waits for a medium question under way.
    ~BurnSetupDialog() override;

    // What the drive list says of a medium (nullopt: no disc).
    static QString mediumText(const std::optional<MediaStatus>& medium);
    // "Nx" for a write speed in kB/s, in steps of a tenth.
    static QString speedText(int kBps);
    // A medium a burn can write now: free blocks and write speeds.
    static bool isWritable(const std::optional<MediaStatus>& medium);

    // The choice now; null unless the chosen drive holds a writable medium.
    std::shared_ptr<DiscBurn> burn() const;
    bool canBurn() const;
    // Asks every listed drive again for its medium; the answers arrive on the main thread.
    void refreshMedia();

    QTreeWidget* driveList() const { return drives; }
    QComboBox* speedBox() const { return speeds; }
    QCheckBox* ejectBox() const { return eject; }
    QPushButton* burnButton() const { return btnBurn; }
    QPushButton* cancelButton() const { return btnCancel; }

public slots:
    // Closes with Burn only while a burn can be made.
    void accept() override;

private:
    struct Row {
        BurnerDevice device;
        std::optional<MediaStatus> medium; // nullopt until answered, and with no disc
    };

    void deviceAppeared(const Notification& notification);
    void deviceDisappeared(const Notification& notification);
    void mediumAnswered(const QString& address, const std::optional<MediaStatus>& medium);
    void currentChanged();
    // While the user has not picked a drive, the first drive with a writable medium is chosen (the
    // first drive when none has one).
    void chooseAutomatically();
    void setCurrentRow(int row);
    int currentRow() const;
    int rowOf(const QString& address) const;
    void addRow(const BurnerDevice& device);
    void showSpeeds();
    void updateButtons();

    // The medium thread: asks the queued drives one at a time.
    void ask(const BurnerDevice& device);
    void askQueued();

    QList<Row> rows; // in the order of the drive list's items
    QTreeWidget* drives = nullptr;
    QComboBox* speeds = nullptr;
    QList<int> shownSpeeds; // kB/s, as the speed box lists them after "Fastest"
    QCheckBox* eject = nullptr;
    QPushButton* btnBurn = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* mediumTimer = nullptr;
    bool automatic = true; // the drive is still chosen by chooseAutomatically
    bool choosing = false; // the dialog itself changes the current drive
    NotificationCenter::Token appearedToken;
    NotificationCenter::Token disappearedToken;

    std::mutex askLock; // guards `toAsk` and `stopping`
    std::condition_variable askSignal;
    QList<BurnerDevice> toAsk;
    bool stopping = false;
    std::thread asker;
};
