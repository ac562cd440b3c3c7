// The H.264 CAVLC readers of JXParser and the code tables they are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dataparser.h"
#include "jx.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bitsToBytes(const std::string& bits) {
    Bytes bytes((bits.size() + 7) / 8 + 1, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return bytes;
}

// A table text split into rows of fields, the way the lookups read it.
std::vector<std::vector<std::string>> rowsOf(const char* text) {
    std::vector<std::vector<std::string>> rows;
    char line[256];
    int position = 0;
    while (readNextLine(text, line, position, sizeof(line))) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

struct TableCase {
    const char* name;
    const char* text;
    size_t rows;
    size_t numbers;     // leading numbers of each row
    size_t codeColumns; // code columns of each row
    // Decodes the code of column c from the reader; returns {first value, second value}.
    std::function<std::pair<unsigned, unsigned>(JXParser&, size_t)> decode;
};

std::vector<TableCase> tableCases() {
    return {
        {"coeff_token_table", coeff_token_table, 62, 2, 5,
         [](JXParser& p, size_t c) {
             const int nC[] = {0, 2, 4, 8, -1};
             unsigned totalCoeff = 99, trailingOnes = 99;
             p.ce_coefftoken(nC[c], totalCoeff, trailingOnes);
             return std::pair{trailingOnes, totalCoeff};
         }},
        {"total_zeros_table4x4", total_zeros_table4x4, 16, 1, 15,
         [](JXParser& p, size_t c) {
             return std::pair{p.ce_totalzeros(16, static_cast<unsigned>(c + 1)), 0u};
         }},
        {"total_zeros_table2x2", total_zeros_table2x2, 4, 1, 3,
         [](JXParser& p, size_t c) {
             return std::pair{p.ce_totalzeros(4, static_cast<unsigned>(c + 1)), 0u};
         }},
        {"run_before_table", run_before_table, 15, 1, 7,
         [](JXParser& p, size_t c) {
             return std::pair{p.ce_run_before(static_cast<unsigned>(c + 1)), 0u};
         }},
    };
}

// The transcription check: each code column is a prefix-free code with its codes before its
// "-" entries, and each listed code, read through the reader, gives its own row.
TEST(Cavlc, TablesArePrefixFreeAndEveryCodeDecodesToItsRow) {
    for (const TableCase& table : tableCases()) {
        SCOPED_TRACE(table.name);
        const auto rows = rowsOf(table.text);
        ASSERT_EQ(rows.size(), table.rows);
        for (const auto& row : rows)
            ASSERT_EQ(row.size(), table.numbers + table.codeColumns) << row[0];
        for (size_t c = 0; c < table.codeColumns; ++c) {
            SCOPED_TRACE("code column " + std::to_string(c));
            std::vector<std::string> codes;
            bool dashSeen = false;
            for (const auto& row : rows) {
                const std::string& code = row[table.numbers + c];
                if (code == "-") {
                    dashSeen = true;
                    continue;
                }
                EXPECT_FALSE(dashSeen) << "code " << code << " after a \"-\"";
                EXPECT_EQ(code.find_first_not_of("01"), std::string::npos) << code;
                EXPECT_LE(code.size(), 16u) << code;
                codes.push_back(code);
            }
            for (size_t a = 0; a < codes.size(); ++a)
                for (size_t b = 0; b < codes.size(); ++b)
                    if (a != b) {
                        EXPECT_NE(codes[b].rfind(codes[a], 0), 0u) << codes[a] << " prefixes " << codes[b];
                    }
            for (const auto& row : rows) {
                const std::string& code = row[table.numbers + c];
                if (code == "-") continue;
                const Bytes data = bitsToBytes(code);
                JXParser parser(data.data(), static_cast<int>(data.size()), nullptr);
                const auto [first, second] = table.decode(parser, c);
                EXPECT_EQ(first, static_cast<unsigned>(std::stoi(row[0]))) << code;
                if (table.numbers == 2) {
                    EXPECT_EQ(second, static_cast<unsigned>(std::stoi(row[1]))) << code;
                }
                EXPECT_EQ(parser.bitPosition, static_cast<int>(code.size())) << code;
            }
        }
    }
}

TEST(Cavlc, KnownCodesAndTheirPositions) {
    struct Case {
        const char* bits;
        std::function<std::vector<int64_t>(JXParser&)> read;
        std::vector<int64_t> expected;
        int position;
    };
    const Case cases[] = {
        {"1",
         [](JXParser& p) {
             unsigned tc = 9, t1 = 9;
             const int code = p.ce_coefftoken(0, tc, t1);
             return std::vector<int64_t>{code, tc, t1};
         },
         {1, 0, 0},
         1},
        {"01",
         [](JXParser& p) {
             unsigned tc = 9, t1 = 9;
             const int code = p.ce_coefftoken(1, tc, t1);
             return std::vector<int64_t>{code, tc, t1};
         },
         {1, 1, 1},
         2},
        // nC = -1 is the chroma DC table: 1 is TotalCoeff 1 with one trailing one.
        {"1",
         [](JXParser& p) {
             unsigned tc = 9, t1 = 9;
             p.ce_coefftoken(-1, tc, t1);
             return std::vector<int64_t>{tc, t1};
         },
         {1, 1},
         1},
        // 8 <= nC is a 6-bit fixed-length code: 000011 is no coefficient at all.
        {"000011",
         [](JXParser& p) {
             unsigned tc = 9, t1 = 9;
             p.ce_coefftoken(16, tc, t1);
             return std::vector<int64_t>{tc, t1};
         },
         {0, 0},
         6},
        {"111", [](JXParser& p) { return std::vector<int64_t>{p.ce_run_before(9)}; }, {0}, 3},
        {"00000000001", [](JXParser& p) { return std::vector<int64_t>{p.ce_run_before(7)}; }, {14}, 11},
        {"000", [](JXParser& p) { return std::vector<int64_t>{p.ce_totalzeros(4, 1)}; }, {3}, 3},
        {"000000001", [](JXParser& p) { return std::vector<int64_t>{p.ce_totalzeros(16, 1)}; }, {15}, 9},
        {"0001", [](JXParser& p) { return std::vector<int64_t>{p.ce_levelprefix()}; }, {3}, 4},
        {"1", [](JXParser& p) { return std::vector<int64_t>{p.ce_levelprefix()}; }, {0}, 1},
        // codeNum 0 and 3 of Table 9-4, then codeNum 47 (the longest mapped code).
        {"1", [](JXParser& p) { return std::vector<int64_t>{p.me_intra4x4()}; }, {47}, 1},
        {"1", [](JXParser& p) { return std::vector<int64_t>{p.me_inter()}; }, {0}, 1},
        {"00100", [](JXParser& p) { return std::vector<int64_t>{p.me_intra4x4()}; }, {0}, 5},
        {"00100", [](JXParser& p) { return std::vector<int64_t>{p.me_inter()}; }, {2}, 5},
        {"00000110000", [](JXParser& p) { return std::vector<int64_t>{p.me_intra4x4()}; }, {41}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const Bytes data = bitsToBytes(c.bits);
        JXParser parser(data.data(), static_cast<int>(data.size()), nullptr);
        EXPECT_EQ(c.read(parser), c.expected);
        EXPECT_EQ(parser.bitPosition, c.position);
    }
}

TEST(Cavlc, CodedBlockPatternColumnsArePermutations) {
    for (const auto read : {&JXParser::me_intra4x4, &JXParser::me_inter}) {
        std::vector<uint32_t> seen;
        for (uint32_t codeNum = 0; codeNum < 48; ++codeNum) {
            // ue(v) of codeNum: leadingZeros zeros, then codeNum + 1 in leadingZeros + 1 bits.
            const uint32_t x = codeNum + 1;
            int bits = 0;
            while ((x >> bits) > 1)
                ++bits;
            std::string code(bits, '0');
            for (int b = bits; b >= 0; --b)
                code += ((x >> b) & 1) ? '1' : '0';
            const Bytes data = bitsToBytes(code);
            JXParser parser(data.data(), static_cast<int>(data.size()), nullptr);
            seen.push_back((parser.*read)());
        }
        std::sort(seen.begin(), seen.end());
        for (uint32_t i = 0; i < 48; ++i)
            EXPECT_EQ(seen[i], i);
    }
}

// Seventeen bits without a match end the search with those bits consumed; data ending inside a
// code, a column outside its table or a codeNum over 47 throws before the reader moves.
TEST(Cavlc, BadInputThrowsInsteadOfReadingOutsideATable) {
    struct Case {
        const char* name;
        std::string bits;
        std::function<void(JXParser&)> read;
        int position;        // after the throw
        const char* message; // exact, or null for any JXException
    };
    const std::string seventeenZeros(17, '0');
    const Case cases[] = {
        {"no coeff_token in 17 bits", seventeenZeros,
         [](JXParser& p) {
             unsigned tc, t1;
             p.ce_coefftoken(0, tc, t1);
         },
         17, "ce_v::No Matching code"},
        {"no run_before in 17 bits", seventeenZeros, [](JXParser& p) { p.ce_run_before(7); }, 17,
         "ce_v::No Matching code"},
        {"data ends inside a code", "", [](JXParser& p) { p.ce_run_before(7); }, 0, nullptr},
        {"tzVlcIndex 0", "1", [](JXParser& p) { p.ce_totalzeros(16, 0); }, 0, nullptr},
        {"tzVlcIndex 16", "1", [](JXParser& p) { p.ce_totalzeros(16, 16); }, 0, nullptr},
        {"tzVlcIndex 0 for 2x2", "1", [](JXParser& p) { p.ce_totalzeros(4, 0); }, 0, nullptr},
        {"tzVlcIndex 4 for 2x2", "1", [](JXParser& p) { p.ce_totalzeros(4, 4); }, 0, nullptr},
        {"zerosLeft 0", "1", [](JXParser& p) { p.ce_run_before(0); }, 0, nullptr},
        {"codeNum 48 intra", "00000110001", [](JXParser& p) { p.me_intra4x4(); }, 0, nullptr},
        {"codeNum 48 inter", "00000110001", [](JXParser& p) { p.me_inter(); }, 0, nullptr},
        {"level_prefix without a 1 bit", "", [](JXParser& p) { p.ce_levelprefix(); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = bitsToBytes(c.bits); // c.bits, then zero bits to the next byte and one more
        JXParser parser(data.data(), c.bits.empty() ? 1 : static_cast<int>(data.size()), nullptr);
        try {
            c.read(parser);
            ADD_FAILURE() << "no exception";
        } catch (const JXException& e) {
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        EXPECT_EQ(parser.bitPosition, c.position);
    }
}

TEST(Cavlc, ParseBinaryAndReadNextLine) {
    EXPECT_EQ(ParseBinary("0101"), 5);
    EXPECT_EQ(ParseBinary(""), 0);
    EXPECT_EQ(ParseBinary("1-1"), 5);
    EXPECT_EQ(ParseBinary("0000000000000001"), 1);

    const char* text = "1\n2";
    char line[8];
    int position = 0;
    EXPECT_TRUE(readNextLine(text, line, position));
    EXPECT_STREQ(line, "1");
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(readNextLine(text, line, position));
    EXPECT_STREQ(line, "2");
    EXPECT_EQ(position, 2);

    // A line longer than the buffer is cut, and the position still moves past it.
    position = 0;
    EXPECT_TRUE(readNextLine("abcdefgh\nx", line, position, 4));
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(position, 9);
}

TEST(Cavlc, SetEntropyModeKeepsThePicturesSetting) {
    const uint8_t byte = 0;
    JXParser parser(&byte, 1, nullptr);
    EXPECT_EQ(parser.entropyMode, 0);
    naluSlice slice;
    JXPicture picture;
    picture.entropyCodingMode = 1;
    parser.setEntropyMode(slice, picture);
    EXPECT_EQ(parser.entropyMode, 1);
}

// The first use of the lookups, from many threads at once, builds them once and every thread
// decodes correctly. Run in a fresh process, where nothing has built them yet.
TEST(CavlcDeathTest, LookupsBuiltOnceWhenFirstUsedByManyThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const Bytes data = bitsToBytes("0000000000001111"
                                           "00000000001");
            constexpr int kThreads = 8;
            std::vector<int> ok(kThreads, 0);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    JXParser parser(data.data(), static_cast<int>(data.size()), nullptr);
                    unsigned tc = 0, t1 = 0;
                    parser.ce_coefftoken(0, tc, t1); // TotalCoeff 13, no trailing ones
                    const uint32_t run = parser.ce_run_before(7);
                    ok[t] = tc == 13 && t1 == 0 && run == 14 ? 1 : 0;
                });
            for (auto& thread : threads)
                thread.join();
            std::exit(std::count(ok.begin(), ok.end(), 1) == kThreads ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
