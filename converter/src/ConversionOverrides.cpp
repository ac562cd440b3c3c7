#include "ConversionOverrides.h"

#include "ConverterInterface.h"

#include <charconv>

namespace {

// Reads count whole numbers after prefix, separated by separator, and nothing else: no signs,
// no blanks, at most kMaxDimension each.
bool parseNumbers(std::string_view text, std::string_view prefix, char separator, int count, int* out) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    const char* at = text.data() + prefix.size();
    const char* end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (at == end || *at != separator) return false;
            ++at;
        }
        if (at == end || *at < '0' || *at > '9') return false;
        auto [next, status] = std::from_chars(at, end, out[i]);
        if (status != std::errc() || out[i] > ConversionOverrides::kMaxDimension) return false;
        at = next;
    }
    return at == end;
}

std::optional<ConversionOverrides::Size> parseSize(std::string_view value) {
    int n[2];
    if (!parseNumbers(value, "", 'x', 2, n) || n[0] < 2 || n[1] < 2) return std::nullopt;
    return ConversionOverrides::Size{n[0], n[1]};
}

std::optional<ConversionOverrides::Pad> parsePad(std::string_view value) {
    int n[4];
    if (!parseNumbers(value, "pad=", ':', 4, n) || n[0] < 2 || n[1] < 2) return std::nullopt;
    return ConversionOverrides::Pad{n[0], n[1], n[2], n[3]};
}

std::optional<ConversionOverrides::Ratio> parseAspect(std::string_view value) {
    int n[2];
    if (!parseNumbers(value, "", ':', 2, n) || n[0] < 1 || n[1] < 1) return std::nullopt;
    return ConversionOverrides::Ratio{n[0], n[1]};
}

// "30" is the NTSC rate 30000/1001, as a caller asking for NTSC frames means; any other whole
// number up to 240 stands for itself.
std::optional<ConversionOverrides::Ratio> parseFPS(std::string_view value) {
    int n = 0;
    if (!parseNumbers(value, "", ':', 1, &n) || n < 1 || n > 240) return std::nullopt;
    if (n == 30) return ConversionOverrides::Ratio{30000, 1001};
    return ConversionOverrides::Ratio{n, 1};
}

std::optional<ConversionOverrides::Crop> parseCrop(std::string_view value) {
    int n[4];
    if (parseNumbers(value, "crop=", ':', 2, n) && n[0] >= 2 && n[1] >= 2)
        return ConversionOverrides::Crop{n[0], n[1], -1, -1};
    if (parseNumbers(value, "crop=", ':', 4, n) && n[0] >= 2 && n[1] >= 2)
        return ConversionOverrides::Crop{n[0], n[1], n[2], n[3]};
    return std::nullopt;
}

// Stores the parsed value, or clears the slot when it did not parse (or was empty).
template <typename T, typename Parse>
bool assign(std::optional<T>& slot, std::string_view value, Parse parse) {
    slot.reset();
    if (value.empty()) return true;
    slot = parse(value);
    return slot.has_value();
}

} // namespace

bool ConversionOverrides::set(std::string_view name, std::string_view value) {
    if (name == ConverterInterface::kOverrideSize) return assign(size, value, parseSize);
    if (name == ConverterInterface::kOverridePad) return assign(pad, value, parsePad);
    if (name == ConverterInterface::kOverrideAspect) return assign(aspect, value, parseAspect);
    if (name == ConverterInterface::kOverrideFPS) return assign(fps, value, parseFPS);
    if (name == ConverterInterface::kOverrideCrop) return assign(crop, value, parseCrop);
    return false;
}

std::string ConversionOverrides::cropFilter() const {
    if (!crop) return "";
    std::string text = "crop=" + std::to_string(crop->width) + ":" + std::to_string(crop->height);
    if (crop->x >= 0) text += ":" + std::to_string(crop->x) + ":" + std::to_string(crop->y);
    return text;
}

std::string ConversionOverrides::padFilter() const {
    if (!pad) return "";
    return "pad=" + std::to_string(pad->width) + ":" + std::to_string(pad->height) + ":" +
           std::to_string(pad->x) + ":" + std::to_string(pad->y) + ":black";
}

std::string ConversionOverrides::fpsText() const {
    if (!fps) return "";
    return std::to_string(fps->num) + "/" + std::to_string(fps->den);
}

std::string ConversionOverrides::aspectText() const {
    if (!aspect) return "";
    return std::to_string(aspect->num) + ":" + std::to_string(aspect->den);
}
