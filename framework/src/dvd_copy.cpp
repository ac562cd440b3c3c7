// The VOB copy: every 2048-byte pack of an input program stream goes into VIDEO_TS as it is,
// except that each navigation pack gets its PCI and DSI rewritten from the scan, the system
// header of those packs gets the DVD-Video private-stream-1 buffer size, the VOB's highlight
// sub-pictures are inserted as packs after the second pack, and a title VOB is split into parts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dataparser.h"
#include "datawriter.h"
#include "dvd.h"
#include "dvd_nav.h"
#include "filemanager.h"
#include "jx.h"
#include "playback_time.h"
#include "stream.h"
#include "subpicture_encoder.h"

namespace {

constexpr const char* kCopyLog = "Copy VOB - %s";
constexpr const char* kVOBExtension = "VOB";
constexpr const char* kNotAPack = "%s: pack %lld does not begin with a pack start code";
constexpr const char* kPacketPastPack = "%s: the %s of the navigation pack at sector %u runs past the pack";
constexpr const char* kTooManyButtons = "%s: %zu menu buttons, a navigation pack has room for %d";
constexpr const char* kNavPacksMissed =
    "%s: %zu navigation packs not found where the scan put them (from sector %d); copied unchanged";
constexpr const char* kNavPackMissing =
    "%s: no navigation pack at sector %u where the scan put VOBU %zu; the pack is copied unchanged";
constexpr const char* kSpreadInserted =
    "%s: %u sub-picture packs spread over %.6f s to keep the clock ahead of the next pack";

constexpr int kPackSize = DVD::kSectorSize;
constexpr uint32_t kPackStartCode = 0x000001BA;
constexpr uint8_t kSystemHeaderId = 0xBB;
constexpr uint8_t kPrivateStream1Id = 0xBD;
constexpr uint8_t kPrivateStream2Id = 0xBF;
constexpr uint32_t kPrivateStream1 = 0x000001BD;
constexpr uint8_t kPCISubstream = 0;
constexpr uint8_t kDSISubstream = 1;
constexpr uint8_t kFirstSubPictureStream = 0x20;
// Packets are walked while at least a start code and a length fit.
constexpr int kPacketHeader = 6;
constexpr int kWalkLimit = 2044;
constexpr int kSystemHeaderFixed = 6;
constexpr int kStreamEntry = 3;
// P-STD buffer bound of private stream 1 in a DVD-Video system header: scale 1, 58 × 1024 bytes.
constexpr uint8_t kPrivate1Buffer[2] = {0xE0, 0x3A};
constexpr uint8_t kStuffingByte = 0xFF;
// PES header bytes from the packet start: start code and length, then the two flag bytes, then
// the header data length.
constexpr int kPESLengthOffset = 4;
constexpr int kPESHeaderLengthOffset = 8;

// Each inserted pack's clock runs this much after the one before it.
constexpr double kInsertedPackStep = 0.0002;
constexpr double kTicksPerSecond = 90000.0;

// Highlight information of a menu: two button groups (wide, letterbox), 18 buttons each.
constexpr uint64_t kButtonModeTwoGroups = 0x2120;
constexpr uint32_t kNoEndTime = 0xFFFFFFFF;
// Selection colours 10, 7, 4, 1 in bits 63-48 and action colours 11, 8, 5, 2 in bits 31-16;
// beside each group of four the contrasts of the same palette entries.
constexpr uint64_t kColourWord = 0xA7410000B8520000ull;
constexpr int kContrastSlots[8][2] = {{44, 10}, {40, 7}, {36, 4}, {32, 1}, {12, 11}, {8, 8}, {4, 5}, {0, 2}};

// Seek pointers of the DSI: bit 31 says the target exists (and for the plain VOBU pointers
// that it holds video); these are the values for "no such VOBU".
constexpr uint32_t kRelative = 0x80000000;
constexpr uint32_t kNoVOBU = 0x3FFFFFFF;
constexpr uint32_t kNoVideoVOBU = 0xBFFFFFFF;
// Seconds of the 19 search entries in rising order; threshold m goes into entry 18 - m.
constexpr double kSeekThresholds[DSIField::kSearchEntries] = {
    0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 6.5, 7.0, 7.5, 10, 30, 60, 120};

uint32_t low32(uint64_t value) {
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

uint64_t contrastNibble(double alpha) {
    const int value = static_cast<int>(alpha * 15);
    return static_cast<uint64_t>(std::clamp(value, 0, 15));
}

// One copy of one VOB: the state that lives from the first pack to the last.
class VOBCopy {
public:
    VOBCopy(DVD& dvd_, VOBFile& vob_, int vts_, int part_, JXFileManager& manager_,
            const JXFileDescImpl& dir_)
        : dvd(dvd_), vob(vob_), vts(vts_), part(part_), manager(manager_), dir(dir_) {
        createPCI(pciDesc);
        createDSI(dsiDesc);
        pciTree = DVDField(pciDesc, true);
        dsiTree = DVDField(dsiDesc, true);
        pciSize = dvd.setOffsets(pciTree, 0);
        dsiSize = dvd.setOffsets(dsiTree, 0);
        ntscButtons = dvd.menusAreNTSC();
        fps = vob.format == kMovieFormatNTSC ? 30 : 25;
        firstPTS = vob.vobus.empty() ? 0 : low32(vob.vobus.front().firstPTS);
    }

    void run(JXByteStream& input);
    // Closes the open part and removes every part this copy wrote: it is not a usable VOB.
    void abandon();

private:
    void openPart(int number);
    void closePart();
    void flushPending();
    void writePack(const uint8_t* pack);
    void copyPack(uint8_t* pack, long long index);
    // True when the pack held a PCI and a DSI to rewrite.
    bool rewriteNavPack(uint8_t* pack, int position, const VOBU& vobu, size_t j);
    void rewriteSystemHeader(uint8_t* pack, int from, int end);
    void writePacket(uint8_t* pack, int start, int end, DVDField& tree, int size, const char* what,
                     const std::function<void(DVDField&)>& fill);
    void fillPCI(DVDField& pci, const VOBU& vobu);
    void fillDSI(DVDField& dsi, const VOBU& vobu, size_t j);
    void insertSubPictures(std::optional<double> nextSCR);
    uint64_t colourWord() const;
    // The error for a PCI or DSI packet (what) that cannot hold its structure.
    [[noreturn]] void packetPastPack(const char* what) const;

    DVD& dvd;
    VOBFile& vob;
    int vts;
    int part;
    JXFileManager& manager;
    const JXFileDescImpl& dir;

    DVDFieldDesc pciDesc, dsiDesc;
    // Laid out once; their values are reset and refilled for every navigation pack.
    DVDField pciTree, dsiTree;
    int pciSize = 0, dsiSize = 0;
    bool ntscButtons = true;
    unsigned fps = 30;
    uint32_t firstPTS = 0; // of the VOB's first VOBU, low 32 bits

    std::vector<std::unique_ptr<JXFileDescImpl>> parts; // every part file written, the open one last
    JXByteStreamOut* output = nullptr;                  // the open part's stream, owned by its file
    // Packs not yet handed to the open part: written in runs, since every write of the output
    // stream is flushed to the file and one system call per pack would dominate the copy.
    std::vector<uint8_t> pending;
    static constexpr size_t kPendingPacks = 256;
    uint32_t sector = 0;    // packs written so far, across all parts
    size_t awaited = 0;     // the next VOBU whose navigation pack is due
    uint64_t partBytes = 0; // input bytes in the open part
    int splits = 0;
    double lastSCR = 0;
};

void VOBCopy::packetPastPack(const char* what) const {
    char text[JXException::kMessageSize];
    std::snprintf(text, sizeof text, kPacketPastPack, vob.path.c_str(), what, sector);
    throw JXException(text);
}

void VOBCopy::openPart(int number) {
    const std::string name = vtsName(vts, number, kVOBExtension);
    parts.push_back(manager.getFile(name.c_str(), dir));
    JXByteStreamOut* stream = parts.back()->openWrite();
    stream->open();
    output = stream;
}

void VOBCopy::flushPending() {
    if (pending.empty() || !output) return;
    output->writeBytes(static_cast<int>(pending.size()), pending.data());
    pending.clear();
}

void VOBCopy::closePart() {
    if (output) flushPending();
    JXByteStreamOut* closing = output;
    output = nullptr;
    if (closing) closing->close();
}

void VOBCopy::abandon() {
    pending.clear();
    try {
        closePart();
    } catch (const JXException&) {
        // The part goes anyway.
    }
    for (auto& file : parts)
        file->removeIfExists();
}

void VOBCopy::writePack(const uint8_t* pack) {
    if (pending.capacity() == 0) pending.reserve(kPendingPacks * kPackSize);
    pending.insert(pending.end(), pack, pack + kPackSize);
    ++sector;
    if (pending.size() >= kPendingPacks * kPackSize) flushPending();
}

void VOBCopy::run(JXByteStream& input) {
    openPart(part);
    uint8_t pack[kPackSize];
    long long index = 0;
    bool more = input.readBytes(kPackSize, pack) == kPackSize;
    while (more) {
        copyPack(pack, index++);
        more = input.readBytes(kPackSize, pack) == kPackSize;
        // After the second pack: the sub-pictures, timed before the pack that follows them.
        if (sector == 2) {
            std::optional<double> nextSCR;
            if (more) {
                JXParser parser(pack, kPackSize, nullptr);
                if (parser.u(32) == kPackStartCode) {
                    double scr = 0;
                    unsigned muxRate = 0;
                    dvd.readPackHeader(parser, scr, muxRate);
                    nextSCR = scr;
                }
            }
            insertSubPictures(nextSCR);
        }
    }
    if (awaited < vob.vobus.size())
        dvd.log(kNavPacksMissed, vob.path.c_str(), vob.vobus.size() - awaited,
                vob.vobus[awaited].startSector);
    closePart();
}

void VOBCopy::copyPack(uint8_t* pack, long long index) {
    JXParser parser(pack, kPackSize, nullptr);
    if (parser.u(32) != kPackStartCode) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kNotAPack, vob.path.c_str(), index);
        throw JXException(text);
    }
    // A menu VOB (part 0) stays one file; a title VOB goes on in the next part number before a
    // part would pass the limit.
    if (part > 0) {
        partBytes += kPackSize;
        if (partBytes > dvd.splitLimit) {
            closePart();
            openPart(part + splits + 1);
            partBytes = kPackSize;
            ++splits;
        }
    }
    unsigned muxRate = 0;
    dvd.readPackHeader(parser, lastSCR, muxRate);
    if (awaited < vob.vobus.size() && sector == static_cast<uint32_t>(vob.vobus[awaited].startSector)) {
        const bool rewritten = parser.bytePosition < kWalkLimit &&
                               rewriteNavPack(pack, parser.bytePosition, vob.vobus[awaited], awaited);
        if (!rewritten) dvd.log(kNavPackMissing, vob.path.c_str(), sector, awaited);
        ++awaited;
    }
    writePack(pack);
}

bool VOBCopy::rewriteNavPack(uint8_t* pack, int position, const VOBU& vobu, size_t j) {
    bool pci = false, dsi = false;
    while (position < kWalkLimit && position + kPacketHeader <= kPackSize) {
        if (pack[position] != 0 || pack[position + 1] != 0 || pack[position + 2] != 1) break;
        const uint8_t id = pack[position + 3];
        const int body = position + kPacketHeader;
        const int end = body + (pack[position + 4] << 8 | pack[position + 5]);
        if (id == kSystemHeaderId) {
            rewriteSystemHeader(pack, body + kSystemHeaderFixed, std::min(end, kPackSize));
        } else if (id == kPrivateStream2Id && body < kPackSize) {
            const uint8_t substream = pack[body];
            if (substream == kPCISubstream) {
                writePacket(pack, body + 1, end, pciTree, pciSize, "PCI",
                            [&](DVDField& tree) { fillPCI(tree, vobu); });
                pci = true;
            } else if (substream == kDSISubstream) {
                writePacket(pack, body + 1, end, dsiTree, dsiSize, "DSI",
                            [&](DVDField& tree) { fillDSI(tree, vobu, j); });
                dsi = true;
            }
        }
        position = end;
    }
    return pci && dsi;
}

void VOBCopy::rewriteSystemHeader(uint8_t* pack, int from, int end) {
    for (int entry = from; end - entry > 2; entry += kStreamEntry) {
        if (pack[entry] != kPrivateStream1Id) continue;
        pack[entry + 1] = kPrivate1Buffer[0];
        pack[entry + 2] = kPrivate1Buffer[1];
    }
}

void VOBCopy::writePacket(uint8_t* pack, int start, int end, DVDField& tree, int size, const char* what,
                          const std::function<void(DVDField&)>& fill) {
    // The tree covers size bytes from start; they must lie inside the packet and the pack.
    if (end > kPackSize || start + size > end) packetPastPack(what);
    tree.resetValues();
    fill(tree);
    dvd.setOffsets(tree, 0); // button entries come in as whole new values without positions
    JXWriter writer(pack + start);
    dvd.writeField(writer, tree);
}

uint64_t VOBCopy::colourWord() const {
    uint64_t word = kColourWord;
    if (vob.subPictures.empty()) return word;
    const SubPicture& first = vob.subPictures.front();
    for (const auto& [bit, entry] : kContrastSlots)
        word |= contrastNibble(first.alphas[entry]) << bit;
    return word;
}

void VOBCopy::fillPCI(DVDField& pci, const VOBU& vobu) {
    using namespace PCIField;
    pci.setNamedInt(kSectorNum, sector);
    pci.setNamedInt(kVobuStartTime, vobu.firstPTS);
    pci.setNamedInt(kVobuEndTime, vobu.lastPTS);
    const double elapsed = (static_cast<double>(vobu.firstPTS) - firstPTS) / kTicksPerSecond;
    pci.setNamedInt(kPlaybackTime, PlaybackTime(elapsed, fps).bcd);
    if (vob.buttons.empty()) return;

    const uint64_t colours = colourWord();
    for (const char* name : {kColour1, kColour2, kColour3})
        pci.setNamedInt(name, colours);
    pci.setNamedInt(kHighlightStatus, 1);
    pci.setNamedInt(kHighlightStart, firstPTS);
    pci.setNamedInt(kHighlightEnd, kNoEndTime);
    pci.setNamedInt(kButtonSelectEnd, kNoEndTime);
    pci.setNamedInt(kButtonMode, kButtonModeTwoGroups);
    pci.setNamedInt(kButtonStart, 0);
    pci.setNamedInt(kButtonCount, vob.buttons.size());
    pci.setNamedInt(kNumericButtonCount, vob.buttons.size());
    // Group 1 (entries 0-17) for the wide display, group 2 (18-35) for letterbox.
    for (size_t k = 0; k < vob.buttons.size(); ++k) {
        const int entry = static_cast<int>(k);
        *pci.getNamedArrayValue(kButtons, entry) = vob.buttons[k].toField(ntscButtons, 0);
        *pci.getNamedArrayValue(kButtons, entry + DVD::kMaxButtons) = vob.buttons[k].toField(ntscButtons, 1);
    }
}

void VOBCopy::fillDSI(DVDField& dsi, const VOBU& vobu, size_t j) {
    using namespace DSIField;
    const std::vector<VOBU>& vobus = vob.vobus;
    const auto distance = [&](size_t from, size_t to) {
        return static_cast<uint32_t>(vobus[to].startSector - vobus[from].startSector) | kRelative;
    };
    dsi.setNamedInt(kTimestamp, static_cast<uint64_t>(lastSCR * kTicksPerSecond));
    dsi.setNamedInt(kSectorNum, sector);
    dsi.setNamedInt(kVobuEnd, static_cast<uint32_t>(vobu.sectorCount - 1));
    dsi.setNamedInt(kFirstRefEnd, static_cast<uint32_t>(vobu.firstRefEnd));
    dsi.setNamedInt(kSecondRefEnd, static_cast<uint32_t>(vobu.secondRefEnd));
    dsi.setNamedInt(kThirdRefEnd, static_cast<uint32_t>(vobu.thirdRefEnd));
    dsi.setNamedInt(kVobId, 1);
    dsi.setNamedInt(kCellId, 1);
    dsi.setNamedInt(kPlaybackTime, PlaybackTime(vobu.scr, fps).bcd);
    dsi.setNamedInt(kVobFirstPtm, firstPTS);
    dsi.setNamedInt(kVobLastPtm, vobus.empty() ? 0 : low32(vobus.back().lastPTS));

    uint32_t nextVideo = kNoVideoVOBU, previousVideo = kNoVideoVOBU;
    for (size_t k = j + 1; k < vobus.size(); ++k)
        if (vobus[k].hasVideo) {
            nextVideo = distance(j, k);
            break;
        }
    for (size_t k = j; k-- > 0;)
        if (vobus[k].hasVideo) {
            previousVideo = distance(k, j);
            break;
        }
    dsi.setNamedInt(kNextVideo, nextVideo);
    dsi.setNamedInt(kPreviousVideo, previousVideo);
    dsi.setNamedInt(kNextVobu, j + 1 < vobus.size() ? distance(j, j + 1) : kNoVOBU);
    dsi.setNamedInt(kPreviousVobu, j >= 1 ? distance(j - 1, j) : kNoVOBU);

    constexpr int last = kSearchEntries - 1;
    for (int entry = 0; entry < kSearchEntries; ++entry) {
        dsi.getNamedArrayValue(kForward, entry)->value = kNoVOBU;
        dsi.getNamedArrayValue(kBackward, entry)->value = kNoVOBU;
    }
    // Forward by the clock of the navigation packs; each threshold's search starts after the
    // VOBU the one before it found.
    size_t cursor = j;
    for (int m = 0; m < kSearchEntries; ++m) {
        ++cursor;
        while (cursor < vobus.size() && !(vobus[cursor].scr - vobus[j].scr > kSeekThresholds[m]))
            ++cursor;
        if (cursor >= vobus.size()) break;
        dsi.getNamedArrayValue(kForward, last - m)->value = distance(j, cursor);
    }
    // Backward by presentation time.
    long long back = static_cast<long long>(j);
    for (int m = 0; m < kSearchEntries; ++m) {
        --back;
        const double limit = kSeekThresholds[m] * kTicksPerSecond;
        while (back >= 0 &&
               !(static_cast<double>(vobu.firstPTS) - static_cast<double>(vobus[back].firstPTS) > limit))
            --back;
        if (back < 0) break;
        dsi.getNamedArrayValue(kBackward, last - m)->value = distance(static_cast<size_t>(back), j);
    }
    dsi.getNamedArrayValue(kAudioSync, 0)->value = vobu.firstAudioOffset;
}

void VOBCopy::insertSubPictures(std::optional<double> nextSCR) {
    uint32_t count = 0;
    for (const SubPicture& picture : vob.subPictures)
        if (picture.length > 0) count += SubPictureEncoder::packCount(picture.length);
    if (count == 0) return;
    // The inserted packs' clock must stay behind the pack that follows them; when the usual step
    // would reach it, they share the gap evenly.
    double step = kInsertedPackStep;
    if (nextSCR && *nextSCR > lastSCR && lastSCR + count * step >= *nextSCR) {
        step = (*nextSCR - lastSCR) / (count + 1);
        dvd.log(kSpreadInserted, vob.path.c_str(), count, *nextSCR - lastSCR);
    }

    double scr = lastSCR;
    uint8_t pack[kPackSize];
    for (size_t k = 0; k < vob.subPictures.size(); ++k) {
        const SubPicture& picture = vob.subPictures[k];
        uint32_t done = 0;
        for (bool first = true; done < picture.length; first = false) {
            std::fill(std::begin(pack), std::end(pack), 0);
            JXWriter writer(pack);
            writer.u(32, kPackStartCode);
            scr += step;
            dvd.writePackHeader(writer, scr);
            const int packetStart = writer.getByteLength();
            const uint32_t remaining = picture.length - done;
            // The first pack of each unit carries the VOB's first PTS, 0 included, so every unit
            // takes the pack count its encoder reckoned with.
            const std::optional<uint64_t> pts = first ? std::optional<uint64_t>(firstPTS) : std::nullopt;
            const int granted =
                dvd.writePESHeader(writer, kPrivateStream1, static_cast<int>(remaining) + 1, pts);
            const uint32_t take = std::min<uint32_t>(remaining, static_cast<uint32_t>(granted - 1));
            // A last piece that leaves fewer bytes than a padding packet needs fills them with
            // stuffing bytes in the PES header instead.
            const int left = kPackSize - (writer.getByteLength() + 1 + static_cast<int>(take));
            if (left > 0 && left < kPacketHeader) {
                writer.u_abs((packetStart + kPESLengthOffset) * 8, 16,
                             static_cast<unsigned>(pack[packetStart + kPESLengthOffset] << 8 |
                                                   pack[packetStart + kPESLengthOffset + 1]) +
                                 left);
                writer.u_abs((packetStart + kPESHeaderLengthOffset) * 8, 8,
                             pack[packetStart + kPESHeaderLengthOffset] + static_cast<unsigned>(left));
                for (int i = 0; i < left; ++i)
                    writer.u(8, kStuffingByte);
            }
            writer.u(8, kFirstSubPictureStream + static_cast<unsigned>(k));
            writer.writeBytes(static_cast<int>(take), picture.unit + done);
            done += take;
            dvd.writePaddingPacket(writer);
            writePack(pack);
        }
    }
}

} // namespace

void DVD::copyVOB(VOBFile& vob, std::unique_ptr<JXFileDescImpl>& source, int vts, int part,
                  JXFileManager& manager, const JXFileDescImpl& dir) {
    log(kCopyLog, vob.dump().c_str());
    if (vob.buttons.size() > static_cast<size_t>(kMaxButtons)) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kTooManyButtons, vob.path.c_str(), vob.buttons.size(), kMaxButtons);
        throw JXException(text);
    }
    VOBCopy copy(*this, vob, vts, part, manager, dir);
    JXByteStream* input = source->openRead();
    input->open();
    try {
        copy.run(*input);
    } catch (...) {
        copy.abandon();
        input->close();
        throw;
    }
    input->close();
}
