// The codec descriptor of a video stream.
#pragma once

#include <cstdint>

#include "codec_desc.h"

class JXVideoDesc : public JXCodecDesc {
public:
    JXVideoDesc();
    JXVideoDesc(const JXVideoDesc& other);
    JXVideoDesc& operator=(const JXVideoDesc& other);
    // The label stays "Video" whatever the record's label.
    explicit JXVideoDesc(const JXCodecInfo& info);

    using JXCodecDesc::copyTo;
    void copyTo(JXCodecInfo& info) const override;
    // The constructor's fields and the record's label; codec and streamType stay.
    void copyFrom(const JXCodecInfo& info) override;
    // Every field of both levels.
    virtual void copyTo(JXVideoDesc& other) const;

    int32_t videoA = 0;
    int32_t videoB = 0;
    double videoReal = 0;
    uint8_t videoFlag = 0;
    double rate = 0;
    int32_t shared = 0;
    uint8_t videoE = 0;
    int32_t videoC = 0;
    int32_t videoD = 0;
    int32_t videoF = 0;

private:
    void copyStreamFields(const JXCodecInfo& info);
};
