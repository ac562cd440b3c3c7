// Plain records that carry a stream's or a movie's codec description across an interface.
#pragma once

#include <cstdint>

enum JXStreamType : int32_t {
    JXStreamTypeVideo = 1,
    JXStreamTypeAudio = 2,
};

// One stream. Text fields are NUL-terminated when they are shorter than the field.
struct JXCodecInfo {
    static constexpr int kTextSize = 255;

    char name[kTextSize];
    char label[kTextSize];
    uint32_t audioA;
    uint32_t audioB;
    int32_t videoA;
    int32_t videoB;
    int32_t shared;
    int32_t rateThousandths; // the descriptors' rate × 1000
    int32_t product;         // written only
    double videoReal;
    uint8_t videoFlag;
    int32_t videoC;
    int32_t videoD;
    int32_t videoE;
    void* opaque;
    int32_t videoF;
};

// A movie with one video and one audio stream.
struct JXVideoInfo {
    int32_t kind;
    int32_t movieA;
    int32_t thousandths; // the movie's seconds × 1000
    int32_t movieB;
    int64_t movieWide;
    int32_t movieC;
    int32_t movieD;
    int64_t movieWide2;
    JXCodecInfo video;
    JXCodecInfo audio;
};
