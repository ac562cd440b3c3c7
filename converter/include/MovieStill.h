// A still picture of a movie file, made on the calling thread: what file thumbnails come from.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "ConverterError.h"

struct MediaInfo;

// Blocking and safe from any thread: each call reads the file's facts in process and runs one
// ffmpeg child, which a stop flag set from another thread ends early (the call then answers a
// kConverterCancelled error). The picture is a PNG in square pixels at the movie's display
// aspect, at most 1280 x 720, taken a tenth into the movie (no later than 10 s), or from its start
// when that seek finds no frame. Nothing is left at pngPath when the call fails.
class MovieStill {
public:
    static constexpr const char* kDefaultFFmpeg = "ffmpeg";

    // The still of the movie at path, written to pngPath; no value on success.
    static std::optional<ConverterError> make(const std::string& path, const std::string& pngPath,
                                              const std::atomic<bool>& stop,
                                              const std::string& ffmpeg = kDefaultFFmpeg);

    // The same for a file whose facts are known already.
    static std::optional<ConverterError> fromFacts(const MediaInfo& facts, const std::string& path,
                                                   const std::string& pngPath, const std::atomic<bool>& stop,
                                                   const std::string& ffmpeg);
};
