// libdvdread as the judge of written IFO files: a player's reader opens them with a logger
// attached, and any complaint about a table shows up as one of its messages.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

class DVDReadJudge {
public:
    // folder holds VIDEO_TS (or is it).
    explicit DVDReadJudge(const std::string& folder) { dvd = DVDOpen2(this, &kCallbacks, folder.c_str()); }
    ~DVDReadJudge() {
        if (dvd) DVDClose(dvd);
    }
    DVDReadJudge(const DVDReadJudge&) = delete;
    DVDReadJudge& operator=(const DVDReadJudge&) = delete;

    struct Closer {
        void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
    };
    using IFO = std::unique_ptr<ifo_handle_t, Closer>;

    // Title set n's IFO (0: the video manager); null when the reader refuses it.
    IFO open(int n) { return IFO(dvd ? ifoOpen(dvd, n) : nullptr); }

    // Messages in which the reader reports a damaged table (it then falls back to the BUP).
    std::vector<std::string> complaints() const {
        std::vector<std::string> found;
        for (const std::string& line : messages) {
            for (const char* word : {"CHECK_VALUE failed", "Invalid IFO", "Zero check failed", "ifoRead_"}) {
                if (line.find(word) != std::string::npos) {
                    found.push_back(line);
                    break;
                }
            }
        }
        return found;
    }

    dvd_reader_t* dvd = nullptr;
    std::vector<std::string> messages;

private:
    static void collect(void* self, dvd_logger_level_t, const char* format, va_list args) {
        char line[2048];
        std::vsnprintf(line, sizeof line, format, args);
        static_cast<DVDReadJudge*>(self)->messages.emplace_back(line);
    }
    static constexpr dvd_logger_cb kCallbacks = {collect};
};
