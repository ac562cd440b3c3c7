// Stream attributes of a title set and the command arrays of program chains, in the bit layouts
// of the DVD-Video standard.
#include "dvd.h"
#include "jx.h"
#include "playback_time.h"

namespace {

// Video attribute word: coding mode 01 (MPEG-2) in bits 15-14, and bit 9, automatic pan-scan
// not allowed. The codes are not masked: a code wider than its field spills into the next.
constexpr uint32_t kVideoAttributeBase = 0x4200;
constexpr int kFormatShift = 12;
constexpr int kRatioShift = 10;
constexpr int kSizeShift = 3;

// Audio attribute: language type 01 (given) in bits 59-58; byte 1 0xC2 (quantisation and
// dynamic range 11, channel field 010); the language code "en" (ISO 639) in bytes 2-3.
constexpr uint64_t kAudioAttributeBase = 0x04C2656E00000000ull;
constexpr int kAudioCodecShift = 61;
constexpr int kSampleRateShift = 52;

// A menu carries one sub-picture stream: the wide and letterbox pictures attached to it are
// that stream's two display modes, not two streams (see the chain's sub-picture status).
constexpr int64_t kMenuSubPictureStreams = 1;

constexpr unsigned kNTSCFrames = 30;
constexpr unsigned kPALFrames = 25;

uint64_t videoAttribute(const VOBFile& vob) {
    return kVideoAttributeBase | (static_cast<uint32_t>(vob.format) << kFormatShift) |
           (static_cast<uint32_t>(vob.ratio) << kRatioShift) |
           (static_cast<uint32_t>(vob.movieSize) << kSizeShift);
}

uint64_t audioAttribute(const VOBFile& vob) {
    return kAudioAttributeBase | (static_cast<uint64_t>(vob.audioCodec) << kAudioCodecShift) |
           (static_cast<uint64_t>(vob.sampleRate) << kSampleRateShift);
}

bool hasAudio(const VOBFile* vob) {
    return vob && vob->audioCodec != kMovieAudioNone;
}

} // namespace

DVDField& DVD::namedField(DVDField& tree, const std::string& path) {
    DVDField* field = tree.getNamedValue(path);
    if (!field) throw JXException(("Field " + path + " not found").c_str());
    return *field;
}

uint32_t DVD::playbackTime(double seconds, bool ntsc) {
    return PlaybackTime(seconds, ntsc ? kNTSCFrames : kPALFrames).bcd;
}

void DVD::setVTSAttributes(const VideoTitleSet& vts, DVDField& record) {
    const VOBFile* menu = vts.menuVOB();
    const VOBFile* title = vts.firstTitleVOB();

    record.setNamedInt("video_attr_menu", menu ? videoAttribute(*menu) : 0);
    record.setNamedInt("num_audio_menu", hasAudio(menu) ? 1 : 0);
    if (hasAudio(menu))
        namedField(record, "audio_array_menu").getArrayValue(0)->value = audioAttribute(*menu);
    const bool menuPictures = menu && !menu->subPictures.empty();
    record.setNamedInt("num_subpic_menu", menuPictures ? kMenuSubPictureStreams : 0);
    record.setNamedInt("subpic_attr", menuPictures ? menu->subPictures[0].attribute : 0);

    // A set made of a menu VOB alone has no title streams.
    record.setNamedInt("video_attr_title", title ? videoAttribute(*title) : 0);
    record.setNamedInt("num_audio_title", hasAudio(title) ? 1 : 0);
    if (hasAudio(title))
        namedField(record, "audio_array_title").getArrayValue(0)->value = audioAttribute(*title);
    record.setNamedInt("num_subpic_title", 0);
}

void DVD::addCommands(DVDField& tree, const std::string& name, int n, const uint64_t* commands) {
    DVDField& array = namedField(tree, name);
    array.resetFull();
    const DVDField element(*array.desc.getArrayField(), true);
    for (int i = 0; i < n; ++i) {
        array.children.push_back(element);
        array.children.back().value = static_cast<int64_t>(commands[i]);
    }
}
