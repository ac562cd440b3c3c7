#include "DVDProject.h"

#include <stdexcept>
#include <vector>

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

namespace {

constexpr char kTitleKey[] = "title";
constexpr char kThemeKey[] = "theme";
constexpr char kMenuAudioKey[] = "menuAudio";
constexpr char kMenuBackgroundKey[] = "menuBackground";
constexpr char kMoviesKey[] = "movies";
constexpr char kMenuAudioVolumeKey[] = "menuAudioVolume";
constexpr char kShowMovieTitlesKey[] = "bShowMovieTitles";
constexpr char kMenuAudioDataKey[] = "menuAudioData";

constexpr char kReadErrorDomain[] = "PROJECT";
constexpr char kReadErrorText[] = "The project file \"%1\" cannot be opened: %2.";

} // namespace

DVDProject::DVDProject() {
    setMenuAudioVolume(1.0);
    setBShowMovieTitles(true);
}

std::shared_ptr<DVDMovie> DVDProject::movieAt(int32_t index) const {
    if (index < 0 || index >= movieCount())
        throw std::out_of_range("movie index " + std::to_string(index) + " outside the project's " +
                                std::to_string(movieCount()) + " movies");
    return movies_.at(index);
}

void DVDProject::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeString(kTitleKey, title());
    coder.encodeString(kThemeKey, theme());
    coder.encodeString(kMenuAudioKey, menuAudio());
    coder.encodeString(kMenuBackgroundKey, menuBackground());
    std::vector<const KeyedCoding*> elements;
    for (const auto& movie : movies_)
        elements.push_back(movie.get());
    coder.encodeArray(kMoviesKey, elements);
    coder.encodeDouble(kMenuAudioVolumeKey, menuAudioVolume());
    coder.encodeBool(kShowMovieTitlesKey, bShowMovieTitles());
    if (auto data = menuAudioData()) coder.encodeData(kMenuAudioDataKey, data);
}

void DVDProject::initWithCoder(KeyedUnarchiver& coder) {
    setTitle(coder.decodeString(kTitleKey));
    setTheme(coder.decodeString(kThemeKey));
    setMenuAudio(coder.decodeString(kMenuAudioKey));
    setMenuBackground(coder.decodeString(kMenuBackgroundKey));
    movies_.clear();
    coder.decodeObjectArray(kMoviesKey, DVDMovie::kClassName, [this](KeyedUnarchiver& element) {
        auto movie = std::make_shared<DVDMovie>();
        movie->initWithCoder(element);
        movies_.push_back(std::move(movie));
    });
    setMenuAudioVolume(coder.decodeDouble(kMenuAudioVolumeKey));
    setBShowMovieTitles(coder.decodeBool(kShowMovieTitlesKey));
    setMenuAudioData(coder.decodeData(kMenuAudioDataKey));
}

QByteArray DVDProject::archivedData() const {
    return KeyedArchiver::archivedDataWithRootObject(*this);
}

std::unique_ptr<DVDProject> DVDProject::fromArchivedData(const QByteArray& bytes, const QString& fileName,
                                                         Error* error) {
    std::unique_ptr<DVDProject> project(new DVDProject(Uninitialised{}));
    try {
        KeyedUnarchiver coder(bytes);
        coder.decodeRoot(kClassName, [&project](KeyedUnarchiver& root) { project->initWithCoder(root); });
    } catch (const KeyedArchiveError& failure) {
        if (error)
            *error = Error::withReason(
                kReadErrorDomain, QString(kReadErrorText).arg(fileName, QString::fromUtf8(failure.what())));
        return nullptr;
    }
    return project;
}

std::unique_ptr<DVDProject> DVDProject::copy() const {
    Error error;
    auto copied = fromArchivedData(archivedData(), QStringLiteral("copy"), &error);
    if (!copied) throw std::logic_error(error.description().toStdString());
    return copied;
}
