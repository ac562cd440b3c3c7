// The ffmpeg argument lists of the converter's jobs: conversions by preset, stills, and the
// encoder runs callers give in ffmpeg syntax.
#pragma once

#include <string>
#include <vector>

#include "ConversionOverrides.h"
#include "MediaReader.h"

// What a conversion is asked to do, taken from the converter when it starts.
struct ConversionRequest {
    std::string preset;
    std::string folder;
    std::string name;
    std::string source;
    ConversionOverrides overrides;
    bool videoOnly = false;
    double limit = 0.0; // seconds, 0 none
    int videoKbps = 0;  // DVD title video rate, 0 the default
};

struct ConversionPlan {
    std::vector<std::string> arguments;
    std::string finalPath;        // the finished output
    std::string writePath;        // where ffmpeg writes: a temporary beside finalPath, or finalPath itself
    double expectedSeconds = 0.0; // output length the progress is measured against
    bool streamed = false;        // written straight into finalPath (a pipe), never removed
};

class FFmpegArguments {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    static constexpr const char* kTemporarySuffix = ".part";
    static constexpr int kAudioKbps = 192;
    static constexpr int kDVDAudioRate = 48000;
    // Largest picture of a preview or a still; larger ones are scaled down to fit.
    static constexpr int kMaxPictureWidth = 1280;
    static constexpr int kMaxPictureHeight = 720;

    // The options every run starts with: no terminal input, quiet but for errors, progress as
    // key=value lines on standard output.
    static std::vector<std::string> commonOptions();
    // A path as ffmpeg must read it: a file: URL, so that names starting with "-" or holding ":"
    // are never taken for options or protocols. file: and pipe: URLs are kept as they are.
    static std::string fileURL(const std::string& path);
    // One input file, read through file and pipe protocols only.
    static std::vector<std::string> input(const std::string& path);

    // The argument list of a conversion; false with the reason when the request cannot be met.
    static bool conversion(const MediaInfo& info, const ConversionRequest& request, ConversionPlan& plan,
                           std::string& error);
    // A PNG still of the first video stream at the given time.
    static std::vector<std::string> thumbnail(const MediaInfo& info, const std::string& source,
                                              const std::string& writePath, double atSeconds);
    // A caller's list with the common options in front and its inputs and output as file: URLs.
    static std::vector<std::string> encoderRun(const std::vector<std::string>& callerArguments);

    // The picture of a stream in square pixels at its display aspect, scaled down to fit
    // maxWidth x maxHeight, both even.
    static Size displaySize(int width, int height, double par, int maxWidth, int maxHeight);
    // The rectangle a picture of that display aspect fills in a frame of frameAspect
    // (display width / height), both even.
    static Size fitInFrame(int width, int height, double par, int frameWidth, int frameHeight,
                           double frameAspect);
    // Seconds as ffmpeg reads them, independent of the locale.
    static std::string seconds(double value);
};
