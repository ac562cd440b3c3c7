#include "MovieStill.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ChildProcess.h"
#include "FFmpegArguments.h"
#include "MediaReader.h"

namespace {

// A still is taken a tenth into the movie, past opening black, but no later than this.
constexpr double kThumbnailLatestSeconds = 10.0;

ConverterError stillError(int code, const std::string& reason, const std::string& file) {
    ConverterError error;
    error.code = code;
    error.userInfo[kConverterReasonKey] = reason;
    if (!file.empty()) error.userInfo[kConverterFileKey] = file;
    return error;
}

bool nonEmptyFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::string exitText(const ChildProcess::Exit& exit, const std::string& messages) {
    if (!messages.empty()) return "ffmpeg: " + messages;
    if (exit.signal) return "ffmpeg was ended by signal " + std::to_string(exit.signal);
    return "ffmpeg ended with status " + std::to_string(exit.exitCode);
}

} // namespace

std::optional<ConverterError> MovieStill::make(const std::string& path, const std::string& pngPath,
                                               const std::atomic<bool>& stop, const std::string& ffmpeg) {
    unlink(pngPath.c_str());
    MediaInfo facts;
    std::string message;
    if (!MediaReader::read(path, &stop, facts, message)) {
        if (stop) return stillError(kConverterCancelled, "Picture of '" + path + "' cancelled", path);
        return stillError(kConverterReadFailed, message, path);
    }
    return fromFacts(facts, path, pngPath, stop, ffmpeg);
}

std::optional<ConverterError> MovieStill::fromFacts(const MediaInfo& facts, const std::string& path,
                                                    const std::string& pngPath, const std::atomic<bool>& stop,
                                                    const std::string& ffmpeg) {
    unlink(pngPath.c_str());
    if (facts.video.empty())
        return stillError(kConverterNoVideo, "Cannot make a picture of '" + path + "': it holds no video",
                          path);
    const std::string temporary = pngPath + FFmpegArguments::kTemporarySuffix;
    const double at = std::min(facts.duration * 0.1, kThumbnailLatestSeconds);
    // A seek can land past the last frame of a file whose duration is wrong: then from the start.
    for (double time : {at, 0.0}) {
        unlink(temporary.c_str());
        ChildProcess child;
        std::string message;
        if (!child.spawn(ffmpeg, FFmpegArguments::thumbnail(facts, path, temporary, time), message))
            return stillError(kConverterToolFailed,
                              "Cannot make a picture of '" + path + "': ffmpeg (" + ffmpeg +
                                  ") could not be started: " + message,
                              path);
        ChildProcess::Exit exit = child.run(stop, nullptr);
        if (!exit.exited || exit.exitCode != 0) {
            unlink(temporary.c_str());
            if (exit.stopped)
                return stillError(kConverterCancelled, "Picture of '" + path + "' cancelled", path);
            return stillError(kConverterToolFailed,
                              "Cannot make a picture of '" + path + "': " + exitText(exit, child.messages()),
                              path);
        }
        if (nonEmptyFile(temporary) || time == 0.0) break;
    }
    if (!nonEmptyFile(temporary)) {
        unlink(temporary.c_str());
        return stillError(kConverterOutputFailed,
                          "Cannot make a picture of '" + path + "': no frame was decoded", path);
    }
    if (rename(temporary.c_str(), pngPath.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        return stillError(kConverterOutputFailed, "Cannot write the picture '" + pngPath + "': " + reason,
                          path);
    }
    return std::nullopt;
}
