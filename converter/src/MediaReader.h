// Stream facts of a media file, read in process through libavformat.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct StreamFacts {
    int index = -1; // the stream's index in the file (ffmpeg's "-map 0:<index>")
    std::string codec;
    // Video.
    int width = 0;
    int height = 0;
    double par = 0.0; // pixel width / height, 0 unknown
    double dar = 0.0; // display height / width, 0 unknown
    double fps = 0.0;
    // Audio.
    int channels = 0;
    int sampleRate = 0;
};

struct MediaInfo {
    std::vector<StreamFacts> video; // without attached pictures
    std::vector<StreamFacts> audio;
    double duration = 0.0; // seconds
};

class MediaReader {
public:
    // Reads the facts of the file at path (a plain path, opened as a file: URL and nothing
    // else). stop, when given, ends a long read early. False with a message naming the file
    // when the file cannot be opened, is no media file or holds no stream.
    static bool read(const std::string& path, const std::atomic<bool>* stop, MediaInfo& info,
                     std::string& error);

    // The codec name of a stream: ffmpeg's name, or "none (<fourcc>)" when no decoder exists.
    static std::string codecName(int codecId, uint32_t codecTag);
    // Display height / width of a picture with that pixel aspect; 0 when anything is unknown.
    static double displayRatio(int width, int height, double par);
};
