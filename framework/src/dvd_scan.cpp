// The VOB scan: one pass over an MPEG-2 program stream in 2048-byte packs that finds its video
// object units (each begins with a navigation pack) and what the IFO tables and the navigation
// pack rewrite need of them.
#include <algorithm>
#include <string>

#include "dataparser.h"
#include "dvd.h"
#include "filemanager.h"
#include "jx.h"
#include "start_code_finder.h"
#include "stream.h"

namespace {

constexpr uint32_t kPackStartCode = 0x000001BA;
constexpr int kSystemHeader = 0xBB;
constexpr int kPrivateStream1 = 0xBD;
constexpr int kPrivateStream2 = 0xBF; // the navigation pack's PCI and DSI
constexpr int kAudioStream0 = 0xC0;
constexpr int kVideoStream0 = 0xE0;
constexpr int kExtensionStartCode = 0xB5;
constexpr uint32_t kPictureCodingExtension = 8;

// A packet needs its start code and length inside the pack; the walk only starts below this.
constexpr int kLastWalkStart = 2043;
constexpr int kWalkEnd = 2044;
constexpr int kPacketHeaderBytes = 6;
constexpr int kPESFlagsBytes = 3;
constexpr int kPTSBytes = 5;

constexpr uint64_t kNTSCTwoFrames = 6006; // 90 kHz ticks of two frames at 29.97
constexpr uint64_t kPALTwoFrames = 7200;  // at 25

constexpr const char* kNotFoundSuffix = " - file not found";
constexpr const char* kBadPackStart = "Expected startcode 0x0000001BA, not found";

// Closes an opened stream however the scan ends.
class StreamCloser {
public:
    explicit StreamCloser(JXByteStream* stream_) : stream(stream_) {}
    ~StreamCloser() {
        try {
            stream->close();
        } catch (...) {
        }
    }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

private:
    JXByteStream* stream;
};

// Everything one scan keeps between packs.
class VOBScan {
public:
    VOBScan(DVD& engine_, VOBFile& vob_, double frameRate)
        : engine(engine_), vob(vob_), twoFrames(frameRate == 25.0 ? kPALTwoFrames : kNTSCTwoFrames),
          subPictureSectors(static_cast<int32_t>(vob_.subPictureSectors())) {}

    void pack(const uint8_t* bytes);
    void finish();

private:
    void walk(JXParser& parser);
    void videoPacket(const uint8_t* bytes, int payloadStart, int packetEnd);
    void openVOBU();
    void pictureCodingExtension();
    VOBU* current() { return bVOBUOpen ? &vob.vobus.back() : nullptr; }

    DVD& engine;
    VOBFile& vob;
    const uint64_t twoFrames;
    const int32_t subPictureSectors;

    int32_t packIndex = 0;    // n: the pack's sector in the VOB as written
    int32_t offsetInVOBU = 0; // packs from the current navigation pack
    bool bVOBUOpen = false;
    int pictures = 0;        // picture coding extensions seen in the current VOBU
    uint64_t firstPTS = 0;   // F: 0 while none
    uint64_t lastPTS = 0;    // L: the last video PTS of the VOB
    double lastSCR = 0;      // seconds
    bool bShiftDone = false; // the sub-picture packs were counted in
    // The video stream is searched as one byte sequence across its packets, so a start code
    // split between two packets is still found.
    StartCodeFinder finder;
    bool bExtensionPending = false; // an extension start code ended the last video packet
};

void VOBScan::pack(const uint8_t* bytes) {
    JXParser parser(bytes, DVD::kSectorSize, nullptr);
    if (parser.u(32) != kPackStartCode) throw JXException(kBadPackStart);
    unsigned muxRate = 0;
    engine.readPackHeader(parser, lastSCR, muxRate);
    ++offsetInVOBU;
    if (parser.bytePosition <= kLastWalkStart) walk(parser);

    // The copy inserts the sub-picture packs after the second pack, so every later pack lies
    // that many sectors further on, inside the first VOBU as well.
    if (!bShiftDone && packIndex >= 1) {
        bShiftDone = true;
        packIndex += subPictureSectors;
        if (bVOBUOpen) offsetInVOBU += subPictureSectors;
    }
    ++packIndex;
}

void VOBScan::walk(JXParser& parser) {
    while (parser.bytePosition < kWalkEnd) {
        const int packetStart = parser.bytePosition;
        if (packetStart + kPacketHeaderBytes > DVD::kSectorSize) return;
        uint32_t startCode = parser.u(32);
        int packetEnd = parser.bytePosition + 2 + static_cast<int>(parser.u(16));
        // A length that runs past the pack ends its walk: nothing outside the pack is read.
        if ((startCode >> 8) != 1 || packetEnd > DVD::kSectorSize) return;
        const int streamId = static_cast<int>(startCode & 0xFF);
        switch (streamId) {
        case kSystemHeader:
            break;
        case kPrivateStream1:
        case kAudioStream0:
            if (VOBU* vobu = current(); vobu && vobu->firstAudioOffset == 0)
                vobu->firstAudioOffset = offsetInVOBU;
            break;
        case kPrivateStream2:
            if (parser.bytePosition < packetEnd) parser.u(8); // sub-stream: 0 PCI, 1 DSI
            openVOBU();
            return;
        case kVideoStream0: {
            if (parser.bytePosition + kPESFlagsBytes > packetEnd) return;
            // The PES header length must leave the payload inside the packet.
            const uint8_t* flags = parser.bytes + parser.bytePosition;
            int headerEnd = parser.bytePosition + kPESFlagsBytes + flags[2];
            if (headerEnd > packetEnd || ((flags[1] & 0x80) && flags[2] < kPTSBytes)) return;
            uint64_t pts = 0;
            if (engine.readPESHeader(parser, &pts)) {
                lastPTS = pts;
                // A PTS of 0 counts as none: the next one of the VOBU takes its place.
                if (firstPTS == 0) firstPTS = pts;
            }
            videoPacket(parser.bytes, parser.bytePosition, packetEnd);
            break;
        }
        default:
            return; // program stream map, padding, other streams
        }
        parser.setBitPosition(packetEnd * 8);
    }
}

void VOBScan::videoPacket(const uint8_t* bytes, int payloadStart, int packetEnd) {
    JXParser payload(bytes + payloadStart, packetEnd - payloadStart, nullptr);
    if (bExtensionPending && payload.bitsLeft() >= 8) {
        bExtensionPending = false;
        if (payload.u(4) == kPictureCodingExtension) pictureCodingExtension();
        payload.setBitPosition(8);
    }
    int code = 0;
    while (finder.find_next(payload, code)) {
        if (code != kExtensionStartCode) continue;
        if (payload.bitsLeft() < 8) {
            bExtensionPending = true;
            return;
        }
        uint32_t identifier = payload.u(4);
        payload.setBitPosition(payload.bitPosition + 4); // on to the next byte boundary
        if (identifier == kPictureCodingExtension) pictureCodingExtension();
    }
}

void VOBScan::pictureCodingExtension() {
    VOBU* vobu = current();
    if (!vobu) return;
    vobu->hasVideo = true;
    switch (pictures) {
    case 1:
        vobu->firstRefEnd = offsetInVOBU;
        break;
    case 2:
        vobu->secondRefEnd = offsetInVOBU;
        break;
    case 3:
        vobu->thirdRefEnd = offsetInVOBU;
        break;
    default:
        break;
    }
    ++pictures;
}

void VOBScan::openVOBU() {
    if (VOBU* previous = current()) {
        previous->sectorCount = packIndex - previous->startSector;
        const bool first = vob.vobus.size() == 1;
        // The unit's presentation starts two frames before its first picture in decode order
        // (the B pictures shown before it); a unit without a PTS keeps 0.
        previous->firstPTS = first || firstPTS == 0 ? firstPTS : firstPTS - std::min(firstPTS, twoFrames);
        firstPTS = 0;
    }
    // Before the first navigation pack F keeps its value: that PTS counts for the first VOBU.
    VOBU vobu;
    vobu.startSector = packIndex;
    vobu.scr = lastSCR;
    vob.vobus.push_back(vobu);
    bVOBUOpen = true;
    offsetInVOBU = 0;
    pictures = 0;
}

void VOBScan::finish() {
    if (VOBU* last = current()) {
        last->sectorCount = packIndex - last->startSector;
        last->firstPTS = firstPTS;
        last->lastPTS = lastPTS;
    }
    for (size_t i = 0; i + 1 < vob.vobus.size(); ++i)
        vob.vobus[i].lastPTS = vob.vobus[i + 1].firstPTS;
    vob.duration = lastSCR;
}

} // namespace

void DVD::analyseVOB(VOBFile& vob, double frameRate) {
    JXFileManagerStd manager("/");
    std::unique_ptr<JXFileDescImpl> file = manager.getFile(vob.path.c_str());
    if (!file->exists() || file->isDirectory()) throw JXException((vob.path + kNotFoundSuffix).c_str());
    // Every write scans again; the units of an earlier scan are replaced, never doubled.
    vob.vobus.clear();
    vob.duration = 0;

    JXByteStream* stream = file->openRead();
    stream->open();
    StreamCloser closer(stream);
    VOBScan scan(*this, vob, frameRate);
    uint8_t pack[kSectorSize];
    // A tail shorter than a pack is not read.
    while (stream->readBytes(kSectorSize, pack) == kSectorSize)
        scan.pack(pack);
    scan.finish();
}
