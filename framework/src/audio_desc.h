// The codec descriptor of an audio stream.
#pragma once

#include <cstdint>

#include "codec_desc.h"

class JXAudioDesc : public JXCodecDesc {
public:
    JXAudioDesc();
    JXAudioDesc(const JXAudioDesc& other);
    JXAudioDesc& operator=(const JXAudioDesc& other);
    explicit JXAudioDesc(const JXCodecInfo& info);

    // The codec number of an audio codec name, compared whole and without regard to case.
    static int32_t codecFromName(const char* name, size_t size);

    using JXCodecDesc::copyTo;
    void copyTo(JXCodecInfo& info) const override;
    // The same as the constructor from a record, except that codec and streamType stay.
    void copyFrom(const JXCodecInfo& info) override;
    // Every field of both levels.
    virtual void copyTo(JXAudioDesc& other) const;

    uint8_t perFrame = 0;
    uint8_t audioA = 0;
    int32_t audioB = 0;
    int32_t spare = 0;
    double rate = 0;
    int32_t shared = 0;
};
