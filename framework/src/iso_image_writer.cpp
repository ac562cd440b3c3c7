#include "iso_image_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "jx.h"

namespace {

constexpr std::string_view kProgressMarker = "% done,";
constexpr size_t kPercentWidth = 6;

constexpr const char* kDvdVideoOption = "-dvd-video";
constexpr const char* kVolumeOption = "-V";
constexpr const char* kOutputOption = "-o";

constexpr const char* kCancelledText = "mkisofs was cancelled";
constexpr const char* kExitFormat = "mkisofs failed with exit status %d";
constexpr const char* kSignalFormat = "mkisofs was stopped by signal %d";
constexpr const char* kNoImageText = "mkisofs made no image";

// JXException keeps 499 characters; the tool's last words must fit beside the headline.
constexpr size_t kKeptOutput = 400;

std::string trimmed(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

bool isNonEmptyFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Sets the progress to 1.0 when the write ends, by return or by throw.
class ProgressEnd {
public:
    explicit ProgressEnd(std::atomic<double>& progress_) : progress(progress_) {}
    ~ProgressEnd() { progress = 1.0; }
    ProgressEnd(const ProgressEnd&) = delete;
    ProgressEnd& operator=(const ProgressEnd&) = delete;

private:
    std::atomic<double>& progress;
};

} // namespace

std::optional<double> mkisofsProgress(std::string_view piece) {
    size_t marker = piece.rfind(kProgressMarker);
    if (marker == std::string_view::npos || marker < kPercentWidth) return std::nullopt;
    std::string_view number = piece.substr(marker - kPercentWidth, kPercentWidth);
    size_t start = number.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    number.remove_prefix(start);
    // from_chars reads the C locale's notation whatever the process locale is.
    double percent = 0;
    auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), percent, std::chars_format::fixed);
    if (error != std::errc() || end == number.data() || !std::isfinite(percent)) return std::nullopt;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

ISOImageWriter::ISOImageWriter(JXLogging& logging_, std::atomic<double>& progress_)
    : logging(logging_), progress(progress_) {}

std::vector<std::string> ISOImageWriter::arguments(const std::string& isoPath, const std::string& folder,
                                                   const std::string& volume) {
    return {kDvdVideoOption, kVolumeOption, volume, kOutputOption, isoPath, folder};
}

void ISOImageWriter::write(const std::string& isoPath, const std::string& folder, const std::string& volume,
                           MXTaskCallback& callback) {
    ProgressEnd end(progress);
    progress = 0.0;
    recentOutput.clear();
    std::vector<std::string> args = arguments(isoPath, folder, volume);
    std::string commandLine = kToolName;
    for (const auto& arg : args)
        commandLine += " " + arg;
    logging.log("%s", commandLine.c_str());

    std::unique_ptr<MXRunTask> task = MXRunTask::createTask(kToolName, 0);
    task->setLogger(logging.getLogger());
    try {
        task->runWithCallback(args, &callback, true);
    } catch (...) {
        // A tool that never started has not touched the path; one that did leaves a partial image.
        if (task->status().launched) std::remove(isoPath.c_str());
        throw;
    }
    MXTaskStatus status = task->status();
    if (status.succeeded() && isNonEmptyFile(isoPath)) return;
    std::remove(isoPath.c_str());
    throw JXException(failureText(status).c_str());
}

std::string ISOImageWriter::failureText(const MXTaskStatus& status) const {
    char headline[100];
    if (status.terminated)
        std::snprintf(headline, sizeof(headline), "%s", kCancelledText);
    else if (status.exited && status.exitCode != 0)
        std::snprintf(headline, sizeof(headline), kExitFormat, status.exitCode);
    else if (!status.exited)
        std::snprintf(headline, sizeof(headline), kSignalFormat, status.signal);
    else
        std::snprintf(headline, sizeof(headline), "%s", kNoImageText);
    std::string text = headline;
    std::string said = trimmed(recentOutput);
    if (!said.empty()) text += ": " + said;
    return text;
}

void ISOImageWriter::processOutput(const std::string& piece) {
    std::optional<double> fraction = mkisofsProgress(piece);
    if (!fraction) {
        keepOutput(piece);
        return;
    }
    progress = *fraction;
    // A progress piece can carry other lines too, such as the error that ends a failing run.
    std::string other;
    for (size_t start = 0; start < piece.size();) {
        size_t end = piece.find('\n', start);
        size_t next = end == std::string::npos ? piece.size() : end + 1;
        std::string_view line(piece.data() + start, next - start);
        if (line.find(kProgressMarker) == std::string_view::npos) other.append(line);
        start = next;
    }
    if (!trimmed(other).empty()) keepOutput(other);
}

void ISOImageWriter::keepOutput(const std::string& text) {
    logging.log("%s", text.c_str());
    recentOutput += text;
    if (recentOutput.size() > kKeptOutput) {
        // Keep whole lines where one starts inside the kept end.
        size_t cut = recentOutput.size() - kKeptOutput;
        size_t lineStart = recentOutput.find('\n', cut);
        if (lineStart != std::string::npos && lineStart + 1 < recentOutput.size()) cut = lineStart + 1;
        recentOutput.erase(0, cut);
    }
}

std::string ISOImageWriter::testTool() {
    std::unique_ptr<MXRunTask> task = MXRunTask::createTask(kToolName, 0);
    task->setLogger(logging.getLogger());
    return task->runFull({kDvdVideoOption});
}
