// A movie with one video and one audio stream.
#pragma once

#include <cstdint>

#include "audio_desc.h"
#include "codec_info.h"
#include "video_desc.h"

class JXMovieDesc {
public:
    JXMovieDesc() = default;
    explicit JXMovieDesc(const JXVideoInfo& info);

    virtual void copyTo(JXVideoInfo& info) const;
    // The other movie's descriptors through their own copyTo, then its movie values.
    virtual void copyFrom(const JXMovieDesc& other);

    JXVideoDesc video;
    JXAudioDesc audio;
    double seconds = 0;
    int64_t movieWide = 0;
    int32_t movieB = 0;
    int32_t movieA = 0;
    int32_t movieC = 0;
    int32_t movieD = 0;
    int64_t movieWide2 = 0;
};
