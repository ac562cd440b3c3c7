// Builds small MPEG-2 program streams pack by pack, for the exact cases that ffmpeg's muxer never
// makes (a PTS of 0, navigation packs at chosen indexes, odd tails, damaged lengths). The bits are
// put together here by hand, independent of the engine's own header writers.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

class PackBuilder {
public:
    static constexpr size_t kPackSize = 2048;

    // A navigation pack: system header, then PCI and DSI as private stream 2 (sizes as muxed by
    // DVD authoring tools: 980 and 1018 bytes after the lengths).
    PackBuilder& navPack(double scr) {
        std::vector<uint8_t> pack = packHeader(scr);
        append(pack, {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12});
        pack.resize(pack.size() + 18, 0x00);
        appendPacket(pack, 0xBF, std::vector<uint8_t>(980, 0x00));
        pack[pack.size() - 980] = 0x00; // PCI
        appendPacket(pack, 0xBF, std::vector<uint8_t>(1018, 0x00));
        pack[pack.size() - 1018] = 0x01; // DSI
        return add(pack);
    }

    // A video pack whose payload holds `pictures` picture coding extensions (each behind a
    // picture start code), with or without a PTS.
    PackBuilder& videoPack(double scr, std::optional<uint32_t> pts, int pictures = 0) {
        std::vector<uint8_t> payload;
        for (int i = 0; i < pictures; ++i) {
            append(payload, {0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8});
            append(payload, {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF, 0xF3, 0x41, 0x80});
        }
        return add(pesPack(scr, 0xE0, pts, payload));
    }

    // A video pack whose packet ends with the given payload bytes (0xFF before them), so that
    // a start code can be cut between this pack and the next.
    PackBuilder& videoPackEndingWith(double scr, const std::vector<uint8_t>& tail) {
        std::vector<uint8_t> payload(kPackSize - 14 - 6 - 3 - tail.size(), 0xFF);
        payload.insert(payload.end(), tail.begin(), tail.end());
        return add(pesPack(scr, 0xE0, std::nullopt, payload));
    }

    // A video pack whose payload begins with the given bytes.
    PackBuilder& videoPackStartingWith(double scr, const std::vector<uint8_t>& head) {
        return add(pesPack(scr, 0xE0, std::nullopt, head));
    }

    // An audio pack: private stream 1 (AC-3, with its sub-stream byte) or MPEG audio 0xC0.
    PackBuilder& audioPack(double scr, uint8_t streamId = 0xBD) {
        std::vector<uint8_t> payload = {0x80, 0x01, 0x00, 0x01};
        return add(pesPack(scr, streamId, std::nullopt, payload));
    }

    // A pack of one padding packet.
    PackBuilder& paddingPack(double scr) {
        std::vector<uint8_t> pack = packHeader(scr);
        appendPacket(pack, 0xBE, std::vector<uint8_t>(kPackSize - pack.size() - 6, 0xFF));
        return add(pack);
    }

    // Any bytes, completed to a pack with 0xFF (or cut to one).
    PackBuilder& rawPack(std::vector<uint8_t> pack) {
        pack.resize(kPackSize, 0xFF);
        return add(pack);
    }

    // Bytes after the last pack that do not make a whole pack.
    PackBuilder& tail(size_t count) {
        data.insert(data.end(), count, 0x00);
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return data; }
    size_t packs() const { return data.size() / kPackSize; }

    std::string write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }

    // The 14-byte pack header for an SCR in seconds (mux rate 25200, no stuffing).
    static std::vector<uint8_t> packHeader(double scr) {
        double ticks = scr * 90000.0;
        uint64_t base = static_cast<uint64_t>(ticks);
        uint64_t extension = static_cast<uint64_t>((ticks - static_cast<double>(base)) * 300);
        uint64_t bits = 0; // the 80 bits after the start code, high first: 48 here, then 32
        bits = (1ull << 46) | (((base >> 30) & 7) << 43) | (1ull << 42) | (((base >> 15) & 0x7FFF) << 27) |
               (1ull << 26) | ((base & 0x7FFF) << 11) | (1ull << 10) | (extension << 1) | 1;
        std::vector<uint8_t> header = {0x00, 0x00, 0x01, 0xBA};
        for (int shift = 40; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(bits >> shift));
        uint32_t tail = (25200u << 10) | (3u << 8) | (0x1Fu << 3);
        header.push_back(static_cast<uint8_t>(tail >> 24));
        header.push_back(static_cast<uint8_t>(tail >> 16));
        header.push_back(static_cast<uint8_t>(tail >> 8));
        header.push_back(static_cast<uint8_t>(tail));
        header.resize(14);
        return header;
    }

    // The five PTS bytes with the '0010' prefix.
    static std::vector<uint8_t> ptsBytes(uint64_t pts) {
        return {static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)), static_cast<uint8_t>(pts >> 22),
                static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1), static_cast<uint8_t>(pts >> 7),
                static_cast<uint8_t>(((pts << 1) & 0xFE) | 1)};
    }

private:
    static void append(std::vector<uint8_t>& to, std::initializer_list<uint8_t> bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }

    static void appendPacket(std::vector<uint8_t>& pack, uint8_t streamId, const std::vector<uint8_t>& body) {
        append(pack, {0x00, 0x00, 0x01, streamId, static_cast<uint8_t>(body.size() >> 8),
                      static_cast<uint8_t>(body.size())});
        pack.insert(pack.end(), body.begin(), body.end());
    }

    // One PES packet filling the pack: header, the payload, then 0xFF bytes to the end.
    static std::vector<uint8_t> pesPack(double scr, uint8_t streamId, std::optional<uint32_t> pts,
                                        const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> pack = packHeader(scr);
        std::vector<uint8_t> body = {0x81, static_cast<uint8_t>(pts ? 0x80 : 0x00),
                                     static_cast<uint8_t>(pts ? 5 : 0)};
        if (pts) {
            std::vector<uint8_t> stamp = ptsBytes(*pts);
            body.insert(body.end(), stamp.begin(), stamp.end());
        }
        body.insert(body.end(), payload.begin(), payload.end());
        body.resize(kPackSize - pack.size() - 6, 0xFF);
        appendPacket(pack, streamId, body);
        return pack;
    }

    PackBuilder& add(const std::vector<uint8_t>& pack) {
        data.insert(data.end(), pack.begin(), pack.end());
        data.resize(((data.size() + kPackSize - 1) / kPackSize) * kPackSize, 0xFF);
        return *this;
    }

    std::vector<uint8_t> data;
};
