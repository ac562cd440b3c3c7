#include "dvd_field_io.h"

#include <vector>

#include "datawriter.h"
#include "filemanager.h"
#include "jx.h"
#include "stream.h"

namespace {

constexpr int kSectorSize = 2048;

[[noreturn]] void fail(const std::string& text) {
    throw JXException(text.c_str());
}

// Counts go into fields of a few bytes; a value that does not fit would be written wrapped and
// point players at the wrong place, so it is refused.
void storeCount(DVDField& countField, int64_t count) {
    int size = countField.desc.size;
    if (size > 0 && size < 8) {
        int64_t limit = int64_t{1} << (8 * size);
        if (count < 0 || count >= limit)
            fail("Count " + std::to_string(count) + " does not fit field " + countField.desc.name);
    }
    countField.value = static_cast<int64_t>(static_cast<int32_t>(count));
}

} // namespace

int DVDFieldIO::setOffsets(DVDField& field, int start) {
    MarkerMap markers;
    DelayedQueue pending;
    int end = setOffsets(field, start, markers, pending);
    // A child left pending would keep position 0 and be written over the header.
    for (const DelayedMarker& entry : pending) {
        if (entry.baseField)
            fail("Unable to place field " + entry.field->desc.name +
                 ": its base marker is outside its group");
    }
    return end;
}

int DVDFieldIO::setOffsets(DVDField& field, int position, MarkerMap& markers, DelayedQueue& pending) {
    field.filePosition = position;
    if (field.desc.marker) markers[field.desc.name] = &field;
    switch (field.desc.kind) {
    case Int:
        if (field.desc.size > 8) fail("Field " + field.desc.name + " is wider than 8 bytes");
        return position + field.desc.size;
    case String:
    case Padding:
        return position + field.desc.size;
    case Array: {
        int cur = position;
        for (DVDField& element : field.children)
            cur = setOffsets(element, cur, markers, pending);
        int a = field.desc.arraySize.alignment;
        if (a > 0 && cur % a != 0) cur = ((cur - 1) / a + 1) * a;
        return cur;
    }
    case Fields:
        return layoutGroup(field, position, markers, pending);
    }
    return position;
}

int DVDFieldIO::layoutGroup(DVDField& group, int position, MarkerMap& markers, DelayedQueue& pending) {
    int cur = position;
    const DVDFieldDesc& desc = group.desc;
    for (int n = 0; n < desc.getFieldCount(); ++n) {
        DVDField* child = group.getFieldValue(n);
        if (!child) continue;
        const DVDFieldDesc& cd = child->desc;
        if (cd.kind == Array && cd.size <= 0) {
            DVDField* countField = group.getNamedValue(cd.arraySize.countField);
            if (!countField) fail("Unable to find size field");
            int64_t k = static_cast<int64_t>(child->children.size());
            if (cd.arraySize.useFormula != 0) k = k * cd.arraySize.multiplier + cd.arraySize.addend;
            storeCount(*countField, k);
        }
        if (!desc.hasOffset(cd.name)) {
            cur = setOffsets(*child, cur, markers, pending);
            continue;
        }
        DVDOffset rule = desc.getOffset(cd.name);
        int result = cur;
        switch (rule.type) {
        case OffsetNone:
            result = setOffsets(*child, cur, markers, pending);
            break;
        case OffsetSector: {
            int s = cur / kSectorSize + 1;
            if (DVDField* target = group.getNamedValue(rule.target)) target->value = s;
            result = setOffsets(*child, s * kSectorSize, markers, pending);
            break;
        }
        case OffsetByte:
            if (rule.base.empty()) {
                if (DVDField* target = group.getNamedValue(rule.target)) target->value = 1024;
                result = setOffsets(*child, 1024, markers, pending);
            } else {
                DelayedMarker entry;
                entry.field = child;
                entry.offsetField = group.getNamedValue(rule.target);
                entry.baseField = markers[rule.base];
                if (!entry.offsetField) fail("Offset field " + rule.target + " not found for " + cd.name);
                if (!entry.baseField) fail("Base marker " + rule.base + " not laid out before " + cd.name);
                pending.push_back(entry);
                continue;
            }
            break;
        case OffsetFixed:
            result = setOffsets(*child, rule.fixedPosition, markers, pending);
            break;
        }
        if (!rule.returnOnFinish) cur = result;
    }

    // Place the children deferred to a marker of this group, after its regular contents.
    for (;;) {
        DelayedMarker* found = nullptr;
        for (DVDField& child : group.children) {
            for (DelayedMarker& entry : pending) {
                if (entry.baseField == &child) {
                    found = &entry;
                    break;
                }
            }
            if (found) break;
        }
        if (!found) break;
        if (found->field->desc.kind == Array && found->field->children.empty()) {
            found->offsetField->value = 0;
        } else {
            found->offsetField->value = cur - found->baseField->filePosition;
            cur = setOffsets(*found->field, cur);
        }
        found->baseField = nullptr;
    }
    return cur;
}

void DVDFieldIO::setLastBytes(DVDField& field) {
    if (field.desc.kind == Array) {
        for (DVDField& element : field.children)
            setLastBytes(element);
        return;
    }
    if (field.desc.kind != Fields) return;
    for (int n = 0; n < field.desc.getFieldCount(); ++n) {
        DVDField* child = field.getFieldValue(n);
        if (!child) continue;
        if (child->desc.kind == Int && child->desc.name == "last_byte") {
            child->value = field.getLastByte() - field.filePosition;
        } else if (child->desc.kind == Array || child->desc.kind == Fields) {
            setLastBytes(*child);
        }
    }
}

void DVDFieldIO::writeField(JXWriter& writer, DVDField& field) {
    switch (field.desc.kind) {
    case Int: {
        if (field.desc.size > 8) fail("Field " + field.desc.name + " is wider than 8 bytes");
        // The seek leaves the writer on a byte boundary, so the big-endian bytes go out whole:
        // the same bits as one wide write, without a call per bit.
        writer.seek(field.filePosition);
        const uint64_t v = static_cast<uint64_t>(field.value);
        for (int i = field.desc.size - 1; i >= 0; --i)
            writer.u(8, static_cast<unsigned>((v >> (8 * i)) & 0xFF));
        break;
    }
    case String: {
        writer.seek(field.filePosition);
        size_t n = field.stringValue.size();
        if (field.desc.size >= 0 && n > static_cast<size_t>(field.desc.size))
            n = static_cast<size_t>(field.desc.size);
        for (size_t i = 0; i < n; ++i)
            writer.u(8, static_cast<uint8_t>(field.stringValue[i]));
        break;
    }
    case Padding:
        break;
    case Array:
    case Fields:
        for (DVDField& child : field.children)
            writeField(writer, child);
        break;
    }
}

void DVDFieldIO::writeFieldToFile(DVDField& field, std::unique_ptr<JXFileDescImpl>& file) {
    size_t n = static_cast<size_t>(field.sectorSize()) * kSectorSize;
    std::vector<uint8_t> buffer(n, 0);
    JXWriter writer(buffer.data());
    writeField(writer, field);
    JXByteStreamOut* out = file->openWrite();
    out->open();
    try {
        out->writeBytes(static_cast<unsigned>(n), buffer.data());
    } catch (...) {
        try {
            out->close();
        } catch (...) {
        }
        throw;
    }
    out->close();
}
