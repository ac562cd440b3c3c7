// Reading an existing VIDEO_TS folder into the engine, and the diagnostics: the structure listing
// that follows every write, and a pack-by-pack account of a VOB.
#include <cstdio>
#include <vector>

#include "dataparser.h"
#include "dvd.h"
#include "dvd_nav.h"
#include "filemanager.h"
#include "jx.h"
#include "playback_time.h"
#include "start_code_finder.h"
#include "stream.h"

namespace {

constexpr const char* kVideoTS = "VIDEO_TS";
constexpr const char* kVideoTSIFO = "VIDEO_TS.IFO";
constexpr const char* kVideoTSVOB = "VIDEO_TS.VOB";
constexpr const char* kNoVideoTS = "VIDEO_TS directory not found";
constexpr const char* kNoVideoTSIFO = "VIDEO_TS.IFO file not found";
constexpr const char* kNotFoundSuffix = " file not found";
constexpr const char* kFileNotFound = "file not found";
constexpr const char* kBadPackStart = "Expected startcode 0x0000001BA, not found";
constexpr const char* kVTSIFOFormat = "VTS_%02i_0.IFO";

constexpr const char* kStructureHeading = "----- STRUCTURE ------";
constexpr const char* kFileLine = "%06d:  %s (%i)";
constexpr const char* kVMGIFOLine = "%06d:  VIDEO_TS.IFO (%i)";
constexpr const char* kVMGVOBLine = "%06d:  VIDEO_TS.VOB (%i)";
constexpr const char* kVMGBUPLine = "%06d:  VIDEO_TS.BUP (%i)";
constexpr const char* kVMGIHeading = "----- VGMI ------";
constexpr const char* kVTSIHeading = "----- VSTI (%i) ------";

constexpr const char* kReadingSector = "Reading Sector %i (muxrate=%d, timestamp=%0.05lf)";
constexpr const char* kNewPackSystem = "0x%06X ---- New Pack (muxrate=%u, rate_bound=%u, 0x%06X) ----";
constexpr const char* kNewPack = "0x%06X ---- New Pack (%u) ----";
constexpr const char* kSystemHeaderLine = "  Pack System Header - %u";
constexpr const char* kStreamBuffer = "   StreamID(0x%X) Buffer Size = %u";
constexpr const char* kSubPicture = " *********************** SUBPICTURE 0x%X (%llu) ***********************";
constexpr const char* kSubPictureUnit = "   0x%X::Length = %X, offset = %X";
constexpr const char* kSubPictureControl = "  Delay=%u, Offset=%X";
constexpr const char* kSubPicturePacket = "   SUBPICTURE PACKET";
constexpr const char* kPrivateStream = " *********************** PRIVATE STREAM 0x%X ***********************";
constexpr const char* kAudioStream = "::::::::::::::: AUDIO STREAM ::::::::::::::::";
constexpr const char* kVideoFrame = "Video Frame %d";
constexpr const char* kPictureCodingExtension = "Picture_Coding_Extension = %X";
constexpr const char* kVideoExtension = "Video Packet Extension Type = %X";
constexpr const char* kVideoPacket = "Video Packet %X";
constexpr const char* kPadding = "  PES Padding - 0x%X (%u)";
constexpr const char* kPESPacket = "  PES Packet - 0x%X (%u)";
constexpr const char* kNavigationSummary = "timestamp = %0.2lf, start = %0.2lf, playback = %0.2lf";

constexpr int kMaxPacks = 1001;
constexpr uint32_t kPackStartCode = 0x000001BA;
constexpr int kWalkEnd = 2044;
constexpr int kPacketHeaderBytes = 6;
constexpr int kSystemHeaderFixedBytes = 6;
constexpr int kStreamEntryBytes = 3;
constexpr double kTicksPerSecond = 90000.0;

std::string formatted(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The whole file, read in one go; IFO files are small.
std::vector<uint8_t> readWhole(JXFileDescImpl& file) {
    JXByteStream* stream = file.openRead();
    stream->open();
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(stream->getStreamLength()));
        int read = bytes.empty() ? 0 : stream->readBytes(static_cast<int>(bytes.size()), bytes.data());
        bytes.resize(static_cast<size_t>(read));
    } catch (...) {
        stream->close();
        throw;
    }
    stream->close();
    return bytes;
}

// One VOB's packs as the diagnostic reading walks them.
class VOBReading {
public:
    explicit VOBReading(DVD& engine_) : engine(engine_) {
        createPCI(pciDesc);
        createDSI(dsiDesc);
    }

    void pack(const uint8_t* bytes, int sector);

private:
    void walk(JXParser& parser, int sector, unsigned muxRate);
    void systemHeader(JXParser& parser, int packetEnd, int sector, unsigned muxRate, bool first);
    void navigationPacket(JXParser& parser, int packetEnd);
    void privateStream1(JXParser& parser, int packetEnd);
    void videoPacket(JXParser& parser, int packetEnd);

    DVD& engine;
    DVDFieldDesc pciDesc;
    DVDFieldDesc dsiDesc;
    int frames = 0;
    bool bNavigation = false;
    double vobuStart = 0;
    double playback = 0;
};

void VOBReading::pack(const uint8_t* bytes, int sector) {
    JXParser parser(bytes, DVD::kSectorSize, nullptr);
    if (parser.u(32) != kPackStartCode) throw JXException(kBadPackStart);
    double scr = 0;
    unsigned muxRate = 0;
    engine.readPackHeader(parser, scr, muxRate);
    engine.log(kReadingSector, sector, static_cast<int>(muxRate), scr);
    bNavigation = false;
    walk(parser, sector, muxRate);
    if (bNavigation) engine.log(kNavigationSummary, scr, vobuStart, playback);
}

void VOBReading::walk(JXParser& parser, int sector, unsigned muxRate) {
    bool first = true;
    bool packLogged = false;
    while (parser.bytePosition < kWalkEnd && parser.bytePosition + kPacketHeaderBytes <= DVD::kSectorSize) {
        uint32_t startCode = parser.u(32);
        unsigned length = parser.u(16);
        const int packetEnd = parser.bytePosition + static_cast<int>(length);
        if ((startCode >> 8) != 1 || packetEnd > DVD::kSectorSize) return;
        const int streamId = static_cast<int>(startCode & 0xFF);
        if (streamId == 0xBB) {
            systemHeader(parser, packetEnd, sector, muxRate, first);
        } else {
            if (!packLogged) engine.log(kNewPack, static_cast<unsigned>(sector * DVD::kSectorSize), length);
            packLogged = true;
            switch (streamId) {
            case 0xBF:
                navigationPacket(parser, packetEnd);
                break;
            case 0xBD:
                privateStream1(parser, packetEnd);
                break;
            case 0xC0:
                engine.log("%s", kAudioStream);
                break;
            case 0xE0:
                videoPacket(parser, packetEnd);
                break;
            case 0xBE:
                engine.log(kPadding, startCode, length);
                break;
            default:
                engine.log(kPESPacket, startCode, length);
                break;
            }
        }
        first = false;
        parser.setBitPosition(packetEnd * 8);
    }
}

void VOBReading::systemHeader(JXParser& parser, int packetEnd, int sector, unsigned muxRate, bool first) {
    if (parser.bytePosition + kSystemHeaderFixedBytes > packetEnd) return;
    parser.u(1);
    unsigned rateBound = parser.u(22);
    parser.u(1);
    unsigned flags = parser.u(24); // audio bound, fixed, CSPS, locks, video bound, reserved
    if (first)
        engine.log(kNewPackSystem, static_cast<unsigned>(sector * DVD::kSectorSize), muxRate, rateBound,
                   flags);
    engine.log(kSystemHeaderLine,
               static_cast<unsigned>(packetEnd - parser.bytePosition + kSystemHeaderFixedBytes));
    while (parser.bytePosition + kStreamEntryBytes <= packetEnd) {
        unsigned stream = parser.u(8);
        parser.u(2);
        unsigned scale = parser.u(1);
        unsigned bound = parser.u(13);
        engine.log(kStreamBuffer, stream, bound * (scale ? 1024u : 128u));
    }
}

void VOBReading::navigationPacket(JXParser& parser, int packetEnd) {
    if (parser.bytePosition >= packetEnd) return;
    unsigned subStream = parser.u(8);
    if (subStream > 1) return;
    JXParser packet(parser.bytes + parser.bytePosition, packetEnd - parser.bytePosition, nullptr);
    MarkerPositions markers;
    DVDField tree = engine.readField(packet, subStream == 0 ? pciDesc : dsiDesc, nullptr, markers);
    engine.log("%s", tree.dump().c_str());
    if (subStream == 0) {
        bNavigation = true;
        vobuStart = static_cast<double>(tree.getNamedInt(PCIField::kVobuStartTime)) / kTicksPerSecond;
        playback =
            PlaybackTime(static_cast<uint32_t>(tree.getNamedInt(PCIField::kPlaybackTime))).durationSeconds();
    }
}

void VOBReading::privateStream1(JXParser& parser, int packetEnd) {
    if (parser.bytePosition + 3 > packetEnd) return;
    uint64_t pts = 0;
    const bool hasPTS = engine.readPESHeader(parser, &pts);
    if (parser.bytePosition >= packetEnd) return;
    unsigned subStream = parser.u(8);
    if (subStream < 0x20 || subStream > 0x3E) {
        engine.log(kPrivateStream, subStream);
        return;
    }
    if (!hasPTS) {
        engine.log("%s", kSubPicturePacket);
        return;
    }
    engine.log(kSubPicture, subStream, static_cast<unsigned long long>(pts));
    // The unit's first packet: its length and control sequence offset, then that sequence's
    // delay and next offset when the sequence lies in this packet.
    const int unitStart = parser.bytePosition;
    if (unitStart + 4 > packetEnd) return;
    unsigned unitLength = parser.u(16);
    unsigned controlOffset = parser.u(16);
    engine.log(kSubPictureUnit, subStream, unitLength, controlOffset);
    const int control = unitStart + static_cast<int>(controlOffset);
    if (control + 4 > packetEnd) return;
    parser.setBitPosition(control * 8);
    unsigned delay = parser.u(16);
    unsigned next = parser.u(16);
    engine.log(kSubPictureControl, delay, next);
}

void VOBReading::videoPacket(JXParser& parser, int packetEnd) {
    if (parser.bytePosition + 3 > packetEnd ||
        parser.bytePosition + 3 + parser.bytes[parser.bytePosition + 2] > packetEnd)
        return;
    engine.readPESHeader(parser, nullptr);
    JXParser payload(parser.bytes + parser.bytePosition, packetEnd - parser.bytePosition, nullptr);
    StartCodeFinder finder;
    int code = 0;
    while (finder.find_next(payload, code)) {
        if (code == 0x00) {
            engine.log(kVideoFrame, frames++);
        } else if (code == 0xB5) {
            if (payload.bitsLeft() < 4) return;
            unsigned type = payload.u(4);
            if (type == 8 && payload.bitsLeft() >= 20)
                engine.log(kPictureCodingExtension, payload.u(20));
            else
                engine.log(kVideoExtension, type);
            payload.setBitPosition((payload.bitPosition + 7) / 8 * 8);
        } else if (code > 0xAF) {
            engine.log(kVideoPacket, static_cast<unsigned>(code));
        }
    }
}

} // namespace

DVDField DVD::readVTS(int vts, const JXFileDescImpl& dir, JXFileManager& manager) {
    const std::string name = formatted(kVTSIFOFormat, vts);
    std::unique_ptr<JXFileDescImpl> file = manager.getFile(name.c_str(), dir);
    if (!file->exists()) throw JXException((name + kNotFoundSuffix).c_str());
    return readIFO(*file, vtsDesc);
}

DVDField DVD::readIFO(JXFileDescImpl& file, DVDFieldDesc& desc) {
    std::vector<uint8_t> bytes = readWhole(file);
    JXParser parser(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    MarkerPositions markers;
    try {
        return readField(parser, desc, nullptr, markers);
    } catch (const JXException& error) {
        // The reader checks every pointer and count against the bytes; say which file failed.
        throw JXException((std::string(file.getPath()) + ": " + error.what()).c_str());
    }
}

void DVD::readDVD(JXFileManager& manager) {
    std::unique_ptr<JXFileDescImpl> dir = manager.getFile(kVideoTS);
    if (!dir->exists() || !dir->isDirectory()) throw JXException(kNoVideoTS);
    std::unique_ptr<JXFileDescImpl> ifo = manager.getFile(kVideoTSIFO, *dir);
    if (!ifo->exists()) throw JXException(kNoVideoTSIFO);
    DVDField managerValues = readIFO(*ifo, vmgDesc);
    if (std::unique_ptr<JXFileDescImpl> menu = manager.getFile(kVideoTSVOB, *dir); menu->exists())
        vmgMenu.setFile(std::move(menu));
    vmg = std::move(managerValues);

    const int64_t titles = vmg.getNamedInt("vmg_ptt_srpt.num_titles");
    for (int64_t i = 0; i < titles; ++i) {
        VideoTitleSet& vts = appendTitleSet();
        const DVDField* entry = vmg.getNamedArrayValue("vmg_ptt_srpt.titles", static_cast<int>(i));
        const int number = entry ? static_cast<int>(entry->getNamedInt("video_title_set")) : 0;
        vts.ifo = readVTS(number, *dir, manager);
        if (std::unique_ptr<JXFileDescImpl> menu = manager.getFile(vtsName(number, 0, "VOB").c_str(), *dir);
            menu->exists()) {
            vts.firstTitle = 1;
            vts.vobs.emplace_back(std::move(menu));
        }
        for (int part = 1;; ++part) {
            std::unique_ptr<JXFileDescImpl> title =
                manager.getFile(vtsName(number, part, "VOB").c_str(), *dir);
            if (!title->exists()) break;
            vts.vobs.emplace_back(std::move(title));
        }
    }
    dump();
}

void DVD::dump() {
    log("%s", kStructureHeading);
    int sector = 0;
    auto line = [&](const std::string& name, int length) {
        log(kFileLine, sector, name.c_str(), length);
        sector += length;
    };
    const int vmgSectors = vmg.sectorSize();
    log(kVMGIFOLine, sector, vmgSectors);
    sector += vmgSectors;
    if (vmgMenu.size > 0) {
        log(kVMGVOBLine, sector, static_cast<int>(vmgMenu.sectors()));
        sector += static_cast<int>(vmgMenu.sectors());
    }
    log(kVMGBUPLine, sector, vmgSectors);
    sector += vmgSectors;
    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        const VideoTitleSet& vts = videoTitleSets[i];
        const int number = static_cast<int>(i) + 1;
        const int ifoSectors = vts.ifo.sectorSize();
        line(vtsName(number, 0, "IFO"), ifoSectors);
        // Parts count from 0 with a menu VOB, from 1 without.
        const int firstPart = vts.hasMenu() ? 0 : 1;
        for (size_t k = 0; k < vts.vobs.size(); ++k)
            line(vtsName(number, firstPart + static_cast<int>(k), "VOB"),
                 static_cast<int>(vts.vobs[k].sectors()));
        line(vtsName(number, 0, "BUP"), ifoSectors);
    }
    log("%s", kVMGIHeading);
    log("%s", vmg.dump().c_str());
    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        log(kVTSIHeading, static_cast<int>(i) + 1);
        log("%s", videoTitleSets[i].ifo.dump().c_str());
    }
}

void DVD::readVOB(std::unique_ptr<JXFileDescImpl>& file) {
    if (!file || !file->exists()) throw JXException(kFileNotFound);
    JXByteStream* stream = file->openRead();
    stream->open();
    try {
        VOBReading reading(*this);
        uint8_t pack[kSectorSize];
        for (int sector = 0; sector < kMaxPacks && stream->readBytes(kSectorSize, pack) == kSectorSize;
             ++sector)
            reading.pack(pack, sector);
    } catch (...) {
        stream->close();
        throw;
    }
    stream->close();
}
