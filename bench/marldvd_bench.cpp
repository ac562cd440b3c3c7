// Drives the framework the way a production does, for the benchmark script: a menu VOB with
// one button per title and a drawn highlight, the title VOBs, then either the VIDEO_TS write or
// the ISO image of a written folder.
//
//   marldvd_bench dvd <out-folder> <menu.mpg> <title.mpg>...
//   marldvd_bench iso <iso-path> <folder>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "MarlDVD.h"

namespace {

class Waiter : public MarlDVDDelegate {
public:
    void finishedWrite(MarlDVD&, const DVDError* error) override { done(error); }
    void finishedISO(MarlDVD&, const DVDError* error) override { done(error); }

    // The error text, empty for a success.
    std::string wait() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return finished; });
        return message;
    }

private:
    void done(const DVDError* error) {
        std::lock_guard lock(mutex);
        finished = true;
        message = error ? (error->message().empty() ? "failed" : error->message()) : "";
        ended.notify_all();
    }

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::string message;
};

// A highlight frame around each button, as the application draws it: green outside, red inside.
std::vector<uint8_t> drawHighlight(const std::vector<MarlRect>& buttons, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (const MarlRect& r : buttons) {
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                int inset =
                    std::min(std::min(x - static_cast<int>(r.x), static_cast<int>(r.x + r.width) - 1 - x),
                             std::min(y - static_cast<int>(r.y), static_cast<int>(r.y + r.height) - 1 - y));
                if (inset >= 4) continue;
                uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                p[inset < 2 ? 1 : 0] = 255;
                p[3] = 255;
            }
        }
    }
    return pixels;
}

int writeDVD(const std::string& folder, const std::string& menu, const std::vector<std::string>& titles) {
    Waiter waiter;
    MarlDVD dvd(&waiter);
    dvd.addMenuVOB(menu, 1, MarlDVD::kFormatNTSC, MarlDVD::kRatio16x9, MarlDVD::kSize720, MarlDVD::kAudioAC3,
                   MarlDVD::kSampleRate48k);
    std::vector<MarlRect> rects;
    for (size_t i = 0; i < titles.size(); ++i) {
        MarlRect r{60.0 + 200.0 * static_cast<double>(i % 3), 80.0 + 150.0 * static_cast<double>(i / 3), 180,
                   120};
        rects.push_back(r);
        dvd.addMenuButton(r, 1, static_cast<int>(i) + 1, 1);
    }
    int n = static_cast<int>(titles.size());
    for (int b = 1; b <= n; ++b)
        dvd.setButtonJoins(1, b, b, b, b > 1 ? b - 1 : n, b < n ? b + 1 : 1);
    std::vector<uint8_t> pixels = drawHighlight(rects, 720, 480);
    ColourTable colours;
    colours.setColour(MarlColour{0, 0, 0}, 0);
    for (unsigned i : {3u, 4u, 5u})
        colours.setColour(MarlColour{1, 1, 1}, i);
    colours.setColour(MarlColour{0.2, 0.4, 0.8}, 9);
    for (unsigned i : {10u, 11u})
        colours.setColour(MarlColour{1, 0.8, 0}, i);
    MarlDVD::Alphas alphas{};
    for (int i : {3, 4, 5, 9, 10, 11})
        alphas[i] = 1.0;
    dvd.addMenuSubPicture(MarlImage{720, 480, 720 * 4, pixels.data()}, MarlRect{40, 60, 640, 360}, 1, colours,
                          alphas);
    for (size_t i = 0; i < titles.size(); ++i)
        dvd.addTitleVOB(titles[i], static_cast<int>(i) + 1, 1, MarlDVD::kFormatNTSC, MarlDVD::kRatio16x9,
                        MarlDVD::kSize720, MarlDVD::kAudioAC3, MarlDVD::kSampleRate48k);
    dvd.setVolumeName("Benchmark");
    dvd.startWriteDVD(folder);
    std::string error = waiter.wait();
    if (!error.empty()) {
        std::fprintf(stderr, "DVD write failed: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int writeISO(const std::string& iso, const std::string& folder) {
    Waiter waiter;
    MarlDVD dvd(&waiter);
    dvd.setVolumeName("Benchmark");
    dvd.startWriteISO(iso, folder);
    std::string error = waiter.wait();
    if (!error.empty()) {
        std::fprintf(stderr, "ISO write failed: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 4 && args[0] == "dvd")
            return writeDVD(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
        if (args.size() == 3 && args[0] == "iso") return writeISO(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: marldvd_bench dvd <folder> <menu> <title>... | iso <iso> <folder>\n");
    return 2;
}
