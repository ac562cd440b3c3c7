// One browsable media file of the browser: what the item list and the grid show for it.
#pragma once

#include <memory>

#include <QImage>
#include <QString>
#include <QVariant>

#include "Guarded.h"

class MediaLibrary;

// Media type bits of items and folders: which kinds of media a file is, or a folder may hold.
enum MediaType : qint64 {
    MediaTypeMusic = 1,
    MediaTypeMovies = 2,
    MediaTypeImages = 4,
};

// Lives on the main thread, shared between the folder listing, the views and the property
// workers. The workers read only `location`, which is set before an item is listed and is guarded
// for that; `duration` and `icon` are written on the main thread only.
class MediaItem {
public:
    static constexpr char kSelectionLog[] = "Selection";
    static constexpr char kMusicImage[] = "browser-music.png";
    static constexpr char kMoviesImage[] = "browser-movies.png";

    // `library` made the item; it is not owned and outlives the item while the item is shown.
    explicit MediaItem(MediaLibrary* library);
    virtual ~MediaItem();
    MediaItem(const MediaItem&) = delete;
    MediaItem& operator=(const MediaItem&) = delete;

    QString name() const { return name_; }
    void setName(const QString& value) { name_ = value; }
    // The full path of a file on disk, an iTunes "Track ID" number, a playlist's persistent ID.
    QVariant uniqueId() const { return uniqueId_; }
    void setUniqueId(const QVariant& value) { uniqueId_ = value; }
    QImage icon() const { return icon_; }
    void setIcon(const QImage& value) { icon_ = value; }
    qint64 type() const { return type_; }
    void setType(qint64 value) { type_ = value; }
    // An absolute path, or an iTunes "Location" URL string; turned into a URL with createURL.
    QString location() const { return location_.get(); }
    void setLocation(const QString& value) { location_.set(value); }
    double duration() const { return duration_; } // seconds, 0 until known
    void setDuration(double value) { duration_ = value; }
    MediaLibrary* library() const { return library_; }
    bool bSelected() const { return bSelected_; }
    void setBSelected(bool value) { bSelected_ = value; }

    // The views' selection calls this; it only logs.
    void setSelected(bool selected);

    // Derived keys of the item views.
    QString display_name() const { return name_; }
    QImage small_icon() const;
    QString duration_long() const { return durationLong(duration_); }
    QString duration_short() const { return durationShort(duration_); }

    // The bundle image small_icon shows for a type.
    static const char* smallIconName(qint64 type);
    // "%i seconds" below a minute, else whole minutes rounded up ("%i minutes"); empty for 0 and for
    // anything that is no length of time (negative, infinite, not a number, absurdly long).
    static QString durationLong(double seconds);
    // "%i:%02i" minutes and seconds, both truncated; empty where durationLong is.
    static QString durationShort(double seconds);

private:
    QString name_;
    QVariant uniqueId_;
    QImage icon_;
    qint64 type_ = 0;
    Guarded<QString> location_;
    double duration_ = 0.0;
    MediaLibrary* const library_;
    bool bSelected_ = false;
};

using MediaItemPtr = std::shared_ptr<MediaItem>;
