// Media files made by ffmpeg at test time in a temporary folder of the test process, and the
// tools that judge the converter's output (ffmpeg, ffprobe), run from argument vectors.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;
    std::string output;   // standard output
    std::string messages; // the end of standard error
};

class MediaFixtures {
public:
    // The process's temporary folder, made on first use and removed at exit.
    static const std::string& folder();
    // A new, empty subfolder of it.
    static std::string newFolder(const std::string& name);

    // Runs a tool; standard output comes back whole.
    static ToolResult run(const std::string& program, const std::vector<std::string>& arguments);

    // A media file made by ffmpeg from the arguments (inputs and options, without the output),
    // named after name, unless it exists already; fails the calling test when ffmpeg does.
    static std::string make(const std::string& name, const std::vector<std::string>& arguments);

    // The fixtures the tests share.
    static std::string hd25WithMP2();   // 1920x1080 at 25, H.264 with MP2 audio, 2 s, Matroska
    static std::string vga2997Silent(); // 640x480 at 30000/1001, MPEG-4 part 2, no audio, 2 s, AVI
    static std::string anamorphicAC3(); // 720x480 SAR 32:27 at 30000/1001, MPEG-2 with AC-3, 2 s
    static std::string songWithCover(); // MP3 with an attached cover picture, 1 s
    static std::string longSmall();     // 160x120 at 10, MPEG-4 part 2, 60 s: slow enough to cancel

    // ffprobe's stream and format entries: one map per stream in file order, then the format.
    struct Probe {
        std::vector<std::map<std::string, std::string>> streams;
        std::map<std::string, std::string> format;
        const std::map<std::string, std::string>* stream(const std::string& codecType) const;
    };
    static Probe probe(const std::string& path);

    static std::string readFile(const std::string& path);
    static bool exists(const std::string& path);
    // Names of the files in a folder.
    static std::vector<std::string> list(const std::string& folder);
};
