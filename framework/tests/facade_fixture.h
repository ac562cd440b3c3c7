// What the facade tests share: a delegate that records each report with the facade's state at
// that moment, a fake tool put first on PATH (the library's runner searches PATH the way the
// application's does), and the block a libdvdread reader gets of a written VOB.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MarlDVD.h"
#include "scratch_folder.h"

struct FacadeReport {
    std::string kind; // "write" or "iso"
    std::optional<DVDError> error;
    int stage = -1;
    double progress = -1;
    std::thread::id thread;
};

class RecordingDelegate : public MarlDVDDelegate {
public:
    void finishedWrite(MarlDVD& dvd, const DVDError* error) override { record("write", dvd, error); }
    void finishedISO(MarlDVD& dvd, const DVDError* error) override { record("iso", dvd, error); }

    // Waits until count reports have come; the bound only keeps a broken facade from hanging
    // the test run.
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(120), [&] { return reports.size() >= count; });
    }
    std::vector<FacadeReport> all() {
        std::lock_guard lock(mutex);
        return reports;
    }
    FacadeReport last() {
        std::lock_guard lock(mutex);
        return reports.empty() ? FacadeReport{} : reports.back();
    }

    // Runs inside the callback, after the report is stored; may start the next write.
    std::function<void(MarlDVD&, const std::string& kind)> then;
    // Thrown from the callback when set.
    std::optional<std::string> failWith;

private:
    void record(const char* kind, MarlDVD& dvd, const DVDError* error) {
        FacadeReport report;
        report.kind = kind;
        if (error) report.error = *error;
        dvd.getWriteStage(report.stage, report.progress);
        report.thread = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            reports.push_back(report);
        }
        arrived.notify_all();
        if (then) then(dvd, kind);
        if (failWith) throw std::runtime_error(*failWith);
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<FacadeReport> reports;
};

// Puts a folder first on PATH for the life of the object; the folder may hold a fake tool.
class ToolsOnPath {
public:
    explicit ToolsOnPath(const std::string& folder, bool only = false) {
        const char* path = std::getenv("PATH");
        saved = path ? path : "";
        setenv("PATH", only ? folder.c_str() : (folder + ":" + saved).c_str(), 1);
    }
    ~ToolsOnPath() { setenv("PATH", saved.c_str(), 1); }
    ToolsOnPath(const ToolsOnPath&) = delete;
    ToolsOnPath& operator=(const ToolsOnPath&) = delete;

private:
    std::string saved;
};

// The sixteen alphas of a highlight: entries 3 to 5 and 9 to 11 opaque, as a menu theme gives.
inline MarlDVD::Alphas themeAlphas() {
    MarlDVD::Alphas alphas{};
    for (int i : {3, 4, 5, 9, 10, 11})
        alphas[i] = 1.0;
    return alphas;
}

inline ColourTable themeColours() {
    ColourTable table;
    table.setColour(MarlColour{0, 0, 0}, 0);
    for (unsigned i : {3u, 4u, 5u})
        table.setColour(MarlColour{1, 1, 1}, i);
    table.setColour(MarlColour{0.2, 0.4, 0.8}, 9);
    for (unsigned i : {10u, 11u})
        table.setColour(MarlColour{1, 0.8, 0}, i);
    return table;
}

// An RGBA picture of the DVD frame drawn the way the application draws a highlight: a frame of
// `border` pixels around each rectangle, pure green outside, red on the inner edge, black fill.
class HighlightDrawing {
public:
    HighlightDrawing(int width_, int height_)
        : width(width_), height(height_), pixels(static_cast<size_t>(width_) * height_ * 4, 0) {}

    void frame(const MarlRect& rect, int border = 4) {
        const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
        const int x1 = static_cast<int>(rect.x + rect.width), y1 = static_cast<int>(rect.y + rect.height);
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const int inset = std::min({x - x0, x1 - 1 - x, y - y0, y1 - 1 - y});
                if (inset >= border) continue;
                set(x, y, inset < border / 2 ? Colour{0, 255, 0} : Colour{255, 0, 0});
            }
        }
    }
    MarlImage view() const { return MarlImage{width, height, width * 4, pixels.data()}; }

private:
    struct Colour {
        uint8_t r, g, b;
    };
    void set(int x, int y, Colour c) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }

    int width;
    int height;
    std::vector<uint8_t> pixels;
};
