// What the engine tests share: the ffmpeg-made VOB fixtures, file descriptions for paths, a
// logger that keeps every line, and ffprobe as the judge of what a VOB holds.
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MXRunTaskPosix.h"
#include "filemanager.h"
#include "loggers.h"

// A fixture made by make_fixtures.sh (the framework_fixtures ctest step).
inline std::string vobFixture(const std::string& name) {
    std::string path = std::string(MARL_VOB_FIXTURE_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path
                                               << " is missing: run the tests through ctest, whose "
                                                  "framework_fixtures step makes it";
    return path;
}

// A description of any path; the manager outlives every description it hands out.
inline std::unique_ptr<JXFileDescImpl> fileFor(const std::string& path) {
    static JXFileManagerStd manager("/");
    return manager.getFile(path.c_str());
}

// Keeps every line, without the string logger's fixed buffer.
class LineLogger : public JXLogger {
public:
    void log(const char* line) override { lines.emplace_back(line); }
    bool has(const std::string& line) const {
        for (const std::string& kept : lines)
            if (kept == line) return true;
        return false;
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& kept : lines)
            n += kept.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Index of the first line equal to text, or -1.
    int indexOf(const std::string& text, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> lines;
};

// What ffprobe lists of a VOB's video packets, in file order: their flags and PTS.
struct ProbedPacket {
    bool key = false;
    std::string pts;
};

inline std::vector<ProbedPacket> probeVideoPackets(const std::string& path) {
    MXRunTaskPosix ffprobe("ffprobe", 0);
    std::string output = ffprobe.runFull(
        {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts,flags", "-of", "csv=p=0", path});
    std::vector<ProbedPacket> packets;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        packets.push_back({line.find('K', comma) != std::string::npos, line.substr(0, comma)});
    }
    return packets;
}
