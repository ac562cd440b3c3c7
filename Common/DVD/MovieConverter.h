// The converter of one movie as the production sees it: the stream facts of its file, a thumbnail,
// and its conversion into a DVD title. FFmpegMovieConverter is the real one, over the converter
// framework; tests give fakes.
#pragma once

#include <memory>

#include <QString>

class MovieConverterDelegate;

// Held by std::shared_ptr: a late answer finds out through a weak reference whether its converter
// is still wanted. Destroying a converter cancels its work and joins its threads; no delegate call
// is made once the destructor has begun. The stream queries answer from the last finished read
// (stream 0 is the one the production uses) and may be called from any thread.
class MovieConverter : public std::enable_shared_from_this<MovieConverter> {
public:
    virtual ~MovieConverter() = default;

    // Answered by finishedRead.
    virtual void startRead(const QString& path) = 0;

    virtual int videoStreamCount() const = 0;
    virtual int audioStreamCount() const = 0;
    virtual int videoWidth(int stream) const = 0;
    virtual int videoHeight(int stream) const = 0;
    virtual double videoDAR(int stream) const = 0; // display height / display width, 0 unknown
    virtual double videoPAR(int stream) const = 0; // pixel width / pixel height, 0 unknown
    virtual double videoFPS(int stream) const = 0;
    virtual QString videoCodec(int stream) const = 0; // "none (<fourcc>)" when nothing decodes it
    virtual QString audioCodec(int stream) const = 0;
    virtual double getDuration() const = 0; // seconds

    // A PNG still of the movie at the path; answered by finishedThumbnail.
    virtual void startThumbnail(const QString& pngPath) = 0;

    // Settings taken by the next startMatch: the converter framework's names and value forms.
    virtual bool setOverride(const QString& value, const QString& name) = 0;
    virtual void setVideoBitrate(int kbitPerSecond) = 0; // 0: the converter's default
    // Converts the file read last with the preset into folder/name; answered by
    // finishedConversion, after which getFinalFile names the output.
    virtual void startMatch(const QString& preset, const QString& folder, const QString& name) = 0;
    virtual QString getFinalFile() const = 0;
    virtual double getProgress() const = 0; // 0 to 1
    // Ends running and waiting conversions; each is still answered, with an error.
    virtual void cancelConversion() = 0;
};
