#include "MarlDVD.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "dvd.h"
#include "filemanager.h"
#include "highlight_image.h"
#include "jx.h"
#include "loggers.h"
#include "logging.h"
#include "mutex.h"
#include "write_failure.h"

namespace {

using marldvd_detail::failureOf;
using marldvd_detail::kUnknownFailure;

constexpr int kLogCapacity = 500000;
constexpr const char* kLogLock = "log"; // the lock every framework log line takes
constexpr const char* kRoot = "/";

constexpr const char* kDefaultVolumeName = "Tavlo";
constexpr std::string_view kAlphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kVolumeSigns = " ,.-_+=()[]:?";

// Selecting a button sets GPRM 15 to the title set it plays (bits 31-16) and links to the tail
// of the menu chain, whose post-commands go to that set through the title menu.
constexpr uint64_t kPlayCommand = 0x7101000F0000000Dull;
constexpr uint32_t kButtonColour = 1;
constexpr uint8_t kFirstButton = 1;

constexpr const char* kDVDWriteFailed = "DVD write failed: %s";
constexpr const char* kISOWriteFailed = "ISO write failed: %s";
constexpr const char* kDelegateFailed = "The delegate failed after a write: %s";

// The engine's refusals become the public exception.
template <typename Call> decltype(auto) refusing(Call&& call) {
    try {
        return call();
    } catch (const JXException& error) {
        throw MarlDVDException(error.what());
    }
}

// One edge of a button, truncated and cut to the frame: the button entry's fields are unsigned
// and narrow, so a rectangle grown past the frame's edge must not wrap.
uint32_t buttonEdge(double value, int lastPixel) {
    if (std::isnan(value)) return 0;
    return static_cast<uint32_t>(std::clamp(std::trunc(value), 0.0, static_cast<double>(lastPixel)));
}

HighlightColours highlightColours(const ColourTable& table) {
    HighlightColours colours;
    for (unsigned i = 0; i < colours.size(); ++i) {
        if (std::optional<MarlColour> colour = table.colourAt(i))
            colours[i] = HighlightColour{colour->red, colour->green, colour->blue};
    }
    return colours;
}

// Engine paths are joined to the output folder's root when relative; the caller meant its own
// working folder.
std::string absolutePath(const std::string& path) {
    if (path.empty() || JXFileManagerStd::isAbsolute(path.c_str())) return path;
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    return full.empty() ? path : full.string();
}

} // namespace

MarlDVDException::MarlDVDException(const std::string& message) : std::runtime_error(message) {}
MarlDVDException::~MarlDVDException() = default;

MarlDVDDelegate::~MarlDVDDelegate() = default;

// Hidden, though nested in an exported class: nothing of it belongs to the interface.
struct __attribute__((visibility("hidden"))) MarlDVD::Private {
    explicit Private(MarlDVDDelegate* delegate_) : delegate(delegate_) {}

    void keepLogAsResult() {
        std::string text = logText();
        std::lock_guard lock(resultLock);
        result = std::move(text);
    }
    void clearLog() {
        Mutex lock(kLogLock);
        logger.clear();
    }
    std::string logText() const {
        Mutex lock(kLogLock);
        const char* text = const_cast<JXStringLogger&>(logger).getString();
        return text ? text : "";
    }

    void writeDVD(MarlDVD& owner, const std::string& folder);
    void writeISO(MarlDVD& owner, const std::string& isoPath, const std::string& root,
                  const std::string& volume);
    template <typename Report> void tell(Report&& report);

    mutable std::mutex resultLock;
    std::string result; // guarded by resultLock
    JXStringLogger logger{kLogCapacity};
    DVD dvd{&logger};
    JXLogging facadeLog{&logger};
    std::unique_ptr<JXFileManagerStd> fileMgr = std::make_unique<JXFileManagerStd>(kRoot);
    std::atomic<int> currentStage{kStageNone};
    std::atomic<double> currentProgress{0.0};
    std::optional<std::string> volumeName;
    MarlDVDDelegate* delegate; // not owned
    std::thread worker;        // the running or last write
    // A write started from a callback on the worker itself cannot join that worker there. The
    // worker only has to return from the callback, but it must not outlive the facade (it is
    // still inside the delegate and the facade's code), so it is kept and joined later.
    std::vector<std::thread> retired;

    // Ends the last write before the next starts, or lets it finish on its own when it is the
    // caller.
    void finishWorker() {
        if (!worker.joinable()) return;
        if (worker.get_id() == std::this_thread::get_id())
            retired.push_back(std::move(worker));
        else
            worker.join();
    }
    // Joins every write: only from a thread that is none of them (the facade's owner).
    void joinAll() {
        if (worker.joinable()) worker.join();
        for (std::thread& thread : retired)
            if (thread.joinable()) thread.join();
        retired.clear();
    }
};

template <typename Report> void MarlDVD::Private::tell(Report&& report) {
    if (!delegate) return;
    try {
        report(*delegate);
    } catch (const std::exception& error) {
        facadeLog.log(kDelegateFailed, error.what());
    } catch (...) {
        facadeLog.log(kDelegateFailed, kUnknownFailure);
    }
}

void MarlDVD::Private::writeDVD(MarlDVD& owner, const std::string& folder) {
    std::optional<DVDError> error = failureOf(DVDError::kWriteCode, [&] {
        clearLog();
        JXFileManagerStd manager(folder.c_str());
        dvd.writeDVD(manager);
        keepLogAsResult();
    });
    if (error) facadeLog.log(kDVDWriteFailed, error->message().c_str());
    // The last thing this thread does with the facade: the delegate may start the next write.
    tell([&](MarlDVDDelegate& target) { target.finishedWrite(owner, error ? &*error : nullptr); });
}

void MarlDVD::Private::writeISO(MarlDVD& owner, const std::string& isoPath, const std::string& root,
                                const std::string& volume) {
    std::optional<DVDError> error =
        failureOf(DVDError::kISOCode, [&] { dvd.writeISO(isoPath, root, volume); });
    if (error) facadeLog.log(kISOWriteFailed, error->message().c_str());
    currentStage = kStageISODone;
    tell([&](MarlDVDDelegate& target) { target.finishedISO(owner, error ? &*error : nullptr); });
}

MarlDVD::MarlDVD(MarlDVDDelegate* delegate) : d(std::make_unique<Private>(delegate)) {}

MarlDVD::~MarlDVD() {
    d->dvd.cancel();
    d->joinAll();
}

void MarlDVD::setAutoStart(bool on) {
    d->dvd.setAutoStart(on);
}

void MarlDVD::addMenuVOB(const std::string& path, int vts, int format, int ratio, int size, int audioCodec,
                         int sampleRate) {
    std::unique_ptr<JXFileDescImpl> file = d->fileMgr->getFile(absolutePath(path).c_str());
    refusing([&] { d->dvd.addMenuVOB(vts, file, format, ratio, size, audioCodec, sampleRate); });
}

void MarlDVD::addTitleVOB(const std::string& path, int vts, int index, int format, int ratio, int size,
                          int audioCodec, int sampleRate) {
    std::unique_ptr<JXFileDescImpl> file = d->fileMgr->getFile(absolutePath(path).c_str());
    refusing([&] { d->dvd.addTitleVOB(vts, index, file, format, ratio, size, audioCodec, sampleRate); });
}

int MarlDVD::addMenuButton(const MarlRect& rect, int vts, int playVTS, int,
                           const std::map<std::string, std::string>*) {
    return refusing([&] {
        const int number = d->dvd.getMenuButtonCount(vts) + 1;
        DVDButton& button = d->dvd.addMenuButton(vts);
        const int lastColumn = HighlightImage::kFrameWidth - 1;
        const int lastLine =
            (d->dvd.menusAreNTSC() ? HighlightImage::kFrameHeightNTSC : HighlightImage::kFrameHeightPAL) - 1;
        button.colour = kButtonColour;
        button.x0 = buttonEdge(rect.x, lastColumn);
        button.x1 = std::max(button.x0, buttonEdge(rect.x + rect.width, lastColumn));
        button.y0 = buttonEdge(rect.y, lastLine);
        button.y1 = std::max(button.y0, buttonEdge(rect.y + rect.height, lastLine));
        button.up = button.down = button.left = button.right = kFirstButton;
        button.command = kPlayCommand | uint64_t{static_cast<uint16_t>(playVTS)} << 16;
        button.autoAction = false;
        return number;
    });
}

void MarlDVD::setButtonJoins(int vts, int button, int up, int down, int left, int right) {
    refusing([&] {
        DVDButton& target = d->dvd.getMenuButton(vts, button - 1);
        target.up = static_cast<uint8_t>(up);
        target.down = static_cast<uint8_t>(down);
        target.left = static_cast<uint8_t>(left);
        target.right = static_cast<uint8_t>(right);
    });
}

void MarlDVD::addMenuSubPicture(const MarlImage& image, const MarlRect& rect, int vts,
                                const ColourTable& colours, const Alphas& alphas) {
    refusing([&] {
        HighlightImage highlight(image.pixels, image.width, image.height, image.bytesPerLine);
        d->dvd.addMenuSubPicture(vts, highlight, rect.x, rect.y, rect.width, rect.height,
                                 highlightColours(colours), alphas.data());
    });
}

void MarlDVD::addMenuSubPicture(const MarlRect& rect, int vts, const ColourTable& colours,
                                const Alphas& alphas) {
    refusing([&] {
        d->dvd.addMenuSubPicture(vts, rect.x, rect.y, rect.width, rect.height, highlightColours(colours),
                                 alphas.data());
    });
}

uint32_t MarlDVD::rgb2yuv(const MarlColour& colour) {
    return HighlightImage::rgb2yuv(HighlightColour{colour.red, colour.green, colour.blue});
}

std::string MarlDVD::filterVolumeName(const std::string& name) {
    std::string kept;
    bool named = false;
    for (char c : name) {
        const bool alphanumeric = kAlphanumerics.find(c) != std::string_view::npos;
        if (!alphanumeric && kVolumeSigns.find(c) == std::string_view::npos) continue;
        kept += c;
        named = named || alphanumeric;
    }
    return named ? kept : kDefaultVolumeName;
}

void MarlDVD::setVolumeName(const std::string& name) {
    d->volumeName = filterVolumeName(name);
}

void MarlDVD::startWriteDVD(const std::string& folder) {
    d->finishWorker();
    d->worker = std::thread([this, folder] { d->writeDVD(*this, folder); });
}

void MarlDVD::startWriteISO(const std::string& isoPath, const std::string& root) {
    d->finishWorker();
    // The stage turns 9 now, so the progress it shows must not be an earlier write's end.
    d->dvd.isoProgress = 0.0;
    d->currentStage = kStageISO;
    std::string volume = d->volumeName.value_or(kDefaultVolumeName);
    d->worker = std::thread([this, isoPath, root, volume] { d->writeISO(*this, isoPath, root, volume); });
}

void MarlDVD::getWriteStage(int& stage, double& progress) {
    stage = d->currentStage;
    if (stage == kStageISODone)
        d->currentProgress = 1.0;
    else if (stage == kStageISO)
        d->currentProgress = d->dvd.getISOProgress();
    progress = d->currentProgress;
}

void MarlDVD::cancel() {
    d->dvd.cancel();
}

std::string MarlDVD::logs() const {
    return d->logText();
}

std::string MarlDVD::result() const {
    std::lock_guard lock(d->resultLock);
    return d->result;
}

std::string MarlDVD::testMKISOFS() {
    return refusing([&] { return d->dvd.testMKISOFS(); });
}

void MarlDVD::readVOB(const std::string& path) {
    d->clearLog();
    std::unique_ptr<JXFileDescImpl> file = d->fileMgr->getFile(absolutePath(path).c_str());
    refusing([&] { d->dvd.readVOB(file); });
    d->keepLogAsResult();
}

void MarlDVD::readDVD(const std::string& folder) {
    d->clearLog();
    d->fileMgr = std::make_unique<JXFileManagerStd>(folder.c_str());
    refusing([&] { d->dvd.readDVD(*d->fileMgr); });
    d->keepLogAsResult();
}
