// Temporary folders and small files made at test time for the file and stream tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "jx.h"

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "marldvd-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (!mkdtemp(name.data())) std::abort();
        root = name.data();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name = "") const { return name.empty() ? root : root + "/" + name; }

private:
    std::string root;
};

// Bytes that differ from their neighbours and repeat only every 65536 bytes, so a shifted or
// repeated block shows.
inline std::vector<uint8_t> patternBytes(size_t count, unsigned seed = 0) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + (i >> 8) + seed * 31) & 0xFF);
    return bytes;
}

inline void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool runningAsRoot() {
    return geteuid() == 0;
}

// The message of the exception the call throws, or "(nothing thrown)".
template <typename Exception = JXException, typename F> std::string messageOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message;
    }
    return "(nothing thrown)";
}
