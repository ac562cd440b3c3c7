#include "video_desc.h"

namespace {

constexpr int32_t kVideoCodec = 1;

} // namespace

JXVideoDesc::JXVideoDesc() : JXCodecDesc(JXStreamTypeVideo) {}

JXVideoDesc::JXVideoDesc(const JXVideoDesc& other) : JXCodecDesc(JXStreamTypeVideo) {
    other.copyTo(*this);
}

JXVideoDesc& JXVideoDesc::operator=(const JXVideoDesc& other) {
    if (this != &other) other.copyTo(*this);
    return *this;
}

JXVideoDesc::JXVideoDesc(const JXCodecInfo& info) : JXCodecDesc(JXStreamTypeVideo) {
    codec = kVideoCodec;
    copyStreamFields(info);
}

void JXVideoDesc::copyFrom(const JXCodecInfo& info) {
    copyStreamFields(info);
    copyText(label, sizeof(label), info.label, sizeof(info.label));
}

void JXVideoDesc::copyStreamFields(const JXCodecInfo& info) {
    copyText(name, sizeof(name), info.name, sizeof(info.name));
    videoA = info.videoA;
    videoB = info.videoB;
    videoC = info.videoC;
    videoD = info.videoD;
    videoF = info.videoF;
    videoReal = info.videoReal;
    videoFlag = info.videoFlag;
    shared = info.shared;
    opaque = info.opaque;
    videoE = static_cast<uint8_t>(info.videoE);
    rate = info.rateThousandths / 1000.0;
}

void JXVideoDesc::copyTo(JXCodecInfo& info) const {
    copyText(info.name, sizeof(info.name), name, sizeof(name));
    copyText(info.label, sizeof(info.label), label, sizeof(label));
    info.videoA = videoA;
    info.videoB = videoB;
    info.videoC = videoC;
    info.videoD = videoD;
    info.videoF = videoF;
    info.videoReal = videoReal;
    info.videoFlag = videoFlag;
    info.shared = shared;
    info.opaque = opaque;
    info.videoE = videoE;
    info.rateThousandths = toThousandths(rate);
    info.product = static_cast<int32_t>(rate * videoReal);
    info.audioA = 0;
    info.audioB = 0;
}

void JXVideoDesc::copyTo(JXVideoDesc& other) const {
    JXCodecDesc::copyTo(static_cast<JXCodecDesc&>(other));
    other.videoA = videoA;
    other.videoB = videoB;
    other.videoReal = videoReal;
    other.videoFlag = videoFlag;
    other.rate = rate;
    other.shared = shared;
    other.videoE = videoE;
    other.videoC = videoC;
    other.videoD = videoD;
    other.videoF = videoF;
}
