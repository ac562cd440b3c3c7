// MPEG-2 program-stream pack and PES headers (ISO/IEC 13818-1, 2.5.3) as a DVD-Video VOB holds
// them: every pack is 2048 bytes, muxed at 25200 × 50 bytes a second.
#include <algorithm>

#include "dataparser.h"
#include "datawriter.h"
#include "dvd.h"

namespace {

constexpr unsigned kMuxRate = 25200; // units of 50 bytes per second: 10.08 Mbit/s
constexpr double kTicksPerSecond = 90000.0;
constexpr int kSCRExtensionPerTick = 300; // the SCR extension counts a 27 MHz clock

constexpr uint32_t kPaddingStream = 0x000001BE;
constexpr int kPacketHeaderBytes = 6; // start code and length
// Payload room of a PES packet: a pack ends at 2048, the 5 bytes of length and flags come
// first, and a PTS costs its 5 bytes, the extension flags byte and the 2-byte P-STD field.
constexpr int kPESRoom = 2043;
constexpr int kPTSHeaderBytes = 8;
constexpr int kLengthAfterFieldNoPTS = 3;
constexpr int kLengthAfterFieldPTS = 11;
constexpr uint8_t kPaddingByte = 0xFF;

constexpr const char* kPTSLogFormat = "ORiginal = %lld, PTS = %llu, %lf";

// The 33-bit time stamp as three marker-separated pieces. The pieces are combined in 32 bits,
// so bit 32 is dropped; a VOB would need to run past 13 hours for that to matter.
uint32_t readTimeStamp(JXParser& parser) {
    uint32_t high = parser.u(3);
    parser.u(1);
    uint32_t middle = parser.u(15);
    parser.u(1);
    uint32_t low = parser.u(15);
    parser.u(1);
    return (high << 30) | (middle << 15) | low;
}

// The 33-bit form: bits 32-30, marker, bits 29-15, marker, bits 14-0, marker.
void writeTimeStamp(JXWriter& writer, uint64_t value) {
    writer.u(3, static_cast<unsigned>((value >> 30) & 7));
    writer.u(1, 1);
    writer.u(15, static_cast<unsigned>((value >> 15) & 0x7FFF));
    writer.u(1, 1);
    writer.u(15, static_cast<unsigned>(value & 0x7FFF));
    writer.u(1, 1);
}

int writerPosition(const JXWriter& writer) {
    return (writer.bitPosition + 7) / 8;
}

} // namespace

void DVD::readPackHeader(JXParser& parser, double& scr, unsigned& muxRate) {
    parser.u(2); // '01': MPEG-2
    uint32_t base = readTimeStamp(parser);
    uint32_t extension = parser.u(9);
    parser.u(1);
    muxRate = parser.u(22);
    parser.u(2);
    parser.u(5);
    uint32_t stuffing = parser.u(3);
    for (uint32_t i = 0; i < stuffing; ++i)
        parser.u(8);
    scr = (base + extension / static_cast<double>(kSCRExtensionPerTick)) / kTicksPerSecond;
}

bool DVD::readPESHeader(JXParser& parser, uint64_t* pts) {
    parser.u(8); // '10', scrambling, priority, alignment, copyright, original
    uint32_t ptsDtsFlags = parser.u(2);
    parser.u(6); // ESCR, ES rate, DSM trick mode, copy info, CRC, extension
    uint32_t headerLength = parser.u(8);
    int32_t payloadStart = parser.bytePosition + static_cast<int32_t>(headerLength);
    bool hasPTS = (ptsDtsFlags & 2) != 0;
    if (hasPTS) {
        parser.u(4); // '0010' or '0011'
        uint32_t value = readTimeStamp(parser);
        if (pts) *pts = value;
    }
    // The header length covers a DTS and any further fields: skip to the payload.
    parser.setBitPosition(payloadStart * 8);
    return hasPTS;
}

void DVD::writePackHeader(JXWriter& writer, double scr) {
    double ticks = scr * kTicksPerSecond;
    uint64_t base = static_cast<uint64_t>(ticks);
    unsigned extension = static_cast<unsigned>((ticks - static_cast<double>(base)) * kSCRExtensionPerTick);
    writer.u(2, 1);
    writeTimeStamp(writer, base);
    writer.u(9, extension);
    writer.u(1, 1);
    writer.u(22, kMuxRate);
    writer.u(2, 3);
    writer.u(5, 0x1F); // reserved
    writer.u(3, 0);    // no stuffing
}

void DVD::writePTS(JXWriter& writer, uint64_t value) {
    uint64_t low32 = value & 0xFFFFFFFFu;
    log(kPTSLogFormat, static_cast<long long>(value), static_cast<unsigned long long>(low32),
        static_cast<double>(low32) / kTicksPerSecond);
    writeTimeStamp(writer, value);
}

int DVD::writePESHeader(JXWriter& writer, uint32_t startCode, int requestedPayload,
                        std::optional<uint64_t> pts) {
    writer.u(32, startCode);
    // Presence travels apart from the value: a PTS of 0 is a real time stamp here.
    const bool hasPTS = pts.has_value();
    int room = kPESRoom - writerPosition(writer) - (hasPTS ? kPTSHeaderBytes : 0);
    int granted = std::max(0, std::min(requestedPayload, room));
    writer.u(16, static_cast<unsigned>(granted + (hasPTS ? kLengthAfterFieldPTS : kLengthAfterFieldNoPTS)));
    writer.u(2, 2);
    writer.u(2, 0); // not scrambled
    writer.u(1, 0); // priority
    writer.u(1, 0); // data alignment
    writer.u(1, 0); // copyright
    writer.u(1, 1); // original
    writer.u(1, hasPTS ? 1 : 0);
    writer.u(1, 0);              // DTS
    writer.u(5, 0);              // ESCR, ES rate, DSM trick mode, additional copy info, CRC
    writer.u(1, hasPTS ? 1 : 0); // PES extension
    writer.u(8, hasPTS ? kPTSHeaderBytes : 0);
    if (hasPTS) {
        writer.u(4, 2); // '0010': PTS only
        writePTS(writer, *pts);
        // Extension: no private data, pack header field or sequence counter; a P-STD buffer
        // field of scale 1 and size 58 (58 × 1024 bytes).
        writer.u(8, 0x1E);
        writer.u(16, 0x603A);
    }
    return granted;
}

bool DVD::writePaddingPacket(JXWriter& writer) {
    int remaining = kSectorSize - writerPosition(writer);
    if (remaining < kPacketHeaderBytes) return false;
    writer.u(32, kPaddingStream);
    writer.u(16, static_cast<unsigned>(remaining - kPacketHeaderBytes));
    for (int i = kPacketHeaderBytes; i < remaining; ++i)
        writer.u(8, kPaddingByte);
    return true;
}
