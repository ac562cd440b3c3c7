// The common part of a stream's codec descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec_info.h"

class JXCodecDesc {
public:
    static constexpr int kTextSize = 50; // a name or label holds at most 49 bytes

    explicit JXCodecDesc(JXStreamType type);
    virtual ~JXCodecDesc() = default;

    virtual void copyTo(JXCodecInfo& info) const = 0;
    virtual void copyFrom(const JXCodecInfo& info) = 0;
    // The five common fields.
    virtual void copyTo(JXCodecDesc& other) const;

    int32_t codec = 0;
    JXStreamType streamType;
    char name[kTextSize] = {};
    char label[kTextSize] = {};
    void* opaque = nullptr; // carried through unchanged

protected:
    JXCodecDesc(const JXCodecDesc&) = default;
    JXCodecDesc& operator=(const JXCodecDesc&) = default;

    // Copies a text of at most sourceSize bytes (stopping at its NUL) into a destination of
    // destinationSize bytes, cut to fit and always terminated.
    static void copyText(char* destination, size_t destinationSize, const char* source, size_t sourceSize);
    // Seconds or a rate to thousandths, to the nearest, so that thousandths / 1000.0 comes back
    // as the same thousandths.
    static int32_t toThousandths(double value);
};
