#include "LibburnService.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <libburn/libburn.h>

#include "MarlLog.h"

using namespace burn; // libburn declares its C interface inside this namespace for C++

namespace {

constexpr char kStartFailed[] = "libburn could not be started: no burners";
constexpr char kScanFailed[] = "libburn could not scan for burners";
constexpr char kLibburnMessage[] = "libburn: %s";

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

    burn_drive* drive = info->drive;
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
    takeMessages();
    return answer;
}
