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
#include "engine_fixtures.h"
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

// A menu disc as the production authors it through the facade: the menu VOB in title set 1,
// one button per title (its rectangle grown by 10, joined in a ring left and right), the
// highlight drawn around each button with the theme's palette, and each title in a set of its
// own.
struct DiscTitle {
    std::string fixture; // a make_fixtures.sh file
    int audioCodec = MarlDVD::kAudioAC3;
};
struct MenuDisc {
    int format = MarlDVD::kFormatNTSC;
    std::string menu = "ntsc_menu.mpg";
    std::vector<DiscTitle> titles;
    bool autoStart = false;
    std::optional<std::string> volume;
};

// The button rectangles of a disc with `count` titles, in a row across the frame.
inline std::vector<MarlRect> menuButtons(int count, int frameHeight) {
    std::vector<MarlRect> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back({40.0 + 220.0 * i, frameHeight / 2.0 - 60, 200, 120});
    return rects;
}

// The smallest rectangle holding both.
inline MarlRect unite(const MarlRect& a, const MarlRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width),
                 bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

inline MarlRect grow(const MarlRect& r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// Authors the disc into folder and, when iso is given, its image. Returns the first failure's
// report, or none.
inline std::optional<DVDError> authorMenuDisc(const MenuDisc& disc, const std::string& folder,
                                              const std::string& iso = "") {
    RecordingDelegate reports;
    MarlDVD dvd(&reports);
    dvd.setAutoStart(disc.autoStart);
    const int height = disc.format == MarlDVD::kFormatNTSC ? 480 : 576;
    dvd.addMenuVOB(vobFixture(disc.menu), 1, disc.format, MarlDVD::kRatio16x9, MarlDVD::kSize720,
                   MarlDVD::kAudioAC3, MarlDVD::kSampleRate48k);

    const int count = static_cast<int>(disc.titles.size());
    const std::vector<MarlRect> thumbs = menuButtons(count, height);
    HighlightDrawing drawing(720, height);
    MarlRect highlight{};
    for (int i = 0; i < count; ++i) {
        drawing.frame(thumbs[i]);
        const MarlRect button = grow(thumbs[i], 10);
        highlight = unite(highlight, button);
        const int number = dvd.addMenuButton(button, 1, i + 1, 1);
        // up and down stay on the button; left and right go round the row
        dvd.setButtonJoins(1, number, number, number, number == 1 ? count : number - 1,
                           number == count ? 1 : number + 1);
    }
    if (count > 0)
        dvd.addMenuSubPicture(drawing.view(), grow(highlight, 15), 1, themeColours(), themeAlphas());
    for (int i = 0; i < count; ++i)
        dvd.addTitleVOB(vobFixture(disc.titles[i].fixture), i + 1, 1, disc.format, MarlDVD::kRatio16x9,
                        MarlDVD::kSize720, disc.titles[i].audioCodec, MarlDVD::kSampleRate48k);
    if (disc.volume) dvd.setVolumeName(*disc.volume);

    dvd.startWriteDVD(folder);
    if (!reports.waitFor(1)) return DVDError{"test", 0, {{"error", "no report of the DVD write"}}};
    if (reports.last().error || iso.empty()) return reports.last().error;
    dvd.startWriteISO(iso, folder);
    if (!reports.waitFor(2)) return DVDError{"test", 0, {{"error", "no report of the ISO write"}}};
    return reports.last().error;
}
