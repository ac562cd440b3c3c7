// Whether the playback layer can open a movie file: the title previews use a file directly only
// when it can.
#pragma once

#include <functional>

#include <QString>

class MediaProbe {
public:
    using Answer = std::function<void(bool opens)>;

    virtual ~MediaProbe() = default;

    // Starts finding out whether the file at `path` opens with a video stream; `answer` is called
    // once, later, on the main thread. A further probe drops the pending answer, and so does
    // destroying the probe.
    virtual void probe(const QString& path, Answer answer) = 0;
};
