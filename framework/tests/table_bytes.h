// Helpers of the table tests: lay a value tree out the way the engine does before it writes a
// file, and look at the bytes the writer produces.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "datawriter.h"
#include "dvd_field.h"
#include "dvd_field_io.h"

namespace table_bytes {

// Lays the tree out from byte 0 and runs the last-byte pass; returns the end of the layout.
inline int layOut(DVDField& root) {
    DVDFieldIO io;
    int end = io.setOffsets(root, 0);
    io.setLastBytes(root);
    return end;
}

// The bytes the writer puts into a zeroed buffer of whole sectors, cut to the first `end` bytes.
inline std::vector<uint8_t> written(DVDField& root, int end) {
    std::vector<uint8_t> buffer(static_cast<size_t>(root.sectorSize()) * 2048, 0);
    JXWriter writer(buffer.data());
    DVDFieldIO().writeField(writer, root);
    buffer.resize(static_cast<size_t>(end));
    return buffer;
}

// Lays the tree out and returns its written bytes up to the end of the layout.
inline std::vector<uint8_t> layOutAndWrite(DVDField& root) {
    int end = layOut(root);
    return written(root, end);
}

// The big-endian integer of n bytes at pos.
inline uint64_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t pos, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | bytes.at(pos + static_cast<size_t>(i));
    return v;
}

inline std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Visits a description and every description below it, element descriptions once.
inline void forEachDesc(const DVDFieldDesc& desc, const std::function<void(const DVDFieldDesc&)>& visit) {
    visit(desc);
    for (const DVDFieldDesc& child : desc.children)
        forEachDesc(child, visit);
}

// The number of descriptions below the root.
inline int descendantCount(const DVDFieldDesc& root) {
    int n = -1;
    forEachDesc(root, [&n](const DVDFieldDesc&) { ++n; });
    return n;
}

// Whether two descriptions are equal member for member, all the way down.
inline bool sameDesc(const DVDFieldDesc& a, const DVDFieldDesc& b) {
    auto sameRule = [](const DVDOffset& x, const DVDOffset& y) {
        return x.target == y.target && x.base == y.base && x.type == y.type &&
               x.returnOnFinish == y.returnOnFinish;
    };
    if (a.kind != b.kind || a.size != b.size || a.name != b.name || a.description != b.description ||
        a.marker != b.marker || a.defaultString != b.defaultString || a.defaultValue != b.defaultValue ||
        a.arraySize.countField != b.arraySize.countField ||
        a.arraySize.useFormula != b.arraySize.useFormula || a.arraySize.addend != b.arraySize.addend ||
        a.arraySize.multiplier != b.arraySize.multiplier || a.arraySize.alignment != b.arraySize.alignment ||
        a.children.size() != b.children.size() || a.offsets.size() != b.offsets.size())
        return false;
    for (auto ia = a.offsets.begin(), ib = b.offsets.begin(); ia != a.offsets.end(); ++ia, ++ib)
        if (ia->first != ib->first || !sameRule(ia->second, ib->second)) return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!sameDesc(a.children[i], b.children[i])) return false;
    return true;
}

} // namespace table_bytes
