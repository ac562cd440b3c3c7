#include "avchd_strings.h"

#include <cstddef>

namespace {

constexpr const char* kUnknown = "unknown";

struct CodeText {
    unsigned code;
    const char* text;
};

constexpr CodeText kVideoFormats[] = {{1, "480i"},  {2, "576i"}, {3, "480p"},
                                      {4, "1080i"}, {5, "720p"}, {6, "1080p"}};
constexpr CodeText kFrameRates[] = {{1, "23.976.."}, {2, "24"}, {3, "25"},   {4, "29.97"},
                                    {5, "reserved"}, {6, "50"}, {7, "59.94"}};
constexpr CodeText kAspectRatios[] = {{2, "4:3"}, {3, "16:9"}};
constexpr CodeText kAudioPresentationTypes[] = {
    {1, "mono channel"}, {3, "stereo channel"}, {6, "multi channel"}};
constexpr CodeText kSamplingFrequencies[] = {{1, "48 kHz"}, {4, "96 kHz"}, {5, "192 kHz"}};

template <size_t N> const char* textOf(const CodeText (&table)[N], unsigned code) {
    for (const CodeText& entry : table)
        if (entry.code == code) return entry.text;
    return kUnknown;
}

} // namespace

const char* avchdVideoFormat2String(unsigned code) {
    return textOf(kVideoFormats, code);
}

const char* avchdFrameRate2String(unsigned code) {
    return textOf(kFrameRates, code);
}

const char* avchdAspectRatio2String(unsigned code) {
    return textOf(kAspectRatios, code);
}

const char* avchdAudioPresentationType2String(unsigned code) {
    return textOf(kAudioPresentationTypes, code);
}

const char* avchdSamplingFrequency2String(unsigned code) {
    return textOf(kSamplingFrequencies, code);
}
