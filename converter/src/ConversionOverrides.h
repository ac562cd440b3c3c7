// The overrides a caller sets on a converter before a conversion, parsed from their text forms.
// Only values that parse as their form are kept, so nothing else reaches a filter graph.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ConversionOverrides {
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Pad {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
    };
    struct Ratio {
        int num = 0;
        int den = 1;
        double value() const { return static_cast<double>(num) / den; }
    };
    struct Crop {
        int width = 0;
        int height = 0;
        int x = -1; // -1: centred
        int y = -1;
    };

    // Largest picture dimension and offset taken.
    static constexpr int kMaxDimension = 8192;

    std::optional<Size> size;
    std::optional<Pad> pad;
    std::optional<Ratio> aspect;
    std::optional<Ratio> fps;
    std::optional<Crop> crop;

    // Parses value as the form of the named override and keeps it. An empty value removes the
    // override; so does a malformed one, which answers false, as does an unknown name.
    bool set(std::string_view name, std::string_view value);

    // The parts of an ffmpeg filter graph they give.
    std::string cropFilter() const; // "crop=w:h" or "crop=w:h:x:y", empty without a crop
    std::string padFilter() const;  // "pad=w:h:x:y:black", empty without a pad
    std::string fpsText() const;    // "30000/1001", empty without an fps
    std::string aspectText() const; // "16:9", empty without an aspect
};
