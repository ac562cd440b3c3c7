// Stand-ins for ffmpeg in the production benchmark, run by the converters in its place with the
// very argument lists they give ffmpeg.
//
// Built twice. As the frame sink (BENCH_FRAME_SINK) it stands for the menu encoder: it reads the
// composed frames from the input after "-i" to their end, keeps them in the file named by
// TAVLO_BENCH_FRAMES when that is set (else drops them), and writes one byte to the output (the
// last argument), so the run counts as having made a file. As the frame feeder it stands for a
// thumbnail conversion: it copies the frames made earlier into the folder TAVLO_BENCH_FEEDS (the
// input's file name + ".rgb") into the output, a frame pipe, as fast as the reader takes them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = size_t(1) << 20;

std::string withoutScheme(const std::string& url) {
    return url.rfind("file:", 0) == 0 ? url.substr(5) : url;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= size_t(done);
    }
    return true;
}

// Copies `from` into `to` until the end; false when a read or write fails.
bool copy(int from, int to) {
    std::vector<char> buffer(kChunk);
    while (true) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (to >= 0 && !writeAll(to, buffer.data(), size_t(got))) return false;
    }
}

int fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-i") == 0 && i + 1 < argc) input = withoutScheme(argv[++i]);
    }
    if (argc > 1) output = withoutScheme(argv[argc - 1]);
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "no input or output\n");
        return 1;
    }
#ifdef BENCH_FRAME_SINK
    const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(input);
    int keep = -1;
    if (const char* frames = std::getenv("TAVLO_BENCH_FRAMES")) {
        keep = open(frames, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (keep < 0) return fail(frames);
    }
    if (!copy(in, keep)) return fail(input);
    if (keep >= 0 && close(keep) != 0) return fail("frames");
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || !writeAll(out, "x", 1)) return fail(output);
    close(out);
#else
    const char* feeds = std::getenv("TAVLO_BENCH_FEEDS");
    if (!feeds) {
        std::fprintf(stderr, "TAVLO_BENCH_FEEDS is not set\n");
        return 1;
    }
    const std::string name = input.substr(input.find_last_of('/') + 1);
    const std::string source = std::string(feeds) + "/" + name + ".rgb";
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(source);
    const int out = open(output.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) return fail(output);
    // The reader closes the pipe once it has its frames: the write then ends this program by
    // SIGPIPE, as it ends ffmpeg.
    if (!copy(in, out)) return fail(output);
#endif
    return 0;
}
