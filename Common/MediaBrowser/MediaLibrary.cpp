#include "MediaLibrary.h"

#include <QDir>
#include <QSet>

namespace {

// The file kinds the browser takes for movies. "mkv" followed by three tabs matches only an
// extension spelled that way, and is kept as the set has always held it.
constexpr const char* kVideoNames[] = {
    "avi",     "mp4",          "mkv",        "mts",      "m2ts",       "ts",     "m4v",        "mov",
    "flv",     "wmv",          "3gp",        "asf",      "asf_stream", "avm2",   "avs",        "cavsvideo",
    "cdg",     "dv",           "dvd",        "film_cpk", "filmstrip",  "flic",   "gif",        "gsm",
    "gxf",     "h261",         "h263",       "h264",     "idcin",      "image2", "image2pipe", "ingenient",
    "ipmovie", "ipod",         "iv8",        "lmlm4",    "matroska",   "mjpeg",  "mlp",        "mm",
    "mmf",     "3g2",          "mj2",        "mp2",      "mpeg",       "mpg",    "mpeg1video", "mpeg2video",
    "mpegts",  "mpegtsraw",    "mpegvideo",  "mpjpeg",   "msnwctcp",   "mvi",    "mxf",        "mxf_d10",
    "nc",      "nsv",          "nut",        "nuv",      "ogg",        "psp",    "psxstr",     "pva",
    "qcp",     "r3d",          "rcv",        "rl2",      "rm",         "rpl",    "rtp",        "rtsp",
    "sdp",     "shn",          "siff",       "smk",      "sol",        "sox",    "spdif",      "svcd",
    "swf",     "thp",          "tiertexseq", "tmv",      "truehd",     "txd",    "vc1",        "vc1test",
    "vcd",     "vmd",          "vob",        "wc3movie", "webm",       "wsvqa",  "wv",         "xa",
    "yop",     "yuv4mpegpipe", "tod",        "mod",      "mkv\t\t\t",
};

// Names of the video set that the audio set leaves out.
constexpr const char* kVideoOnlyNames[] = {"mkv", "mts", "m2ts", "ts", "wmv", "tod", "mod"};

// The audio set's own names. The four mixed-case ones never match a lower-cased extension.
constexpr const char* kAudioNames[] = {
    "IFF",   "ISS",    "MTV",         "RoQ",      "mp3",   "m4a",      "mpa",   "wma",   "wav",   "4xm",
    "aac",   "ac3",    "adts",        "aea",      "aiff",  "alaw",     "amr",   "anm",   "apc",   "ape",
    "ass",   "au",     "bethsoftvid", "bfi",      "bink",  "c93",      "caf",   "crc",   "daud",  "dirac",
    "dnxhd", "dsicin", "dts",         "dxa",      "ea",    "ea_cdata", "eac3",  "f32be", "f32le", "f64be",
    "f64le", "ffm",    "flac",        "framecrc", "mpc",   "mpc8",     "mulaw", "null",  "oma",   "rawvideo",
    "s16be", "s16le",  "s24be",       "s24le",    "s32be", "s32le",    "s8",    "tta",   "u16be", "u16le",
    "u24be", "u24le",  "u32be",       "u32le",    "u8",    "voc",      "vqf",   "w64",   "wsaud",
};

struct NameSets {
    QSet<QString> video;
    QSet<QString> audio;
};

// Built once, on first use; a function-local static is initialised safely from any thread and
// never changes afterwards.
const NameSets& nameSets() {
    static const NameSets sets = [] {
        NameSets made;
        for (const char* name : kVideoNames)
            made.video.insert(QString::fromLatin1(name));
        made.audio = made.video;
        for (const char* name : kVideoOnlyNames)
            made.audio.remove(QString::fromLatin1(name));
        for (const char* name : kAudioNames)
            made.audio.insert(QString::fromLatin1(name));
        return made;
    }();
    return sets;
}

bool sharesBit(const MediaFolder& folder, qint64 mask) {
    return (folder.type() & mask) != 0;
}

} // namespace

MediaLibrary::MediaLibrary() = default;

MediaLibrary::~MediaLibrary() = default;

qint64 MediaLibrary::checkExtension(const QString& nameOrPath) {
    const QString extension = pathExtension(nameOrPath).toLower();
    const NameSets& sets = nameSets();
    if (sets.video.contains(extension)) return MediaTypeMovies;
    if (sets.audio.contains(extension)) return MediaTypeMusic;
    return 0;
}

const QSet<QString>& MediaLibrary::videoNames() {
    return nameSets().video;
}

const QSet<QString>& MediaLibrary::audioNames() {
    return nameSets().audio;
}

int MediaLibrary::childFolderCount(const MediaFolder& folder, qint64 mask) const {
    int count = 0;
    for (const MediaFolderPtr& child : folder.folders)
        if (sharesBit(*child, mask)) ++count;
    return count;
}

MediaFolderPtr MediaLibrary::childFolder(const MediaFolder& folder, qint64 mask, int index) const {
    if (index < 0) return nullptr;
    for (const MediaFolderPtr& child : folder.folders) {
        if (!sharesBit(*child, mask)) continue;
        if (index == 0) return child;
        --index;
    }
    return nullptr;
}

std::vector<MediaItemPtr> MediaLibrary::childItems(const MediaFolder& folder, qint64) {
    return folder.items;
}

bool MediaLibrary::isLoaded(MediaFolder& folder, bool doLoad) {
    if (folder.bChildrenLoaded) {
        folder.bChildrenReportedLoaded = true;
        return true;
    }
    folder.bChildrenReportedLoaded = false;
    if (doLoad) load(folder);
    return false;
}

void MediaLibrary::load(MediaFolder&) {}

MediaFolderPtr MediaLibrary::loadingFolder() {
    auto placeholder = std::make_shared<MediaFolder>(this);
    placeholder->setType(0);
    placeholder->nItemCount = 0;
    placeholder->bChildrenLoaded = true;
    placeholder->bChildrenReportedLoaded = true;
    placeholder->setName(kLoadingName);
    return placeholder;
}

QString MediaLibrary::lastPathComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == "/") return trimmed;
    return trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QString MediaLibrary::pathExtension(const QString& path) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0) return QString();
    return name.mid(dot + 1);
}

QString MediaLibrary::deletingPathExtension(const QString& name) {
    qsizetype end = name.size();
    while (end > 1 && name.at(end - 1) == '/')
        --end;
    const qsizetype start = name.lastIndexOf('/', end - 1) + 1;
    const qsizetype dot = name.lastIndexOf('.', end - 1);
    if (dot <= start) return name;
    return name.left(dot);
}

QFileInfoList MediaLibrary::directoryEntries(const QString& directory) {
    return QDir(directory).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}
