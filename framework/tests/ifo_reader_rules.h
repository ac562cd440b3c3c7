// The consistency rules that libdvdread's IFO reader (ifo_read.c) checks on each table, applied
// to written bytes. Each check returns the rules that failed, empty when a player's reader would
// accept the table; a test prints them on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ifo_table_bytes.h"

namespace ifo_test {

using Violations = std::vector<std::string>;

inline void rule(Violations& out, bool holds, const std::string& text) {
    if (!holds) out.push_back(text);
}

// A program chain whose first byte is at pos.
inline Violations chainRules(const std::vector<uint8_t>& b, size_t pos) {
    Violations v;
    unsigned programs = b.at(pos + 2);
    unsigned cells = b.at(pos + 3);
    rule(v, be(b, pos, 2) == 0, "pgc: zero_1 is 0");
    rule(v, programs <= cells, "pgc: nr_of_programs <= nr_of_cells");
    for (size_t i = 0; i < 8; ++i) {
        uint64_t audio = be(b, pos + 12 + 2 * i, 2);
        rule(v, (audio & 0x8000) || audio == 0, "pgc: audio_control without its present bit is 0");
    }
    for (size_t i = 0; i < 32; ++i) {
        uint64_t subpic = be(b, pos + 28 + 4 * i, 4);
        rule(v, (subpic & 0x80000000u) || subpic == 0, "pgc: subp_control without its present bit is 0");
    }
    uint64_t commands = be(b, pos + 228, 2);
    uint64_t programMap = be(b, pos + 230, 2);
    uint64_t playback = be(b, pos + 232, 2);
    uint64_t position = be(b, pos + 234, 2);
    if (programs == 0) {
        rule(v, b.at(pos + 162) == 0 && b.at(pos + 163) == 0, "pgc: no programs: still time and mode 0");
        rule(v, programMap == 0 && playback == 0 && position == 0, "pgc: no programs: table offsets 0");
    } else {
        rule(v, programMap != 0 && playback != 0 && position != 0, "pgc: programs: table offsets set");
    }
    if (commands != 0) {
        size_t t = pos + commands;
        rule(v, be(b, t, 2) + be(b, t + 2, 2) + be(b, t + 4, 2) <= 255,
             "pgc: pre + post + cell commands <= 255");
    }
    if (playback != 0) {
        for (size_t i = 0; i < cells; ++i) {
            size_t c = pos + playback + 24 * i;
            rule(v, be(b, c + 16, 4) <= be(b, c + 20, 4), "cell: last_vobu_start_sector <= last_sector");
            rule(v, be(b, c + 8, 4) <= be(b, c + 16, 4), "cell: first_sector <= last_vobu_start_sector");
        }
    }
    if (position != 0) {
        for (size_t i = 0; i < cells; ++i)
            rule(v, b.at(pos + position + 4 * i + 2) == 0, "cell position: zero_1 is 0");
    }
    return v;
}

// A PGC information table (a title set's PGCIT, or one language unit of a PGCI_UT) at pos,
// with the chains it points to.
inline Violations pgcitRules(const std::vector<uint8_t>& b, size_t pos) {
    Violations v;
    uint64_t count = be(b, pos, 2);
    uint64_t lastByte = be(b, pos + 4, 4);
    rule(v, be(b, pos + 2, 2) == 0, "pgcit: zero_1 is 0");
    rule(v, count < 10000, "pgcit: nr_of_pgci_srp < 10000");
    for (size_t i = 0; i < count; ++i) {
        size_t srp = pos + 8 + 8 * i;
        rule(v, (b.at(srp + 1) & 0x0F) == 0, "pgcit: srp unknown1 is 0");
        uint64_t start = be(b, srp + 4, 4);
        rule(v, start + 236 <= lastByte + 1, "pgcit: pgc_start_byte + 236 <= last_byte + 1");
        Violations chain = chainRules(b, pos + start);
        v.insert(v.end(), chain.begin(), chain.end());
    }
    return v;
}

// A menu PGC information unit table at pos, with its language units and their chains.
inline Violations pgciUtRules(const std::vector<uint8_t>& b, size_t pos) {
    Violations v;
    uint64_t units = be(b, pos, 2);
    uint64_t lastByte = be(b, pos + 4, 4);
    rule(v, be(b, pos + 2, 2) == 0, "pgci_ut: zero_1 is 0");
    rule(v, units != 0 && units < 100, "pgci_ut: 0 < nr_of_lus < 100");
    rule(v, 8 * units < lastByte, "pgci_ut: 8 * nr_of_lus < last_byte");
    for (size_t i = 0; i < units; ++i) {
        size_t lu = pos + 8 + 8 * i;
        rule(v, (b.at(lu + 3) & 0x07) == 0, "pgci_ut: lu exists & 0x07 is 0");
        Violations unit = pgcitRules(b, pos + be(b, lu + 4, 4));
        v.insert(v.end(), unit.begin(), unit.end());
    }
    return v;
}

// A cell address table at pos.
inline Violations cAdtRules(const std::vector<uint8_t>& b, size_t pos) {
    Violations v;
    uint64_t vobs = be(b, pos, 2);
    int64_t info = static_cast<int64_t>(be(b, pos + 4, 4)) + 1 - 8;
    rule(v, be(b, pos + 2, 2) == 0, "c_adt: zero_1 is 0");
    rule(v, info >= 0 && info % 12 == 0, "c_adt: (last_byte + 1 - 8) % 12 == 0");
    for (int64_t i = 0; i < info / 12; ++i) {
        size_t c = pos + 8 + 12 * static_cast<size_t>(i);
        uint64_t vob = be(b, c, 2);
        rule(v, vob > 0 && vob <= vobs, "c_adt: 1 <= vob_id <= nr_of_vobs");
        rule(v, b.at(c + 2) > 0, "c_adt: cell_id > 0");
        rule(v, b.at(c + 3) == 0, "c_adt: zero_1 of the entry is 0");
        rule(v, be(b, c + 4, 4) < be(b, c + 8, 4), "c_adt: start_sector < last_sector");
    }
    return v;
}

// The title search pointer table at pos.
inline Violations ttSrptRules(const std::vector<uint8_t>& b, size_t pos) {
    Violations v;
    uint64_t titles = be(b, pos, 2);
    int64_t info = static_cast<int64_t>(be(b, pos + 4, 4)) + 1 - 8;
    rule(v, be(b, pos + 2, 2) == 0, "tt_srpt: zero_1 is 0");
    rule(v, titles != 0 && titles < 100, "tt_srpt: 0 < nr_of_srpts < 100");
    rule(v, static_cast<int64_t>(12 * titles) <= info, "tt_srpt: 12 * nr_of_srpts <= last_byte + 1 - 8");
    for (size_t i = 0; i < titles; ++i) {
        size_t t = pos + 8 + 12 * i;
        rule(v, (b.at(t) & 0x80) == 0, "tt_srpt: playback type zero_1 is 0");
        rule(v, b.at(t + 1) != 0 && b.at(t + 1) < 10, "tt_srpt: 0 < nr_of_angles < 10");
        rule(v, be(b, t + 2, 2) < 1000, "tt_srpt: nr_of_ptts < 1000");
        rule(v, b.at(t + 6) != 0 && b.at(t + 6) < 100, "tt_srpt: 0 < title_set_nr < 100");
        rule(v, b.at(t + 7) != 0 && b.at(t + 7) < 100, "tt_srpt: 0 < vts_ttn < 100");
    }
    return v;
}

} // namespace ifo_test
