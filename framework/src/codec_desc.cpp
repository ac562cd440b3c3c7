#include "codec_desc.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kVideoLabel = "Video";
constexpr const char* kAudioLabel = "Audio";

} // namespace

JXCodecDesc::JXCodecDesc(JXStreamType type) : streamType(type) {
    const char* text = type == JXStreamTypeVideo ? kVideoLabel : kAudioLabel;
    copyText(label, sizeof(label), text, std::strlen(text));
}

void JXCodecDesc::copyTo(JXCodecDesc& other) const {
    other.codec = codec;
    other.streamType = streamType;
    std::memcpy(other.name, name, sizeof(name));
    std::memcpy(other.label, label, sizeof(label));
    other.opaque = opaque;
}

void JXCodecDesc::copyText(char* destination, size_t destinationSize, const char* source, size_t sourceSize) {
    if (destinationSize == 0) return;
    size_t length = 0;
    while (length < sourceSize && length < destinationSize - 1 && source[length] != '\0')
        ++length;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

int32_t JXCodecDesc::toThousandths(double value) {
    return static_cast<int32_t>(std::llround(value * 1000.0));
}
