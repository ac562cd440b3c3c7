// The movie converter of the program: the converter framework's ConverterInterface, with its
// answers passed on to a MovieConverterDelegate and its errors as application errors.
#pragma once

#include <memory>

#include "ConverterDelegate.h"
#include "ConverterInterface.h"
#include "MovieConverter.h"

struct Error;

class FFmpegMovieConverter : public MovieConverter, private ConverterDelegate {
public:
    // The delegate is not owned and must outlive the converter.
    explicit FFmpegMovieConverter(MovieConverterDelegate& delegate);
    ~FFmpegMovieConverter() override;

    // A converter framework error as an application error, unchanged: domain, code, user info.
    static Error errorFrom(const ConverterError& error);

    void startRead(const QString& path) override;
    int videoStreamCount() const override;
    int audioStreamCount() const override;
    int videoWidth(int stream) const override;
    int videoHeight(int stream) const override;
    double videoDAR(int stream) const override;
    double videoPAR(int stream) const override;
    double videoFPS(int stream) const override;
    QString videoCodec(int stream) const override;
    QString audioCodec(int stream) const override;
    double getDuration() const override;
    void startThumbnail(const QString& pngPath) override;
    bool setOverride(const QString& value, const QString& name) override;
    void setVideoBitrate(int kbitPerSecond) override;
    void startMatch(const QString& preset, const QString& folder, const QString& name) override;
    QString getFinalFile() const override;
    double getProgress() const override;
    void cancelConversion() override;

private:
    void finishedRead(ConverterInterface& converter, const ConverterError* error) override;
    void finishedConversion(ConverterInterface& converter, const ConverterError* error) override;
    void finishedThumbnail(ConverterInterface& converter, const ConverterError* error) override;

    MovieConverterDelegate& delegate;
    std::unique_ptr<ConverterInterface> converter;
};
