#include "MediaReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <cmath>
#include <memory>

namespace {

// Only local files are read: a name like "http:x" or "concat:a|b" is a file name, not a URL.
constexpr const char* kReadWhitelist = "file";

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

int interruptRead(void* opaque) {
    auto* stop = static_cast<const std::atomic<bool>*>(opaque);
    return stop && stop->load() ? 1 : 0;
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

double rationalValue(AVRational value) {
    return value.num > 0 && value.den > 0 ? av_q2d(value) : 0.0;
}

std::string fourcc(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

StreamFacts videoFacts(AVFormatContext* context, AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    StreamFacts facts;
    facts.index = stream->index;
    facts.codec = MediaReader::codecName(par->codec_id, par->codec_tag);
    facts.width = par->width;
    facts.height = par->height;
    facts.par = rationalValue(av_guess_sample_aspect_ratio(context, stream, nullptr));
    facts.dar = MediaReader::displayRatio(facts.width, facts.height, facts.par);
    facts.fps = rationalValue(stream->avg_frame_rate);
    if (facts.fps == 0.0) facts.fps = rationalValue(stream->r_frame_rate);
    return facts;
}

StreamFacts audioFacts(AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    StreamFacts facts;
    facts.index = stream->index;
    facts.codec = MediaReader::codecName(par->codec_id, par->codec_tag);
    facts.channels = par->ch_layout.nb_channels;
    facts.sampleRate = par->sample_rate;
    return facts;
}

double durationSeconds(const AVFormatContext* context) {
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return static_cast<double>(context->duration) / AV_TIME_BASE;
    double longest = 0.0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, stream->duration * av_q2d(stream->time_base));
    }
    return longest;
}

} // namespace

std::string MediaReader::codecName(int codecId, uint32_t codecTag) {
    auto id = static_cast<AVCodecID>(codecId);
    if (id == AV_CODEC_ID_NONE || !avcodec_find_decoder(id)) {
        std::string known = codecTag ? fourcc(codecTag) : avcodec_get_name(id);
        return "none (" + known + ")";
    }
    return avcodec_get_name(id);
}

double MediaReader::displayRatio(int width, int height, double par) {
    if (width <= 0 || height <= 0 || !(par > 0.0) || !std::isfinite(par)) return 0.0;
    return height / (width * par);
}

bool MediaReader::read(const std::string& path, const std::atomic<bool>* stop, MediaInfo& info,
                       std::string& error) {
    info = MediaInfo();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        error = "Cannot read '" + path + "': out of memory";
        return false;
    }
    raw->interrupt_callback.callback = interruptRead;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kReadWhitelist, 0);
    const std::string url = "file:" + path;
    int status = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) { // avformat_open_input frees the context on failure
        error = "Cannot read '" + path + "': " + avError(status);
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> context(raw);
    status = avformat_find_stream_info(context.get(), nullptr);
    if (status < 0) {
        error = "Cannot read '" + path + "': " + avError(status);
        return false;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                info.video.push_back(videoFacts(context.get(), stream));
            break;
        case AVMEDIA_TYPE_AUDIO:
            info.audio.push_back(audioFacts(stream));
            break;
        default:
            break;
        }
    }
    if (info.video.empty() && info.audio.empty()) {
        info = MediaInfo();
        error = "Cannot read '" + path + "': it holds no audio or video";
        return false;
    }
    info.duration = durationSeconds(context.get());
    return true;
}
