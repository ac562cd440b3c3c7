// The diagnostic dump of value trees. Kept apart from dvd_field.cpp because it renders through
// the value formats (playback times, attribute words, commands, buttons).
#include <cstdio>

#include "command.h"
#include "dvd_button.h"
#include "dvd_field.h"
#include "playback_time.h"
#include "video_attributes.h"

namespace {

std::string format(const char* pattern, long long a, const std::string& text) {
    char line[512];
    std::snprintf(line, sizeof(line), pattern, a, text.c_str());
    return line;
}

// The value text of a field, or nothing when the field shows no line.
bool valueText(const DVDField& field, std::string& text) {
    const DVDFieldDesc& d = field.desc;
    switch (d.kind) {
    case Int: {
        if (d.name.empty()) return false;
        long long v = static_cast<long long>(field.value);
        uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(field.value));
        if (d.name.find("playback_time") != std::string::npos) {
            text = format("0x%llX (%s)", v, PlaybackTime(low).toString());
        } else if (d.name.find("video_attr") != std::string::npos) {
            text = format("0x%llX (%s)", v, VideoAttributes(low).toString());
        } else if (d.name == "command") {
            text = Command(static_cast<uint64_t>(field.value)).toString();
        } else {
            char line[64];
            std::snprintf(line, sizeof(line), "%lld (0x%llX)", v, v);
            text = line;
        }
        return true;
    }
    case String:
        if (d.name.empty()) return false;
        text = field.stringValue;
        return true;
    case Padding:
        return false;
    case Array: {
        char line[64];
        std::snprintf(line, sizeof(line), "ARRAY (%ld)", static_cast<long>(field.children.size()));
        text = line;
        return true;
    }
    case Fields:
        if (d.name == "button") {
            DVDButton button{};
            button.fromField(field);
            text = "Button: " + button.toString();
        } else {
            text = "FIELD";
        }
        return true;
    }
    return false;
}

} // namespace

std::string DVDField::dump(std::string indent) const {
    std::string text;
    if (!valueText(*this, text)) return std::string();
    char position[16];
    std::snprintf(position, sizeof(position), "%05d:", filePosition);
    const std::string& label = desc.name.empty() ? desc.description : desc.name;
    std::string out = position + indent + label + " = " + text;
    bool showChildren = desc.kind == Array || (desc.kind == Fields && desc.name != "button");
    if (!showChildren) return out;
    for (const DVDField& child : children) {
        std::string sub = child.dump(indent + "    ");
        if (!sub.empty()) out += "\n" + sub;
    }
    return out;
}
