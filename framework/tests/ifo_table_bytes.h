// Test helpers for table builders: a table laid out and written the way an IFO file is, and
// big-endian reads of the written bytes, so that tests judge the bytes a player sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataparser.h"
#include "datawriter.h"
#include "dvd_field.h"
#include "dvd_field_io.h"

namespace ifo_test {

// Lays the tree out from byte 0, fills its "last_byte" fields and writes it into a zeroed
// buffer of whole sectors, as the file writer does.
inline std::vector<uint8_t> writeTable(DVDField& root) {
    DVDFieldIO io;
    io.setOffsets(root, 0);
    io.setLastBytes(root);
    std::vector<uint8_t> bytes(static_cast<size_t>(root.sectorSize()) * 2048, 0);
    JXWriter writer(bytes.data());
    io.writeField(writer, root);
    return bytes;
}

// Unsigned big-endian integer of n bytes at pos.
inline uint64_t be(const std::vector<uint8_t>& bytes, size_t pos, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | bytes.at(pos + static_cast<size_t>(i));
    return v;
}

inline std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t pos, size_t n) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(pos),
                                bytes.begin() + static_cast<long>(pos + n));
}

inline bool allZero(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    for (size_t i = from; i < to && i < bytes.size(); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Number of descriptions below d, array elements counted once.
inline int countDescriptions(const DVDFieldDesc& d) {
    int n = 0;
    for (const DVDFieldDesc& c : d.children)
        n += 1 + countDescriptions(c);
    return n;
}

// Appends one element, made full from the element description, to the array at path.
inline DVDField* append(DVDField& group, const std::string& path) {
    DVDField* array = group.getNamedValue(path);
    return array ? array->appendElement() : nullptr;
}

// Reads the bytes back with the structure reader, from byte 0.
inline DVDField readTable(DVDFieldDesc desc, const std::vector<uint8_t>& bytes) {
    DVDFieldIO io;
    JXParser parser(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    MarkerPositions markers;
    return io.readField(parser, desc, nullptr, markers);
}

// Two trees hold the same values, element counts and field positions.
inline void expectSameValues(const DVDField& a, const DVDField& b, const std::string& path) {
    ASSERT_EQ(a.desc.name, b.desc.name) << path;
    std::string here = path + "/" + a.desc.name;
    if (a.desc.kind == Int || a.desc.kind == String) {
        EXPECT_EQ(a.value, b.value) << here;
        EXPECT_EQ(a.stringValue, b.stringValue) << here;
        EXPECT_EQ(a.filePosition, b.filePosition) << here;
    }
    ASSERT_EQ(a.children.size(), b.children.size()) << here;
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSameValues(a.children[i], b.children[i], here + "[" + std::to_string(i) + "]");
}

} // namespace ifo_test
