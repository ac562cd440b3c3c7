// The real DVD readers that judge a written disc: our libdvdread and libdvdnav checkers, lsdvd,
// ffprobe and ffmpeg, genisoimage and isoinfo. Each runs as a child process with standard output
// and standard error read together, since libdvdread reports some damage on standard output.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MXRunTaskPosix.h"
#include "jx.h"

struct JudgeRun {
    std::string output; // standard output and standard error together
    int code = -1;      // exit code; -1 when it could not run
};

inline JudgeRun runJudge(const std::string& tool, const std::vector<std::string>& args) {
    MXRunTaskPosix task(tool, 0);
    JudgeRun run;
    try {
        run.output = task.runFull(args);
        run.code = task.status().code();
    } catch (const JXException& error) {
        run.output = error.what();
    }
    return run;
}

// Lines of text in which a reader says that an IFO it was given is damaged (and falls back to
// the BUP, which would hide it).
inline std::vector<std::string> readerComplaints(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* word : {"CHECK_VALUE failed", "Invalid IFO", "Zero check failed", "FAIL"}) {
            if (line.find(word) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

// What dvd_check saw: the titles with their set and sector, and "OK" at the end.
struct CheckedTitle {
    int vts = 0;
    int ttn = 0;
    unsigned sector = 0; // title_set_sector: the set's IFO, counted from VIDEO_TS.IFO
};
// A title set's own sector addresses (vtsi_mat), counted from the set's IFO.
struct CheckedSet {
    unsigned lastSector = 0;    // of the whole set, its BUP included
    unsigned lastIFOSector = 0; // of the IFO
    unsigned menuVOBs = 0;      // first sector of the menu VOB
    unsigned titleVOBs = 0;     // first sector of the title VOBs
};
struct CheckedDisc {
    JudgeRun run;
    std::vector<CheckedTitle> titles;
    std::map<int, CheckedSet> sets;
    bool ok = false;
};

inline CheckedDisc dvdCheck(const std::string& path) {
    CheckedDisc disc;
    disc.run = runJudge(MARL_DVD_CHECK, {path});
    static const std::regex title(R"(^title \d+ vts=(\d+) ttn=(\d+) sector=(\d+) )");
    static const std::regex set(
        R"(^vts (\d+) last_sector=(\d+) vtsi_last_sector=(\d+) menu_vobs=(\d+) title_vobs=(\d+))");
    std::istringstream lines(disc.run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, title))
            disc.titles.push_back(
                {std::stoi(m[1]), std::stoi(m[2]), static_cast<unsigned>(std::stoul(m[3]))});
        if (std::regex_search(line, m, set)) {
            const auto number = [&](int i) { return static_cast<unsigned>(std::stoul(m[i])); };
            disc.sets[std::stoi(m[1])] = {number(2), number(3), number(4), number(5)};
        }
        if (line == "OK") disc.ok = true;
    }
    return disc;
}

// One title as lsdvd -x lists it.
struct LsdvdTitle {
    double length = 0; // seconds
    int chapters = 0;
    int cells = 0;
    std::string fps, format, aspect;
    int width = 0, height = 0;
    struct Audio {
        std::string format;
        int frequency = 0;
        int channels = 0;
    };
    std::vector<Audio> audio;
};

inline std::vector<LsdvdTitle> lsdvd(const std::string& path) {
    JudgeRun run = runJudge("lsdvd", {"-x", path});
    std::vector<LsdvdTitle> titles;
    static const std::regex title(
        R"(^Title: \d+, Length: (\d+):(\d+):(\d+\.\d+) Chapters: (\d+), Cells: (\d+), Audio streams: (\d+))");
    static const std::regex video(
        R"(VTS: \d+, TTN: \d+, FPS: ([\d.]+), Format: (\w+), Aspect ratio: ([\d/]+), Width: (\d+), Height: (\d+))");
    static const std::regex audio(
        R"(Audio: \d+, Language: .*, Format: (\w+), Frequency: (\d+), .*Channels: (\d+))");
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, title)) {
            LsdvdTitle t;
            t.length = std::stoi(m[1]) * 3600.0 + std::stoi(m[2]) * 60.0 + std::stod(m[3]);
            t.chapters = std::stoi(m[4]);
            t.cells = std::stoi(m[5]);
            titles.push_back(t);
        } else if (!titles.empty() && std::regex_search(line, m, video)) {
            LsdvdTitle& t = titles.back();
            t.fps = m[1];
            t.format = m[2];
            t.aspect = m[3];
            t.width = std::stoi(m[4]);
            t.height = std::stoi(m[5]);
        } else if (!titles.empty() && std::regex_search(line, m, audio)) {
            titles.back().audio.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
        }
    }
    return titles;
}

// The codec names of a VOB's streams as ffprobe lists them, in stream order.
inline std::vector<std::string> probedCodecs(const std::string& vob) {
    // One key a line: ffprobe's csv form puts side data of a stream on lines of their own.
    JudgeRun run = runJudge("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of",
                                        "default=noprint_wrappers=1", vob});
    std::vector<std::string> codecs;
    std::istringstream lines(run.output);
    std::string line;
    const std::string key = "codec_name=";
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) == 0) codecs.push_back(line.substr(key.size()));
    }
    return codecs;
}

// What ffmpeg says while decoding every stream of a VOB: nothing when the streams are sound.
inline std::string decodeComplaints(const std::string& vob) {
    return runJudge("ffmpeg", {"-nostdin", "-v", "error", "-i", vob, "-f", "null", "-"}).output;
}

// A file of an ISO image as isoinfo -l lists it: its first sector and its size in bytes.
struct ImageFile {
    unsigned extent = 0;
    unsigned long long bytes = 0;
};

inline std::map<std::string, ImageFile> imageFiles(const std::string& iso) {
    JudgeRun run = runJudge("isoinfo", {"-l", "-i", iso});
    std::map<std::string, ImageFile> files;
    static const std::regex entry(R"(^-\S+\s+\d+\s+\d+\s+\d+\s+(\d+) .*\[\s*(\d+) \d+\]\s+(\S+);1)");
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, entry))
            files[m[3]] = {static_cast<unsigned>(std::stoul(m[2])), std::stoull(m[1])};
    }
    return files;
}

inline std::string imageVolumeId(const std::string& iso) {
    JudgeRun run = runJudge("isoinfo", {"-d", "-i", iso});
    static const std::regex volume(R"(Volume id: ([^\n]*))");
    std::smatch m;
    return std::regex_search(run.output, m, volume) ? std::string(m[1]) : std::string("(none)");
}

// The judges a disc test needs; the test is skipped, naming the first one missing.
inline std::optional<std::string> missingJudge() {
    for (const char* tool : {"lsdvd", "ffprobe", "ffmpeg", "genisoimage", "isoinfo"}) {
        if (MXRunTaskPosix::findTool(tool).empty()) return std::string(tool);
    }
    return std::nullopt;
}
