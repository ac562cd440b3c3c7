// The structure reader of DVDFieldIO: bytes back into a value tree.
#include <cstring>

#include "dataparser.h"
#include "dvd_field_io.h"
#include "jx.h"

namespace {

constexpr int kStringBuffer = 1048;
// No DVD table holds anywhere near this many entries; a larger count is a damaged file.
constexpr int64_t kMaxElements = 1 << 20;

[[noreturn]] void fail(const std::string& text) {
    throw JXException(text.c_str());
}

void moveTo(JXParser& parser, int64_t bit) {
    parser.bitPosition = static_cast<int32_t>(bit);
    parser.bytePosition = static_cast<int32_t>(bit / 8);
    parser.bitInByte = static_cast<int32_t>(bit % 8);
}

void jumpToByte(JXParser& parser, int64_t byte, const DVDFieldDesc& child) {
    if (byte < 0 || byte > parser.byteLength)
        fail("Field " + child.name + " points to byte " + std::to_string(byte) +
             ", past the end of the data (" + std::to_string(parser.byteLength) + " bytes)");
    moveTo(parser, byte * 8);
}

// The fewest bytes one element can take, for the sanity check of counts.
int64_t minimumSize(const DVDFieldDesc& d) {
    switch (d.kind) {
    case Int:
    case String:
    case Padding:
        return d.size > 0 ? d.size : 0;
    case Array:
        return d.size > 0 && !d.children.empty() ? d.size * minimumSize(d.children[0]) : 0;
    case Fields: {
        int64_t total = 0;
        for (const DVDFieldDesc& c : d.children) {
            if (!d.hasOffset(c.name)) total += minimumSize(c);
        }
        return total;
    }
    }
    return 0;
}

} // namespace

DVDField DVDFieldIO::readField(JXParser& parser, DVDFieldDesc& desc, DVDField* parent,
                               MarkerPositions& markers) {
    DVDField result(desc, false);
    result.filePosition = parser.bitPosition / 8;
    if (desc.marker) markers[desc.name] = result.filePosition;

    switch (desc.kind) {
    case Int:
        if (desc.size > 8) fail("Field " + desc.name + " is wider than 8 bytes");
        result.value = static_cast<int64_t>(parser.u64(desc.size * 8));
        break;
    case String: {
        uint8_t text[kStringBuffer];
        std::memset(text, 0, sizeof(text));
        // A longer declared string than the work buffer is clamped; the rest is skipped.
        int n = desc.size < kStringBuffer - 1 ? desc.size : kStringBuffer - 1;
        parser.string(n, text);
        if (desc.size > n) {
            int64_t end = static_cast<int64_t>(parser.bitPosition) + (desc.size - n) * 8;
            if (end > static_cast<int64_t>(parser.byteLength) * 8)
                fail("Field " + desc.name + " runs past the data");
            moveTo(parser, end);
        }
        result.stringValue = reinterpret_cast<const char*>(text);
        break;
    }
    case Padding: {
        int64_t end = static_cast<int64_t>(parser.bitPosition) + static_cast<int64_t>(desc.size) * 8;
        if (end > static_cast<int64_t>(parser.byteLength) * 8) fail("Padding runs past the end of the data");
        moveTo(parser, end);
        break;
    }
    case Array: {
        int64_t count = desc.size;
        if (count < 1) {
            count = 0;
            const DVDField* countField = parent ? parent->getNamedValue(desc.arraySize.countField) : nullptr;
            if (countField) {
                int32_t v = static_cast<int32_t>(static_cast<uint32_t>(countField->value));
                if (desc.arraySize.useFormula != 0) {
                    if (desc.arraySize.multiplier == 0)
                        fail("Field " + desc.name + " has a count rule without multiplier");
                    v = static_cast<int32_t>((static_cast<int64_t>(v) + 1 - desc.arraySize.addend) /
                                             desc.arraySize.multiplier);
                }
                count = v < 1 ? 0 : v;
            }
        }
        if (desc.children.empty()) break;
        int64_t each = minimumSize(desc.children[0]);
        int64_t remaining = parser.byteLength - parser.bitPosition / 8;
        if (count > kMaxElements || (each > 0 && count * each > remaining))
            fail("Field " + desc.name + " counts " + std::to_string(count) +
                 " entries, more than the data holds");
        result.children.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            result.children.push_back(readField(parser, desc.children[0], &result, markers));
        break;
    }
    case Fields:
        result.children.reserve(desc.children.size());
        for (DVDFieldDesc& child : desc.children) {
            bool returnAfter = false;
            int32_t remembered = 0;
            if (!child.name.empty() && desc.hasOffset(child.name)) {
                DVDOffset rule = desc.getOffset(child.name);
                int64_t target = static_cast<uint32_t>(result.getNamedInt(rule.target));
                if (rule.type == OffsetSector) {
                    if (target == 0) continue;
                    jumpToByte(parser, target * 2048, child);
                } else if (rule.type == OffsetByte) {
                    if (!rule.base.empty()) {
                        auto marker = markers.find(rule.base);
                        if (marker == markers.end()) {
                            log("********** Unable to find Marker Field %s", rule.base.c_str());
                            fail("Unable to find marker");
                        }
                        target += marker->second;
                    }
                    if (rule.returnOnFinish) {
                        returnAfter = true;
                        remembered = parser.bitPosition;
                        log("Will Return on Finish (%s) - %d", child.description.c_str(), remembered / 8);
                    }
                    jumpToByte(parser, target, child);
                } else if (rule.type == OffsetFixed) {
                    jumpToByte(parser, rule.fixedPosition, child);
                }
            }
            DVDField value = readField(parser, child, &result, markers);
            if (returnAfter) {
                moveTo(parser, remembered);
                log("Return on Finish (%s) - %d", child.description.c_str(), remembered / 8);
            }
            result.children.push_back(std::move(value));
        }
        break;
    }
    return result;
}
