// The twelve buttons of the remote-control panel and where they sit on its picture
// "proremote-bg.png": the panel places its buttons here, and the art generator
// (tools/preview-art) paints each button's plate and symbol at the same place.
// Plain C++, so that the generator can share it.
#pragma once

namespace remote {

enum class Action { Play, Stop, Pause, Forward, Back, Menu, Quit, Left, Right, Up, Down, Enter };

// A button's place in pixels from the picture's top-left corner.
struct ButtonSpot {
    Action action;
    const char* name;
    int x, y, width, height;
};

inline constexpr int kRemoteWidth = 200;
inline constexpr int kRemoteHeight = 400;

inline constexpr ButtonSpot kButtons[] = {
    {Action::Quit, "Quit", 146, 22, 34, 34},   {Action::Menu, "Menu", 20, 26, 64, 26},
    {Action::Up, "Up", 80, 78, 40, 34},        {Action::Left, "Left", 38, 118, 34, 40},
    {Action::Enter, "Enter", 77, 115, 46, 46}, {Action::Right, "Right", 128, 118, 34, 40},
    {Action::Down, "Down", 80, 164, 40, 34},   {Action::Back, "Back", 22, 224, 46, 36},
    {Action::Play, "Play", 77, 224, 46, 36},   {Action::Forward, "Forward", 132, 224, 46, 36},
    {Action::Pause, "Pause", 48, 272, 46, 36}, {Action::Stop, "Stop", 106, 272, 46, 36},
};

} // namespace remote
