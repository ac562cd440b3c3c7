#include "FFmpegMovieConverter.h"

#include <optional>

#include <QFile>

#include "Error.h"
#include "MovieConverterDelegate.h"

namespace {

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromFileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::optional<Error> converted(const ConverterError* error) {
    if (!error) return std::nullopt;
    return FFmpegMovieConverter::errorFrom(*error);
}

} // namespace

FFmpegMovieConverter::FFmpegMovieConverter(MovieConverterDelegate& delegate_)
    : delegate(delegate_),
      converter(std::make_unique<ConverterInterface>(static_cast<ConverterDelegate*>(this))) {}

// The converter goes first, while this object is whole: its threads may be inside a callback.
FFmpegMovieConverter::~FFmpegMovieConverter() {
    converter.reset();
}

Error FFmpegMovieConverter::errorFrom(const ConverterError& error) {
    return Error::fromFields(error.domain, error.code, error.userInfo);
}

void FFmpegMovieConverter::startRead(const QString& path) {
    converter->startRead(fileName(path));
}

int FFmpegMovieConverter::videoStreamCount() const {
    return converter->videoStreamCount();
}

int FFmpegMovieConverter::audioStreamCount() const {
    return converter->audioStreamCount();
}

int FFmpegMovieConverter::videoWidth(int stream) const {
    return converter->videoWidth(stream);
}

int FFmpegMovieConverter::videoHeight(int stream) const {
    return converter->videoHeight(stream);
}

double FFmpegMovieConverter::videoDAR(int stream) const {
    return converter->videoDAR(stream);
}

double FFmpegMovieConverter::videoPAR(int stream) const {
    return converter->videoPAR(stream);
}

double FFmpegMovieConverter::videoFPS(int stream) const {
    return converter->videoFPS(stream);
}

QString FFmpegMovieConverter::videoCodec(int stream) const {
    return QString::fromStdString(converter->videoCodec(stream));
}

QString FFmpegMovieConverter::audioCodec(int stream) const {
    return QString::fromStdString(converter->audioCodec(stream));
}

double FFmpegMovieConverter::getDuration() const {
    return converter->getDuration();
}

void FFmpegMovieConverter::startThumbnail(const QString& pngPath) {
    converter->startThumbnail(fileName(pngPath));
}

bool FFmpegMovieConverter::setOverride(const QString& value, const QString& name) {
    return converter->setOverride(value.toStdString(), name.toStdString());
}

void FFmpegMovieConverter::setVideoBitrate(int kbitPerSecond) {
    converter->setVideoBitrate(kbitPerSecond);
}

void FFmpegMovieConverter::startMatch(const QString& preset, const QString& folder, const QString& name) {
    converter->startMatch(preset.toStdString(), fileName(folder), fileName(name));
}

QString FFmpegMovieConverter::getFinalFile() const {
    return fromFileName(converter->getFinalFile());
}

double FFmpegMovieConverter::getProgress() const {
    return converter->getProgress();
}

void FFmpegMovieConverter::cancelConversion() {
    converter->cancelConversion();
}

void FFmpegMovieConverter::finishedRead(ConverterInterface&, const ConverterError* error) {
    const std::optional<Error> e = converted(error);
    delegate.finishedRead(*this, e ? &*e : nullptr);
}

void FFmpegMovieConverter::finishedConversion(ConverterInterface&, const ConverterError* error) {
    const std::optional<Error> e = converted(error);
    delegate.finishedConversion(*this, e ? &*e : nullptr);
}

void FFmpegMovieConverter::finishedThumbnail(ConverterInterface&, const ConverterError* error) {
    const std::optional<Error> e = converted(error);
    delegate.finishedThumbnail(*this, e ? &*e : nullptr);
}
