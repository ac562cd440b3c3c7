// The data of one authoring project: the DVD title, the menu theme, the soundtrack with its volume,
// whether movie titles are shown, and the ordered movies (element i is title i + 1 of the disc and
// cell i of the menu page). Saved as a keyed archive whose root object is the project.
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include "DVDMovie.h"
#include "Error.h"
#include "Guarded.h"
#include "KeyedCoding.h"

class KeyedUnarchiver;

// The scalar and string fields are each guarded. The movie list is edited in place
// on the main thread through movies(); a production reads the document's project only while the
// views that edit it are disabled, and the preview works on a copy().
class DVDProject : public KeyedCoding {
public:
    static constexpr char kClassName[] = "DVDProject";
    static constexpr int kMaxMovies = 16; // the document refuses further movies

    // No movies, volume 1.0, movie titles shown, every other field nil.
    DVDProject();

    std::optional<QString> title() const { return title_.get(); }
    void setTitle(const std::optional<QString>& value) { title_.set(value); }
    std::optional<QString> theme() const { return theme_.get(); } // nil until a theme is chosen
    void setTheme(const std::optional<QString>& value) { theme_.set(value); }
    std::optional<QString> menuAudio() const { return menuAudio_.get(); } // nil without a soundtrack
    void setMenuAudio(const std::optional<QString>& value) { menuAudio_.set(value); }
    // Kept and archived; nothing else uses it.
    std::optional<QString> menuBackground() const { return menuBackground_.get(); }
    void setMenuBackground(const std::optional<QString>& value) { menuBackground_.set(value); }
    double menuAudioVolume() const { return menuAudioVolume_.get(); } // 0 to 1
    void setMenuAudioVolume(double value) { menuAudioVolume_.set(value); }
    QUrl menuAudioURL() const { return menuAudioURL_.get(); } // transient
    void setMenuAudioURL(const QUrl& value) { menuAudioURL_.set(value); }
    // Bookmark data of the soundtrack: none is made here, data read from a file is kept as it is.
    std::optional<QByteArray> menuAudioData() const { return menuAudioData_.get(); }
    void setMenuAudioData(const std::optional<QByteArray>& value) { menuAudioData_.set(value); }
    bool bShowMovieTitles() const { return bShowMovieTitles_.get(); }
    void setBShowMovieTitles(bool value) { bShowMovieTitles_.set(value); }

    QList<std::shared_ptr<DVDMovie>>& movies() { return movies_; }
    const QList<std::shared_ptr<DVDMovie>>& movies() const { return movies_; }
    void setMovies(const QList<std::shared_ptr<DVDMovie>>& value) { movies_ = value; }
    int32_t movieCount() const { return int32_t(movies_.size()); }
    // Throws std::out_of_range outside 0 .. movieCount() - 1.
    std::shared_ptr<DVDMovie> movieAt(int32_t index) const;

    // The project file's bytes: a binary property list in keyed-archive form.
    QByteArray archivedData() const;
    // Reads a project file's bytes (binary or XML). Applies none of the constructor's defaults: what
    // the archive lacks reads as nil, 0.0 or NO. On failure answers null and sets `error` to an
    // error whose reason names `fileName`.
    static std::unique_ptr<DVDProject> fromArchivedData(const QByteArray& bytes, const QString& fileName,
                                                        Error* error);
    // A copy through the archive: the same archived fields and movies (title, path, bookmark, in
    // order); URLs, thumbnails and loaded flags empty.
    std::unique_ptr<DVDProject> copy() const;

    QStringList classChain() const override { return {kClassName}; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder);

private:
    struct Uninitialised {};
    explicit DVDProject(Uninitialised) {}

    Guarded<std::optional<QString>> title_;
    Guarded<std::optional<QString>> theme_;
    Guarded<std::optional<QString>> menuAudio_;
    Guarded<std::optional<QString>> menuBackground_;
    Guarded<double> menuAudioVolume_{0.0};
    Guarded<QUrl> menuAudioURL_;
    Guarded<std::optional<QByteArray>> menuAudioData_;
    QList<std::shared_ptr<DVDMovie>> movies_;
    Guarded<bool> bShowMovieTitles_{false};
};
