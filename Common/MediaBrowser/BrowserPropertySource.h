// What the browser learns slowly about a file: its duration and a frame of it. Each property
// worker owns one source, so a source is used by one thread at a time, apart from cancel.
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QString>

class BrowserPropertySource {
public:
    virtual ~BrowserPropertySource() = default;

    // Reads the file (blocking) and gives the duration in seconds that the read reports, whatever it
    // is, 0 among others for a file that cannot be read.
    virtual double readDuration(const QString& path) = 0;
    // A frame of the movie at its display aspect, blocking; a null image when there is none.
    virtual QImage movieFrame(const QString& path) = 0;
    // From any thread: ends a running movieFrame early, and makes every later call give up at once.
    virtual void cancel() = 0;
};

// Makes one source per worker.
using BrowserPropertySourceFactory = std::function<std::unique_ptr<BrowserPropertySource>()>;
