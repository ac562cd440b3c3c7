// The generic layout engine, writer and reader of value trees. The authoring engine DVD derives
// from this class, so these run as members of the engine with its logger.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "dvd_field.h"
#include "logging.h"

class JXWriter;
class JXParser;
class JXFileDescImpl;

// One child placed by a byte offset from a base marker, waiting for the group that holds the
// marker to finish its regular contents.
struct DelayedMarker {
    DVDField* field = nullptr;
    DVDField* offsetField = nullptr;
    DVDField* baseField = nullptr;
};

using MarkerMap = std::map<std::string, DVDField*>;
using DelayedQueue = std::deque<DelayedMarker>;
using MarkerPositions = std::map<std::string, int>;

class DVDFieldIO : public JXLogging {
public:
    DVDFieldIO() = default;
    explicit DVDFieldIO(JXLogger* logger_) : JXLogging(logger_) {}

    // Lays the tree out from start; returns the position after everything placed.
    int setOffsets(DVDField& field, int start);
    int setOffsets(DVDField& field, int position, MarkerMap& markers, DelayedQueue& pending);
    // Stores into every "last_byte" field the extent of its group, out-of-line parts included.
    void setLastBytes(DVDField& field);
    // Writes every Int and String at its position; padding and undescribed bytes are untouched.
    void writeField(JXWriter& writer, DVDField& field);
    // Writes the tree as a file of whole 2048-byte sectors, in one write.
    void writeFieldToFile(DVDField& field, std::unique_ptr<JXFileDescImpl>& file);

    // Reads one described structure at the parser's position. The bytes come from outside (an
    // existing disc), so every pointer, offset and count is checked against the buffer.
    DVDField readField(JXParser& parser, DVDFieldDesc& desc, DVDField* parent, MarkerPositions& markers);

private:
    int layoutGroup(DVDField& group, int position, MarkerMap& markers, DelayedQueue& pending);
};
