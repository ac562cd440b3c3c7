#include "LibburnService.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include <libburn/libburn.h>

#include "BurnSession.h"
#include "MarlLog.h"

using namespace burn; // libburn declares its C interface inside this namespace for C++

namespace {

constexpr char kStartFailed[] = "libburn could not be started: no burners";
constexpr char kScanFailed[] = "libburn could not scan for burners";
constexpr char kLibburnMessage[] = "libburn: %s";
constexpr char kNotStarted[] = "libburn could not be started, so the burner %1 cannot be used";
constexpr char kCannotHold[] = "The burner %1 cannot be used: it is gone or another program holds it";
constexpr char kNoMedium[] = "The burner %1 holds no disc that can be written";
constexpr char kNoTrack[] = "The disc image %1 cannot be read for the burner %2";
constexpr char kNoWriteMode[] = "The disc in the burner %1 cannot take the image: %2";
constexpr char kAlreadyWriting[] = "The burner %1 is already writing";
constexpr char kWriteFailed[] = "The burner %1 did not write the disc";
constexpr char kStatusForm[] = "{address = %1; profile = %2; medium = %3; free blocks = %4}";

// libburn wants a status asked again while the drive is still spinning up; bounded so that a drive
// that never settles gives no answer instead of a hang.
constexpr int kStatusTries = 50;
constexpr auto kStatusPause = std::chrono::milliseconds(100);
// A scan runs on a thread of libburn's own: it is asked again until it has finished, which takes a
// few seconds at most with real drives. Given up after this long (an abandoned scan keeps its list).
constexpr auto kScanPause = std::chrono::milliseconds(10);
constexpr auto kScanLimit = std::chrono::seconds(60);

std::mutex& libburnLock() {
    static std::mutex lock;
    return lock;
}
int instances = 0; // guarded by libburnLock
bool libraryStarted = false;
int heldDrives = 0; // drives held by burns, guarded by libburnLock

QString field(const char* text, size_t size) {
    return QString::fromLatin1(text, qstrnlen(text, size)).trimmed();
}

// Drains libburn's message queue into one text, one message a line.
QString takeMessages() {
    QString text;
    char message[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    int code = 0;
    int osErrno = 0;
    while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, message, &osErrno, severity) > 0) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromLocal8Bit(severity) + " : " + QString::fromLocal8Bit(message);
    }
    return text;
}

// A grabbed drive, released (without eject) and freed when it goes.
class GrabbedDrive {
public:
    explicit GrabbedDrive(const QString& address) {
        QByteArray name = address.toLocal8Bit();
        if (burn_drive_scan_and_grab(&infos, name.data(), 0) != 1) infos = nullptr;
    }
    ~GrabbedDrive() {
        if (!infos) return;
        burn_drive_release(infos[0].drive, 0);
        burn_drive_info_free(infos);
    }
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive_info* info() const { return infos; }

private:
    burn_drive_info* infos = nullptr;
};

// The medium in a grabbed drive (lock held). libburn wants a status asked again while the drive is
// still spinning up.
std::optional<MediaStatus> statusOf(burn_drive* drive) {
    burn_disc_status status = burn_disc_get_status(drive);
    for (int tries = 1; status == BURN_DISC_UNREADY && tries < kStatusTries; ++tries) {
        std::this_thread::sleep_for(kStatusPause);
        status = burn_disc_get_status(drive);
    }

    std::optional<MediaStatus> answer;
    if (status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE || status == BURN_DISC_FULL) {
        answer.emplace();
        if (status != BURN_DISC_FULL)
            answer->freeBlocks = qint64(burn_disc_available_space(drive, nullptr) / MediaStatus::kBlockSize);
        // The drive's speed list describes the drive too, not only the medium: it counts only for a
        // medium that can be written now or after erasing.
        const bool writable = status != BURN_DISC_FULL || burn_disc_erasable(drive);
        burn_speed_descriptor* speeds = nullptr;
        if (writable && burn_drive_get_speedlist(drive, &speeds) > 0) {
            for (burn_speed_descriptor* speed = speeds; speed; speed = speed->next) {
                if (speed->write_speed > 0 && !answer->burnSpeeds.contains(speed->write_speed))
                    answer->burnSpeeds.push_back(speed->write_speed);
            }
        }
        if (speeds) burn_drive_free_speedlist(&speeds);
    }
    return answer;
}

const char* discStatusName(burn_disc_status status) {
    switch (status) {
    case BURN_DISC_UNREADY:
        return "unready";
    case BURN_DISC_BLANK:
        return "blank";
    case BURN_DISC_EMPTY:
        return "none";
    case BURN_DISC_APPENDABLE:
        return "appendable";
    case BURN_DISC_FULL:
        return "full";
    case BURN_DISC_UNGRABBED:
        return "ungrabbed";
    case BURN_DISC_UNSUITABLE:
        return "unsuitable";
    }
    return "unknown";
}

// libburn's drive states, as the application names them.
struct DriveState {
    burn_drive_status libburn;
    BurnStatus::State state;
    const char* name;
};
constexpr DriveState kDriveStates[] = {
    {BURN_DRIVE_IDLE, BurnStatus::State::Idle, "BURN_DRIVE_IDLE"},
    {BURN_DRIVE_SPAWNING, BurnStatus::State::Spawning, "BURN_DRIVE_SPAWNING"},
    {BURN_DRIVE_READING, BurnStatus::State::Reading, "BURN_DRIVE_READING"},
    {BURN_DRIVE_WRITING, BurnStatus::State::Writing, "BURN_DRIVE_WRITING"},
    {BURN_DRIVE_WRITING_LEADIN, BurnStatus::State::WritingLeadIn, "BURN_DRIVE_WRITING_LEADIN"},
    {BURN_DRIVE_WRITING_LEADOUT, BurnStatus::State::WritingLeadOut, "BURN_DRIVE_WRITING_LEADOUT"},
    {BURN_DRIVE_ERASING, BurnStatus::State::Erasing, "BURN_DRIVE_ERASING"},
    {BURN_DRIVE_GRABBING, BurnStatus::State::Grabbing, "BURN_DRIVE_GRABBING"},
    {BURN_DRIVE_WRITING_PREGAP, BurnStatus::State::WritingPreGap, "BURN_DRIVE_WRITING_PREGAP"},
    {BURN_DRIVE_CLOSING_TRACK, BurnStatus::State::ClosingTrack, "BURN_DRIVE_CLOSING_TRACK"},
    {BURN_DRIVE_CLOSING_SESSION, BurnStatus::State::ClosingSession, "BURN_DRIVE_CLOSING_SESSION"},
    {BURN_DRIVE_FORMATTING, BurnStatus::State::Formatting, "BURN_DRIVE_FORMATTING"},
    {BURN_DRIVE_READING_SYNC, BurnStatus::State::ReadingSync, "BURN_DRIVE_READING_SYNC"},
    {BURN_DRIVE_WRITING_SYNC, BurnStatus::State::WritingSync, "BURN_DRIVE_WRITING_SYNC"},
};

// An unknown state of a later libburn counts as busy, so a write is never taken for ended.
DriveState driveState(burn_drive_status status) {
    for (const DriveState& entry : kDriveStates)
        if (entry.libburn == status) return entry;
    return {status, BurnStatus::State::Writing, "BURN_DRIVE_UNKNOWN"};
}

// A drive held for one burn. Every libburn call takes the library's lock; a write runs on libburn's
// own thread and is only asked about.
class LibburnSession : public BurnSession {
public:
    // Takes over a drive grabbed under the lock, which the caller holds.
    LibburnSession(const QString& address_, burn_drive_info* infos_, bool eject_)
        : address_(address_), infos(infos_), drive(infos_[0].drive), eject(eject_) {
        ++heldDrives;
    }

    ~LibburnSession() override {
        std::unique_lock guard(libburnLock());
        // A write still running is stopped and waited for: a drive is never released mid-write.
        if (burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE) {
            burn_drive_cancel(drive);
            const auto giveUp = std::chrono::steady_clock::now() + kScanLimit;
            while (burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE &&
                   std::chrono::steady_clock::now() < giveUp) {
                guard.unlock();
                std::this_thread::sleep_for(kStatusPause);
                guard.lock();
            }
        }
        freeLayout();
        burn_drive_release(drive, eject ? 1 : 0);
        burn_drive_info_free(infos);
        --heldDrives;
        takeMessages();
    }

    QString address() const override { return address_; }

    std::optional<MediaStatus> mediaStatus() override {
        std::lock_guard guard(libburnLock());
        return statusOf(drive);
    }

    QString statusText() override {
        std::lock_guard guard(libburnLock());
        int profile = 0;
        char profileName[80] = {};
        burn_disc_get_profile(drive, &profile, profileName);
        const std::optional<MediaStatus> medium = statusOf(drive);
        return QString(kStatusForm)
            .arg(address_, QString::fromLatin1(profileName), discStatusName(burn_disc_get_status(drive)))
            .arg(medium ? medium->freeBlocks : 0);
    }

    qint64 overwritableBlocks() override {
        std::lock_guard guard(libburnLock());
        burn_multi_caps* caps = nullptr;
        qint64 blocks = 0;
        if (burn_disc_get_multi_caps(drive, BURN_WRITE_NONE, &caps, 0) > 0 && caps && caps->start_adr)
            blocks = qint64(caps->start_range_high / MediaStatus::kBlockSize);
        if (caps) burn_disc_free_multi_caps(&caps);
        return blocks;
    }

    bool startWrite(const QString& imagePath, int speed, QString& reason) override {
        std::lock_guard guard(libburnLock());
        if (disc) {
            reason = QString(kAlreadyWriting).arg(address_);
            return false;
        }
        const burn_disc_status medium = burn_disc_get_status(drive);
        if (medium != BURN_DISC_BLANK && medium != BURN_DISC_APPENDABLE) {
            takeMessages();
            reason = QString(kNoMedium).arg(address_);
            return false;
        }

        burn_source* source = burn_file_source_new(QFile::encodeName(imagePath).constData(), nullptr);
        if (!source) {
            reason = QString(kNoTrack).arg(imagePath, address_);
            return false;
        }
        disc = burn_disc_create();
        session = burn_session_create();
        burn_disc_add_session(disc, session, BURN_POS_END);
        track = burn_track_create();
        burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
        const bool sourced = burn_track_set_source(track, source) == BURN_SOURCE_OK;
        burn_source_free(source); // the track keeps its own reference
        if (!sourced) {
            freeLayout();
            reason = QString(kNoTrack).arg(imagePath, address_);
            return false;
        }
        burn_session_add_track(session, track, BURN_POS_END);

        burn_write_opts* options = burn_write_opts_new(drive);
        burn_write_opts_set_perform_opc(options, 0);
        burn_write_opts_set_multi(options, 0);
        burn_write_opts_set_underrun_proof(options, 1);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(options, disc, reasons, 0) == BURN_WRITE_NONE) {
            burn_write_opts_free(options);
            freeLayout();
            const QString told = takeMessages();
            reason =
                QString(kNoWriteMode).arg(address_, told.isEmpty() ? QString::fromLocal8Bit(reasons) : told);
            return false;
        }
        imageBytes = off_t(QFileInfo(imagePath).size());
        burn_drive_set_speed(drive, 0, speed);
        burn_disc_write(options, disc);
        burn_write_opts_free(options);
        return true;
    }

    BurnStatus status() override {
        std::lock_guard guard(libburnLock());
        burn_progress progress{};
        const burn_drive_status state = burn_drive_get_status(drive, &progress);
        BurnStatus answer;
        const DriveState known = driveState(state);
        answer.state = known.state;
        answer.stateName = known.name;
        if (state != BURN_DRIVE_IDLE) {
            answer.sector = progress.sector;
            answer.sectors = progress.sectors;
        }
        return answer;
    }

    void cancel() override {
        std::lock_guard guard(libburnLock());
        if (burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE) burn_drive_cancel(drive);
    }

    // libburn can call a write that it refused to run a good one, so the bytes written must cover
    // the whole image too.
    bool wroteWell(QString& reason) override {
        std::lock_guard guard(libburnLock());
        const QString told = takeMessages();
        off_t read = 0, written = 0;
        if (track) burn_track_get_counters(track, &read, &written);
        if (disc && burn_drive_wrote_well(drive) && written >= imageBytes) return true;
        reason = QString(kWriteFailed).arg(address_);
        if (!told.isEmpty()) reason += ": " + told;
        return false;
    }

private:
    // Frees what a write was laid out from (lock held); libburn keeps what it still needs.
    void freeLayout() {
        if (track) burn_track_free(track);
        if (session) burn_session_free(session);
        if (disc) burn_disc_free(disc);
        track = nullptr;
        session = nullptr;
        disc = nullptr;
    }

    const QString address_;
    burn_drive_info* infos;
    burn_drive* drive;
    const bool eject;
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    off_t imageBytes = 0;
};

} // namespace

LibburnService::LibburnService(const QStringList& pseudoDrives_) : pseudoDrives(pseudoDrives_) {
    std::lock_guard guard(libburnLock());
    if (instances++ == 0) {
        libraryStarted = burn_initialize() != 0;
        if (libraryStarted) {
            // Messages are queued and logged by us, never printed by libburn.
            burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                     const_cast<char*>("libburn: "));
        }
    }
    started = libraryStarted;
    if (!started) appLog("%s", kStartFailed);
}

LibburnService::~LibburnService() {
    std::lock_guard guard(libburnLock());
    if (--instances == 0 && libraryStarted) {
        burn_finish();
        libraryStarted = false;
    }
}

QList<BurnerDevice> LibburnService::scanDrives() {
    QList<BurnerDevice> devices;
    if (!started) return devices;
    const std::shared_ptr<BurnerService> self = shared_from_this();
    std::lock_guard guard(libburnLock());
    if (heldDrives > 0) { // libburn refuses to scan while a burn holds a drive
        QList<BurnerDevice> kept = lastDrives;
        for (BurnerDevice& device : kept)
            device.service = self;
        return kept;
    }

    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int result = burn_drive_scan(&infos, &count);
    const auto giveUp = std::chrono::steady_clock::now() + kScanLimit;
    while (result == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(kScanPause);
        result = burn_drive_scan(&infos, &count);
    }
    if (result > 0 && infos) {
        for (unsigned int i = 0; i < count; ++i) {
            char address[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_get_adr(&infos[i], address) <= 0) continue;
            devices.push_back({QString::fromLocal8Bit(address),
                               field(infos[i].vendor, sizeof infos[i].vendor),
                               field(infos[i].product, sizeof infos[i].product),
                               field(infos[i].revision, sizeof infos[i].revision), self});
        }
    }
    // The scan's drives stay locked against other programs until freed; nothing here keeps them.
    if (infos) burn_drive_info_free(infos);
    if (result <= 0) appLog("%s", kScanFailed);

    for (const QString& address : pseudoDrives) {
        GrabbedDrive drive(address);
        if (burn_drive_info* info = drive.info())
            devices.push_back({address, field(info->vendor, sizeof info->vendor),
                               field(info->product, sizeof info->product),
                               field(info->revision, sizeof info->revision), self});
    }

    const QString messages = takeMessages();
    if (messages != lastMessages && !messages.isEmpty())
        appLog(kLibburnMessage, messages.toUtf8().constData());
    lastMessages = messages;
    // Kept without the service, which would otherwise hold itself.
    lastDrives = devices;
    for (BurnerDevice& device : lastDrives)
        device.service.reset();
    return devices;
}

std::optional<MediaStatus> LibburnService::mediaStatus(const QString& address) {
    if (!started) return std::nullopt;
    std::lock_guard guard(libburnLock());
    GrabbedDrive grabbed(address);
    burn_drive_info* info = grabbed.info();
    if (!info) {
        takeMessages();
        return std::nullopt;
    }

    std::optional<MediaStatus> answer = statusOf(info->drive);
    takeMessages();
    return answer;
}

std::unique_ptr<BurnSession> LibburnService::openBurn(const QString& address, bool eject, QString& reason) {
    if (!started) {
        reason = QString(kNotStarted).arg(address);
        return nullptr;
    }
    std::lock_guard guard(libburnLock());
    burn_drive_info* infos = nullptr;
    QByteArray name = address.toLocal8Bit();
    if (burn_drive_scan_and_grab(&infos, name.data(), 1) != 1 || !infos) {
        const QString told = takeMessages();
        reason = QString(kCannotHold).arg(address);
        if (!told.isEmpty()) reason += ": " + told;
        return nullptr;
    }
    takeMessages();
    return std::make_unique<LibburnSession>(address, infos, eject);
}

int LibburnService::drivesHeldForBurns() {
    std::lock_guard guard(libburnLock());
    return heldDrives;
}
