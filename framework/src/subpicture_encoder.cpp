#include "subpicture_encoder.h"

#include <cstdio>

#include "datawriter.h"
#include "jx.h"

namespace {

// Control sequence commands of the DVD-Video sub-picture unit.
constexpr uint8_t kForcedStart = 0x00;
constexpr uint8_t kSetColours = 0x03;
constexpr uint8_t kSetContrasts = 0x04;
constexpr uint8_t kSetArea = 0x05;
constexpr uint8_t kSetFieldOffsets = 0x06;
constexpr uint8_t kEnd = 0xFF;

// The longest run one code can say; longer runs take several codes.
constexpr int kMaxRun = 255;

// A JXWriter that refuses any bit past its capacity, so a busy picture ends in an error
// instead of running over the unit.
class BoundedWriter : public JXWriter {
public:
    BoundedWriter(uint8_t* buffer, uint32_t capacity_) : JXWriter(buffer), capacity(capacity_) {}

    void writeBit(uint8_t bit) override {
        require(1);
        JXWriter::writeBit(bit);
    }
    void writeByte(uint8_t value) override {
        require(8);
        JXWriter::writeByte(value);
    }
    void writeBytes(int count, const uint8_t* source) override {
        require(8 * static_cast<int64_t>(count));
        JXWriter::writeBytes(count, source);
    }

private:
    void require(int64_t bits) const {
        if (bitPosition + bits <= 8 * static_cast<int64_t>(capacity)) return;
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, SubPictureEncoder::kTooDetailed, capacity);
        throw JXException(text);
    }

    uint32_t capacity;
};

uint8_t contrastNibble(double alpha) {
    const int value = static_cast<int>(alpha * 15);
    return static_cast<uint8_t>(value < 0 ? 0 : value > 15 ? 15 : value);
}

// One field: every second line of the picture from firstLine. Each line ends with the code
// that fills the rest of the line and is padded to a whole byte.
void encodeField(JXWriter& writer, int width, int height, const uint8_t* pixels, int firstLine) {
    for (int line = firstLine; line < height; line += 2) {
        const uint8_t* row = pixels ? pixels + static_cast<size_t>(line) * width : nullptr;
        int bits = 0;
        int column = 0;
        while (true) {
            const int value = row ? row[column] & 3 : 3;
            int run = 1;
            while (column + run < width && (row ? (row[column + run] & 3) : 3) == value)
                ++run;
            column += run;
            if (column >= width) {
                bits += SubPictureEncoder::writeLineEnd(writer, value);
                break;
            }
            bits += SubPictureEncoder::writeValue(writer, value, run);
        }
        if (bits % 8 != 0) writer.u(4, 0);
    }
}

} // namespace

int SubPictureEncoder::writeValue(JXWriter& writer, int value, int runLength) {
    const unsigned v = static_cast<unsigned>(value) & 3;
    if (runLength > kMaxRun) {
        const int bits = writeValue(writer, value, kMaxRun);
        return bits + writeValue(writer, value, runLength - kMaxRun);
    }
    // The run length field widens by 4 bits at each step: nnvv, 00nnnnvv, 0000nnnnnnvv,
    // 000000nnnnnnnnvv.
    const int lengthBits = runLength < 4 ? 2 : runLength < 16 ? 6 : runLength < 64 ? 10 : 14;
    writer.u(lengthBits, static_cast<unsigned>(runLength));
    writer.u(2, v);
    return lengthBits + 2;
}

int SubPictureEncoder::writeLineEnd(JXWriter& writer, int value) {
    writer.u(14, 0);
    writer.u(2, static_cast<unsigned>(value) & 3);
    return 16;
}

uint32_t SubPictureEncoder::packCount(uint32_t length) {
    if (length <= kFirstPackPayload) return 1;
    return 1 + (length - kFirstPackPayload + kNextPackPayload - 1) / kNextPackPayload;
}

uint16_t SubPictureEncoder::contrastWord(const double alphas[16]) {
    return static_cast<uint16_t>(contrastNibble(alphas[9]) << 12 | contrastNibble(alphas[6]) << 8 |
                                 contrastNibble(alphas[3]) << 4 | contrastNibble(alphas[0]));
}

uint32_t SubPictureEncoder::encode(uint8_t* unit, uint32_t capacity, int x, int y, int width, int height,
                                   const uint8_t* pixels, uint16_t paletteWord, uint16_t contrast) {
    if (x < 0 || y < 0 || width < 1 || height < 1 || x > kMaxCoordinate - (width - 1) ||
        y > kMaxCoordinate - (height - 1)) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kBadArea, x, y, width, height);
        throw JXException(text);
    }
    // Offsets inside the unit are 16-bit.
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    BoundedWriter writer(unit, capacity);
    writer.u(16, 0); // length and control offset, filled in at the end
    writer.u(16, 0);
    encodeField(writer, width, height, pixels, 0);
    const int bottomField = writer.getByteLength();
    encodeField(writer, width, height, pixels, 1);
    const int control = writer.getByteLength();

    writer.u(16, 0);                              // show at once
    writer.u(16, static_cast<unsigned>(control)); // the last sequence points at itself
    writer.u(8, kForcedStart);
    writer.u(8, kSetColours);
    writer.u(16, paletteWord);
    writer.u(8, kSetContrasts);
    writer.u(16, contrast);
    writer.u(8, kSetArea);
    writer.u(12, static_cast<unsigned>(x));
    writer.u(12, static_cast<unsigned>(x + width - 1));
    writer.u(12, static_cast<unsigned>(y));
    writer.u(12, static_cast<unsigned>(y + height - 1));
    writer.u(8, kSetFieldOffsets);
    writer.u(16, kHeaderSize);
    writer.u(16, static_cast<unsigned>(bottomField));
    writer.u(8, kEnd);

    const int length = writer.getByteLength();
    writer.u_abs(0, 16, static_cast<unsigned>(length));
    writer.u_abs(16, 16, static_cast<unsigned>(control));
    return static_cast<uint32_t>(length);
}
