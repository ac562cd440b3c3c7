// The Qt Multimedia backend that every player of the application uses.
#pragma once

// GStreamer: Qt 6.4's ffmpeg backend decodes the 10-bit H.264 of the preview menu movie but
// cannot turn its frames into images, which is how the preview player paints them.
inline constexpr char kMediaBackend[] = "gstreamer";
inline constexpr char kMediaBackendVariable[] = "QT_MEDIA_BACKEND";

// Chooses kMediaBackend unless QT_MEDIA_BACKEND already names one. Qt reads the choice when the
// first media object of the process is made, so this is called before that (start-up and every
// player of the preview call it; later calls change nothing).
void chooseMediaBackend();
