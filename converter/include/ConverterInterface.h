// One converter per movie or job: reads a media file's stream facts, makes a PNG still of it,
// converts it for a DVD title set, a motion menu or a playable preview, and runs encoder jobs
// given as ffmpeg argument lists.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConverterDelegate.h"
#include "ConverterError.h"

// Reading happens in process through libavformat; pictures and conversions are made by the
// ffmpeg program as a child process (an argument vector, never a shell line). Jobs started with
// startRead, startThumbnail and startMatch run one after another on the converter's own worker
// thread, each answered by exactly one delegate call there. The stream queries answer from the
// last finished read and may be called from any thread.
//
// Destroying a converter cancels its jobs, stops and reaps its children and joins its threads;
// jobs it drops are not answered, and no delegate call is made once the destructor has begun.
class ConverterInterface {
public:
    // Presets of startMatch.
    static constexpr const char* kPresetNTSC = "ntsc";       // DVD title, 720 x 480 at 30000/1001
    static constexpr const char* kPresetPAL = "pal";         // DVD title, 720 x 576 at 25
    static constexpr const char* kPresetMenu = "menu";       // raw RGB24 frames into base + ".rgb"
    static constexpr const char* kPresetPreview = "preview"; // H.264 and AAC in MP4

    // Override names of setOverride, with the forms their values take.
    static constexpr const char* kOverrideSize = "size";     // "%dx%d"
    static constexpr const char* kOverridePad = "pad";       // "pad=%d:%d:%d:%d": width, height, x, y
    static constexpr const char* kOverrideAspect = "aspect"; // "%d:%d", as "16:9"
    static constexpr const char* kOverrideFPS = "fps";       // "%d" ("30" means 30000/1001)
    static constexpr const char* kOverrideCrop = "crop";     // "crop=%d:%d" (centred) or "crop=%d:%d:%d:%d"

    // Video rate of a DVD title when the caller gives none: with 192 kbit/s of audio and the
    // multiplex overhead, 9000 seconds fit on one layer (4,700,372,992 bytes).
    static constexpr int kDefaultVideoKbps = 3500;
    // Highest video rate taken for a DVD title: with 448 kbit/s of audio it stays under the
    // DVD-Video multiplex limit of 10.08 Mbit/s.
    static constexpr int kMaxVideoKbps = 8000;
    static constexpr int kMinVideoKbps = 500;

    // A converter with a delegate, or none for blocking use (its starts are then not answered).
    // The delegate is not owned and must outlive the converter.
    explicit ConverterInterface(ConverterDelegate* delegate = nullptr);
    ~ConverterInterface();
    ConverterInterface(const ConverterInterface&) = delete;
    ConverterInterface& operator=(const ConverterInterface&) = delete;

    // Reading. startRead is answered by finishedRead; blockingRead returns when read, true on
    // success. A failed read leaves no streams and duration 0.
    void startRead(const std::string& path);
    bool blockingRead(const std::string& path);
    // The error of the last read, when it failed.
    std::optional<ConverterError> readError() const;

    // Facts of the last read. Video streams leave out attached pictures (cover art). Stream
    // indexes count within their kind; an index out of range answers 0 or "".
    int videoStreamCount() const;
    int audioStreamCount() const;
    int videoWidth(int stream) const;  // stored picture width
    int videoHeight(int stream) const; // stored picture height
    double videoDAR(int stream) const; // display height / display width (0.5625 for 16:9), 0 unknown
    double videoPAR(int stream) const; // pixel width / pixel height, 0 unknown
    double videoFPS(int stream) const; // average rate, else the stream's base rate, else 0
    // Codec names as ffmpeg gives them ("h264", "mpeg2video", "mp2", "ac3"); "none (<fourcc>)"
    // when no decoder exists for the stream.
    std::string videoCodec(int stream) const;
    std::string audioCodec(int stream) const;
    double getDuration() const; // seconds, 0 unknown

    // A PNG still of the movie at path, in square pixels at its display aspect, at most
    // 1280 x 720. Answered by finishedThumbnail. The file read last is used (read first if
    // only its path is known).
    void startThumbnail(const std::string& pngPath);

    // Settings taken by the next startMatch. An empty value removes the override. Answers false
    // (and keeps nothing) when the name is unknown or the value does not have its form.
    bool setOverride(const std::string& value, const std::string& name);
    void setVideoOnly(bool videoOnly);
    void setLimit(double seconds); // convert at most this many seconds from the start; 0 no limit
    // Video rate of a DVD title in kbit/s, held to kMinVideoKbps..kMaxVideoKbps; 0 the default.
    void setVideoBitrate(int kbitPerSecond);
    // The ffmpeg program to run: a name looked up on PATH (the default, "ffmpeg") or a path.
    void setFFmpegPath(const std::string& program);

    // Converts the file read last with the preset into the folder under the base name; answered
    // by finishedConversion. Outputs: base + ".vob" (ntsc, pal), base + ".mp4" (preview), both
    // written under a temporary name and moved into place only when complete; base + ".rgb"
    // (menu), written straight into that file, normally a named pipe the caller created.
    void startMatch(const std::string& preset, const std::string& folder, const std::string& name);
    // The output of the last successful conversion; empty before one and after a failure.
    std::string getFinalFile() const;
    // Done fraction of the running or last conversion, 0 to 1 (1 after a success).
    double getProgress() const;
    // Stops running and waiting conversions and the encoder run: each conversion is answered
    // with a kConverterCancelled error and its partial output removed. Reads and thumbnails
    // are left to finish.
    void cancelConversion();

    // Starts an encoder run: ffmpeg with this argument list (ffmpeg syntax, output last) and
    // returns at once, before its input is written. Not answered through the delegate; the
    // input paths (after "-i") and the output are passed as file: URLs. False when ffmpeg cannot
    // be started or a run of this converter is still going.
    bool startFFMPEG(const std::vector<std::string>& arguments);
    // Waits for the encoder run to end: no value on success, else its error (also when none was
    // started).
    std::optional<ConverterError> waitFFMPEG();
    bool isFFMPEGRunning() const;

    // Told of every ffmpeg run of every converter (conversions, stills, encoder runs) as it
    // starts: the argument vector, program first, exactly as it is run. Process-wide; set it
    // before any converter starts work. Empty for none.
    using CommandLog = std::function<void(const std::vector<std::string>& argv)>;
    static void setCommandLog(CommandLog log);

    // Whether a job started with startRead, startThumbnail or startMatch is running or waiting.
    bool isBusy() const;

private:
    struct State;
    std::shared_ptr<State> d;
};
