// The finder scans aligned data in place; unaligned data goes byte by byte through the reader.
// Both must find the same codes at the same positions, whatever the chunking of the stream.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dataparser.h"
#include "start_code_finder.h"

namespace {

struct Found {
    size_t chunk;
    int position;
    int code;
    bool operator==(const Found&) const = default;
};

// Every code of the stream, read in chunks of the given size, starting bitOffset bits into each.
std::vector<Found> scan(const std::vector<uint8_t>& data, size_t chunkSize, int bitOffset) {
    std::vector<Found> found;
    StartCodeFinder finder;
    for (size_t start = 0, chunk = 0; start < data.size(); start += chunkSize, ++chunk) {
        const size_t n = std::min(chunkSize, data.size() - start);
        std::vector<uint8_t> piece(data.begin() + static_cast<long>(start),
                                   data.begin() + static_cast<long>(start + n));
        JXParser parser(piece.data(), static_cast<int>(piece.size()), nullptr);
        if (bitOffset) parser.setBitPosition(bitOffset);
        int code = 0;
        while (finder.find_next(parser, code))
            found.push_back({chunk, parser.bitPosition, code});
    }
    return found;
}

// The same stream shifted by a few bits, so every read is unaligned and goes the slow way.
std::vector<uint8_t> shifted(const std::vector<uint8_t>& data, size_t chunkSize, int bits) {
    std::vector<uint8_t> out;
    for (size_t start = 0; start < data.size(); start += chunkSize) {
        const size_t n = std::min(chunkSize, data.size() - start);
        std::vector<uint8_t> piece(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            piece[i] |= static_cast<uint8_t>(data[start + i] >> bits);
            piece[i + 1] |= static_cast<uint8_t>(data[start + i] << (8 - bits));
        }
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

TEST(StartCodeFinderEquivalence, InPlaceScanAgreesWithTheBytewayOverRandomStreams) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Mostly zeros and ones, so prefixes, near misses and runs of zeros are common.
        std::vector<uint8_t> data(1 + random() % 300);
        for (uint8_t& b : data) {
            const unsigned r = random() % 10;
            b = r < 5 ? 0 : r < 8 ? 1 : static_cast<uint8_t>(random());
        }
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{64}, data.size()}) {
            const std::vector<Found> aligned = scan(data, chunk, 0);
            const std::vector<Found> unaligned = scan(shifted(data, chunk, 3), chunk + 1, 3);
            ASSERT_EQ(aligned.size(), unaligned.size()) << "round " << round << " chunk " << chunk;
            for (size_t i = 0; i < aligned.size(); ++i) {
                EXPECT_EQ(aligned[i].chunk, unaligned[i].chunk);
                EXPECT_EQ(aligned[i].code, unaligned[i].code);
                EXPECT_EQ(aligned[i].position + 3, unaligned[i].position);
            }
        }
    }
}

} // namespace
