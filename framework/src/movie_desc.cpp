#include "movie_desc.h"

#include <cmath>

namespace {

constexpr int32_t kMovieKind = 2;

} // namespace

JXMovieDesc::JXMovieDesc(const JXVideoInfo& info)
    : video(info.video), audio(info.audio), seconds(info.thousandths / 1000.0), movieWide(info.movieWide),
      movieB(info.movieB), movieA(info.movieA), movieC(info.movieC), movieD(info.movieD),
      movieWide2(info.movieWide2) {}

void JXMovieDesc::copyFrom(const JXMovieDesc& other) {
    other.audio.copyTo(audio);
    other.video.copyTo(video);
    seconds = other.seconds;
    movieWide = other.movieWide;
    movieB = other.movieB;
    movieA = other.movieA;
    movieC = other.movieC;
    movieD = other.movieD;
    movieWide2 = other.movieWide2;
}

void JXMovieDesc::copyTo(JXVideoInfo& info) const {
    // To the nearest thousandth, so a movie read from a record writes the same value back.
    info.thousandths = static_cast<int32_t>(std::llround(seconds * 1000.0));
    info.kind = kMovieKind;
    info.movieA = movieA;
    info.movieB = movieB;
    info.movieC = movieC;
    info.movieD = movieD;
    info.movieWide = movieWide;
    info.movieWide2 = movieWide2;
    audio.copyTo(info.audio);
    video.copyTo(info.video);
}
