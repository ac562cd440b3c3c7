#include "audio_desc.h"

#include <strings.h>

#include <cstring>

#include <string>

namespace {

// Audio codec names and their numbers, in the order they are tried.
struct AudioCodecName {
    const char* name;
    int32_t codec;
};
constexpr AudioCodecName kAudioCodecs[] = {
    {"AC3", 2}, {"SOWT", 3}, {"TWOS", 5}, {"LPCM", 4}, {"ADPCM", 6}, {"ms", 6},
};
constexpr int32_t kOtherAudioCodec = 8;

} // namespace

JXAudioDesc::JXAudioDesc() : JXCodecDesc(JXStreamTypeAudio) {}

JXAudioDesc::JXAudioDesc(const JXAudioDesc& other) : JXCodecDesc(JXStreamTypeAudio) {
    other.copyTo(*this);
}

JXAudioDesc& JXAudioDesc::operator=(const JXAudioDesc& other) {
    if (this != &other) other.copyTo(*this);
    return *this;
}

JXAudioDesc::JXAudioDesc(const JXCodecInfo& info) : JXCodecDesc(JXStreamTypeAudio) {
    codec = codecFromName(info.name, sizeof(info.name));
    copyFrom(info);
}

int32_t JXAudioDesc::codecFromName(const char* name, size_t size) {
    const std::string whole(name, strnlen(name, size));
    for (const AudioCodecName& known : kAudioCodecs)
        if (strcasecmp(whole.c_str(), known.name) == 0) return known.codec;
    return kOtherAudioCodec;
}

void JXAudioDesc::copyFrom(const JXCodecInfo& info) {
    copyText(label, sizeof(label), info.label, sizeof(info.label));
    copyText(name, sizeof(name), info.name, sizeof(info.name));
    rate = info.rateThousandths / 1000.0;
    audioA = static_cast<uint8_t>(info.audioA);
    audioB = static_cast<int32_t>(info.audioB);
    shared = info.shared;
    opaque = info.opaque;
    const unsigned samples = static_cast<unsigned>(audioB) * audioA;
    perFrame = samples == 0 ? 0 : static_cast<uint8_t>(static_cast<unsigned>(shared) / samples);
}

void JXAudioDesc::copyTo(JXCodecInfo& info) const {
    copyText(info.name, sizeof(info.name), name, sizeof(name));
    copyText(info.label, sizeof(info.label), label, sizeof(label));
    info.audioA = audioA;
    info.audioB = static_cast<uint32_t>(audioB);
    info.opaque = opaque;
    info.rateThousandths = toThousandths(rate);
    info.shared = static_cast<int32_t>(audioA * static_cast<unsigned>(audioB) * perFrame);
    info.product = static_cast<int32_t>(audioB * rate);
    info.videoA = info.videoB = info.videoC = info.videoD = info.videoE = info.videoF = 0;
    info.videoReal = 0;
    info.videoFlag = 0;
}

void JXAudioDesc::copyTo(JXAudioDesc& other) const {
    JXCodecDesc::copyTo(static_cast<JXCodecDesc&>(other));
    other.perFrame = perFrame;
    other.audioA = audioA;
    other.audioB = audioB;
    other.spare = spare;
    other.rate = rate;
    other.shared = shared;
}
