#include "DVDMovie.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

namespace {

constexpr char kTitleKey[] = "title";
constexpr char kMovieKey[] = "movie";
constexpr char kMovieDataKey[] = "movieData";

} // namespace

void DVDMovie::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeString(kTitleKey, title());
    coder.encodeString(kMovieKey, movie());
    if (auto data = movieData()) coder.encodeData(kMovieDataKey, data);
}

void DVDMovie::initWithCoder(KeyedUnarchiver& coder) {
    setTitle(coder.decodeString(kTitleKey));
    setMovie(coder.decodeString(kMovieKey));
    setMovieData(coder.decodeData(kMovieDataKey));
}
