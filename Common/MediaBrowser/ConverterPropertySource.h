// The browser's property source on the converter framework: durations from a blocking read,
// frames from a movie still made by ffmpeg.
#pragma once

#include <atomic>
#include <memory>

#include <QTemporaryDir>

#include "BrowserPropertySource.h"
#include "ConverterInterface.h"

class ConverterPropertySource : public BrowserPropertySource {
public:
    ConverterPropertySource();

    double readDuration(const QString& path) override;
    QImage movieFrame(const QString& path) override;
    void cancel() override { stopped = true; }

    static BrowserPropertySourceFactory factory();

private:
    ConverterInterface converter; // no delegate: blocking use only
    std::atomic<bool> stopped{false};
    QTemporaryDir stills; // where this source's stills pass through, removed with it
    int counter = 0;
};
