#include "FFmpegArguments.h"

#include "ConverterInterface.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr const char* kProtocolWhitelist = "file,pipe";
constexpr int kNTSCHeight = 480;
constexpr int kPALHeight = 576;
constexpr int kDVDWidth = 720;
constexpr double kWideAspect = 16.0 / 9.0;

// Nearest even number from 2 to limit.
int evenWithin(double value, int limit) {
    int even = static_cast<int>(std::lround(value / 2.0)) * 2;
    return std::clamp(even, 2, limit - limit % 2);
}

void append(std::vector<std::string>& list, std::initializer_list<std::string> items) {
    list.insert(list.end(), items);
}

void append(std::vector<std::string>& list, const std::vector<std::string>& items) {
    list.insert(list.end(), items.begin(), items.end());
}

std::string joinFilters(std::initializer_list<std::string> filters) {
    std::string graph;
    for (const auto& filter : filters) {
        if (filter.empty()) continue;
        if (!graph.empty()) graph += ",";
        graph += filter;
    }
    return graph;
}

std::string scaleFilter(FFmpegArguments::Size size) {
    return "scale=" + std::to_string(size.width) + ":" + std::to_string(size.height);
}

// The picture a crop leaves, in stored pixels.
FFmpegArguments::Size croppedSize(const StreamFacts& video, const ConversionOverrides& overrides) {
    if (!overrides.crop) return {video.width, video.height};
    return {overrides.crop->width, overrides.crop->height};
}

bool cropFits(const StreamFacts& video, const ConversionOverrides& overrides) {
    if (!overrides.crop || video.width <= 0 || video.height <= 0) return true;
    const auto& crop = *overrides.crop;
    int x = crop.x < 0 ? 0 : crop.x;
    int y = crop.y < 0 ? 0 : crop.y;
    return x + crop.width <= video.width && y + crop.height <= video.height;
}

void addLimit(std::vector<std::string>& list, double limit) {
    if (limit > 0.0) append(list, {"-t", FFmpegArguments::seconds(limit)});
}

std::string pathIn(const std::string& folder, const std::string& name, const char* extension) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name + extension;
}

void dvdTitle(const MediaInfo& info, const ConversionRequest& request, ConversionPlan& plan) {
    const StreamFacts& video = info.video.front();
    const ConversionOverrides& overrides = request.overrides;
    const bool ntsc = request.preset == ConverterInterface::kPresetNTSC;
    const int frameHeight = ntsc ? kNTSCHeight : kPALHeight;
    const double frameAspect = overrides.aspect ? overrides.aspect->value() : kWideAspect;
    const std::string aspect = overrides.aspect ? overrides.aspectText() : "16:9";

    // The picture goes at its rectangle centred in the frame, black bars around it; a "pad"
    // alone brings the picture to the frame's shape in its own pixels first.
    std::string picture;
    if (overrides.size) {
        FFmpegArguments::Size size{evenWithin(overrides.size->width, kDVDWidth),
                                   evenWithin(overrides.size->height, frameHeight)};
        picture = scaleFilter(size);
        if (size.width != kDVDWidth || size.height != frameHeight)
            picture += ",pad=" + std::to_string(kDVDWidth) + ":" + std::to_string(frameHeight) +
                       ":(ow-iw)/2:(oh-ih)/2:black";
    } else if (overrides.pad) {
        picture = overrides.padFilter() + "," + scaleFilter({kDVDWidth, frameHeight});
    } else {
        FFmpegArguments::Size source = croppedSize(video, overrides);
        FFmpegArguments::Size size = FFmpegArguments::fitInFrame(source.width, source.height, video.par,
                                                                 kDVDWidth, frameHeight, frameAspect);
        picture = scaleFilter(size) + ",pad=" + std::to_string(kDVDWidth) + ":" +
                  std::to_string(frameHeight) + ":(ow-iw)/2:(oh-ih)/2:black";
    }

    int kbps = request.videoKbps > 0 ? std::clamp(request.videoKbps, ConverterInterface::kMinVideoKbps,
                                                  ConverterInterface::kMaxVideoKbps)
                                     : ConverterInterface::kDefaultVideoKbps;
    auto& args = plan.arguments;
    append(args, {"-vf", joinFilters({overrides.cropFilter(), picture}), "-target",
                  ntsc ? "ntsc-dvd" : "pal-dvd", "-aspect", aspect, "-b:v", std::to_string(kbps) + "k"});
    if (!request.videoOnly && !info.audio.empty()) {
        // MPEG-1 Layer II sources stay Layer II; everything else becomes AC-3.
        const bool mp2 = info.audio.front().codec.find("mp2") != std::string::npos;
        append(args, {"-map", "0:" + std::to_string(info.audio.front().index), "-c:a", mp2 ? "mp2" : "ac3",
                      "-b:a", std::to_string(FFmpegArguments::kAudioKbps) + "k", "-ar",
                      std::to_string(FFmpegArguments::kDVDAudioRate), "-ac", "2"});
    } else {
        args.push_back("-an");
    }
    addLimit(args, request.limit);
    // The MPEG-2 encoder on one thread: the decoder and the scaler keep the other cores busy, and
    // slice threads of a 480- or 576-line picture cost more in hand-overs than they win (a title
    // converts in about a quarter less time, with a third less CPU).
    append(args, {"-threads", "1"});
    plan.finalPath = pathIn(request.folder, request.name, ".vob");
    plan.writePath = plan.finalPath + FFmpegArguments::kTemporarySuffix;
    append(args, {"-f", "dvd", "-y", FFmpegArguments::fileURL(plan.writePath)});
}

void menuFrames(const MediaInfo& info, const ConversionRequest& request, ConversionPlan& plan) {
    const StreamFacts& video = info.video.front();
    const ConversionOverrides& overrides = request.overrides;
    FFmpegArguments::Size size = croppedSize(video, overrides);
    if (overrides.size) size = {overrides.size->width, overrides.size->height};
    std::string fps = overrides.fps ? "fps=" + overrides.fpsText() : "";
    auto& args = plan.arguments;
    append(args, {"-an", "-vf", joinFilters({overrides.cropFilter(), scaleFilter(size), fps}), "-pix_fmt",
                  "rgb24"});
    addLimit(args, request.limit);
    plan.finalPath = pathIn(request.folder, request.name, ".rgb");
    plan.writePath = plan.finalPath;
    plan.streamed = true;
    append(args, {"-f", "rawvideo", "-y", FFmpegArguments::fileURL(plan.writePath)});
}

void preview(const MediaInfo& info, const ConversionRequest& request, ConversionPlan& plan) {
    const StreamFacts& video = info.video.front();
    const ConversionOverrides& overrides = request.overrides;
    FFmpegArguments::Size source = croppedSize(video, overrides);
    FFmpegArguments::Size size =
        FFmpegArguments::displaySize(source.width, source.height, video.par,
                                     FFmpegArguments::kMaxPictureWidth, FFmpegArguments::kMaxPictureHeight);
    if (overrides.size)
        size = {evenWithin(overrides.size->width, ConversionOverrides::kMaxDimension),
                evenWithin(overrides.size->height, ConversionOverrides::kMaxDimension)};
    std::string fps = overrides.fps ? "fps=" + overrides.fpsText() : "";
    auto& args = plan.arguments;
    append(args, {"-vf", joinFilters({overrides.cropFilter(), scaleFilter(size), "setsar=1", fps}), "-c:v",
                  "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p"});
    if (!request.videoOnly && !info.audio.empty())
        append(args, {"-map", "0:" + std::to_string(info.audio.front().index), "-c:a", "aac", "-b:a", "128k",
                      "-ac", "2"});
    else
        args.push_back("-an");
    addLimit(args, request.limit);
    plan.finalPath = pathIn(request.folder, request.name, ".mp4");
    plan.writePath = plan.finalPath + FFmpegArguments::kTemporarySuffix;
    append(args, {"-movflags", "+faststart", "-f", "mp4", "-y", FFmpegArguments::fileURL(plan.writePath)});
}

} // namespace

std::vector<std::string> FFmpegArguments::commonOptions() {
    return {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-progress", "pipe:1"};
}

std::string FFmpegArguments::fileURL(const std::string& path) {
    if (path.rfind("file:", 0) == 0 || path.rfind("pipe:", 0) == 0) return path;
    return "file:" + path;
}

std::vector<std::string> FFmpegArguments::input(const std::string& path) {
    return {"-protocol_whitelist", kProtocolWhitelist, "-i", fileURL(path)};
}

std::string FFmpegArguments::seconds(double value) {
    char text[32];
    auto [end, status] = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3);
    return status == std::errc() ? std::string(text, end) : "0";
}

FFmpegArguments::Size FFmpegArguments::displaySize(int width, int height, double par, int maxWidth,
                                                   int maxHeight) {
    if (width <= 0 || height <= 0) return {std::max(2, width - width % 2), std::max(2, height - height % 2)};
    double displayWidth = width * (par > 0.0 ? par : 1.0);
    double displayHeight = height;
    double scale = std::min({1.0, maxWidth / displayWidth, maxHeight / displayHeight});
    return {evenWithin(displayWidth * scale, maxWidth), evenWithin(displayHeight * scale, maxHeight)};
}

FFmpegArguments::Size FFmpegArguments::fitInFrame(int width, int height, double par, int frameWidth,
                                                  int frameHeight, double frameAspect) {
    if (width <= 0 || height <= 0) return {frameWidth, frameHeight};
    double pictureAspect = width * (par > 0.0 ? par : 1.0) / height;
    if (pictureAspect >= frameAspect)
        return {frameWidth, evenWithin(frameHeight * frameAspect / pictureAspect, frameHeight)};
    return {evenWithin(frameWidth * pictureAspect / frameAspect, frameWidth), frameHeight};
}

bool FFmpegArguments::conversion(const MediaInfo& info, const ConversionRequest& request,
                                 ConversionPlan& plan, std::string& error) {
    const std::string& preset = request.preset;
    const bool known =
        preset == ConverterInterface::kPresetNTSC || preset == ConverterInterface::kPresetPAL ||
        preset == ConverterInterface::kPresetMenu || preset == ConverterInterface::kPresetPreview;
    if (!known) {
        error = "Cannot convert '" + request.source + "': unknown preset '" + preset + "'";
        return false;
    }
    if (info.video.empty()) {
        error = "Cannot convert '" + request.source + "': it holds no video";
        return false;
    }
    if (!cropFits(info.video.front(), request.overrides)) {
        const StreamFacts& video = info.video.front();
        error = "Cannot convert '" + request.source + "': the crop '" + request.overrides.cropFilter() +
                "' does not fit the " + std::to_string(video.width) + "x" + std::to_string(video.height) +
                " picture";
        return false;
    }
    plan = ConversionPlan();
    plan.arguments = commonOptions();
    append(plan.arguments, input(request.source));
    append(plan.arguments, {"-map", "0:" + std::to_string(info.video.front().index)});
    if (preset == ConverterInterface::kPresetMenu)
        menuFrames(info, request, plan);
    else if (preset == ConverterInterface::kPresetPreview)
        preview(info, request, plan);
    else
        dvdTitle(info, request, plan);
    plan.expectedSeconds = info.duration;
    if (request.limit > 0.0 && (plan.expectedSeconds <= 0.0 || request.limit < plan.expectedSeconds))
        plan.expectedSeconds = request.limit;
    return true;
}

std::vector<std::string> FFmpegArguments::thumbnail(const MediaInfo& info, const std::string& source,
                                                    const std::string& writePath, double atSeconds) {
    const StreamFacts& video = info.video.front();
    Size size = displaySize(video.width, video.height, video.par, kMaxPictureWidth, kMaxPictureHeight);
    std::vector<std::string> args = commonOptions();
    if (atSeconds > 0.0) append(args, {"-ss", seconds(atSeconds)});
    append(args, input(source));
    append(args, {"-map", "0:" + std::to_string(video.index), "-an", "-vf", scaleFilter(size) + ",setsar=1",
                  "-frames:v", "1", "-c:v", "png", "-f", "image2", "-update", "1", "-y", fileURL(writePath)});
    return args;
}

std::vector<std::string> FFmpegArguments::encoderRun(const std::vector<std::string>& callerArguments) {
    std::vector<std::string> args = commonOptions();
    const size_t count = callerArguments.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& argument = callerArguments[i];
        if (argument == "-i" && i + 1 < count) {
            append(args, input(callerArguments[++i]));
        } else if (i + 1 == count) {
            args.push_back(fileURL(argument));
        } else {
            args.push_back(argument);
        }
    }
    return args;
}
