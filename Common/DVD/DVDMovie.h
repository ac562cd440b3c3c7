// One title of the disc: its title text and movie file, and while the project is open its URL,
// thumbnail and thumbnail-ready flag.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "Guarded.h"
#include "KeyedCoding.h"

class KeyedUnarchiver;

// Each field is guarded, so a reader on another thread never sees a value while it is written. A nil
// value (std::nullopt) stays apart from an empty one.
class DVDMovie : public KeyedCoding {
public:
    static constexpr char kClassName[] = "DVDMovie";

    DVDMovie() = default; // every field nil or NO

    std::optional<QString> title() const { return title_.get(); }
    void setTitle(const std::optional<QString>& value) { title_.set(value); }
    std::optional<QString> movie() const { return movie_.get(); }
    void setMovie(const std::optional<QString>& value) { movie_.set(value); }
    QUrl movieURL() const { return movieURL_.get(); } // transient
    void setMovieURL(const QUrl& value) { movieURL_.set(value); }
    // Bookmark data of the movie file: none is made here, but data read from a project file is kept
    // byte for byte and written back.
    std::optional<QByteArray> movieData() const { return movieData_.get(); }
    void setMovieData(const std::optional<QByteArray>& value) { movieData_.set(value); }
    bool bLoaded() const { return bLoaded_.get(); } // transient
    void setBLoaded(bool value) { bLoaded_.set(value); }
    std::optional<QString> thumbnail() const { return thumbnail_.get(); } // transient
    void setThumbnail(const std::optional<QString>& value) { thumbnail_.set(value); }

    QStringList classChain() const override { return {kClassName}; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Reads the archived fields; the transient ones start empty.
    void initWithCoder(KeyedUnarchiver& coder);

private:
    Guarded<std::optional<QString>> title_;
    Guarded<std::optional<QString>> movie_;
    Guarded<QUrl> movieURL_;
    Guarded<std::optional<QByteArray>> movieData_;
    Guarded<bool> bLoaded_{false};
    Guarded<std::optional<QString>> thumbnail_;
};
