#include "MediaFixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ChildProcess.h"

namespace {

struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "marlconverter-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made) path = made;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::string& MediaFixtures::folder() {
    static TemporaryFolder temporary;
    return temporary.path;
}

std::string MediaFixtures::newFolder(const std::string& name) {
    std::string path = folder() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

ToolResult MediaFixtures::run(const std::string& program, const std::vector<std::string>& arguments) {
    ToolResult result;
    ChildProcess child;
    std::string error;
    if (!child.spawn(program, arguments, error)) {
        result.messages = error;
        return result;
    }
    std::atomic<bool> never{false};
    ChildProcess::Exit exit = child.run(never, [&](std::string_view line) {
        result.output.append(line);
        result.output += '\n';
    });
    result.exitCode = exit.exited ? exit.exitCode : -1;
    result.messages = child.messages();
    return result;
}

std::string MediaFixtures::make(const std::string& name, const std::vector<std::string>& arguments) {
    // Fixtures are kept in the build tree across test processes, named after what made them, so
    // a changed recipe makes a new file. Each is written under a name of its own and renamed, so
    // processes making the same one at once never see half of it.
    std::string recipe;
    for (const auto& argument : arguments)
        recipe += argument + '\n';
    char hash[32];
    std::snprintf(hash, sizeof(hash), "%016zx", std::hash<std::string>()(recipe));
    size_t dot = name.rfind('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::filesystem::create_directories(MARL_TEST_DATA_DIR);
    std::string path = std::string(MARL_TEST_DATA_DIR) + "/" + stem + "-" + hash + extension;
    if (exists(path)) return path;
    std::string partial = std::string(MARL_TEST_DATA_DIR) + "/" + stem + "-" + hash + ".making" +
                          std::to_string(getpid()) + extension;
    std::vector<std::string> all = {"-nostdin", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("-y");
    all.push_back(partial);
    ToolResult made = run("ffmpeg", all);
    EXPECT_EQ(made.exitCode, 0) << "making " << name << ": " << made.messages;
    if (made.exitCode == 0) std::rename(partial.c_str(), path.c_str());
    std::remove(partial.c_str());
    return path;
}

std::string MediaFixtures::hd25WithMP2() {
    return make("hd25.mkv", {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=2", "-f", "lavfi",
                             "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                             "-c:a", "mp2", "-shortest"});
}

std::string MediaFixtures::vga2997Silent() {
    return make("vga2997.avi", {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=30000/1001:duration=2",
                                "-c:v", "mpeg4", "-q:v", "5"});
}

std::string MediaFixtures::anamorphicAC3() {
    return make("anamorphic.mpg", {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=2",
                                   "-f", "lavfi", "-i", "sine=frequency=660:duration=2", "-vf",
                                   "setsar=32/27", "-c:v", "mpeg2video", "-c:a", "ac3", "-shortest"});
}

std::string MediaFixtures::songWithCover() {
    return make("song.mp3", {"-f",
                             "lavfi",
                             "-i",
                             "sine=duration=1",
                             "-f",
                             "lavfi",
                             "-i",
                             "testsrc=size=64x64:duration=1",
                             "-map",
                             "0",
                             "-map",
                             "1",
                             "-frames:v",
                             "1",
                             "-c:a",
                             "libmp3lame",
                             "-c:v",
                             "mjpeg",
                             "-disposition:v",
                             "attached_pic",
                             "-id3v2_version",
                             "3"});
}

std::string MediaFixtures::longSmall() {
    return make("long.avi", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=60", "-c:v", "mpeg4",
                             "-q:v", "10"});
}

const std::map<std::string, std::string>* MediaFixtures::Probe::stream(const std::string& codecType) const {
    for (const auto& entries : streams) {
        auto found = entries.find("codec_type");
        if (found != entries.end() && found->second == codecType) return &entries;
    }
    return nullptr;
}

MediaFixtures::Probe MediaFixtures::probe(const std::string& path) {
    ToolResult probed = run("ffprobe", {"-v", "error", "-show_streams", "-show_format", "file:" + path});
    EXPECT_EQ(probed.exitCode, 0) << probed.messages;
    Probe result;
    std::map<std::string, std::string>* current = nullptr;
    std::istringstream lines(probed.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") {
            result.streams.emplace_back();
            current = &result.streams.back();
        } else if (line == "[FORMAT]") {
            current = &result.format;
        } else if (line.rfind("[/", 0) == 0) {
            current = nullptr;
        } else if (current) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) (*current)[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return result;
}

std::string MediaFixtures::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool MediaFixtures::exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> MediaFixtures::list(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}
