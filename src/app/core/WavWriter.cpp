#include "app/core/WavWriter.hpp"

#include <array>
#include <cstring>

namespace emberlane {

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBits = 16;

void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::array<unsigned char, 44> Header(uint32_t dataBytes) {
    std::array<unsigned char, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1); // PCM
    Put16(h.data() + 22, kChannels);
    Put32(h.data() + 24, kRate);
    Put32(h.data() + 28, kRate * kChannels * kBits / 8);
    Put16(h.data() + 32, kChannels * kBits / 8);
    Put16(h.data() + 34, kBits);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

} // namespace

bool WavWriter::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    const auto h = Header(0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    return !failed_;
}

void WavWriter::Append(const int16_t* frames, std::size_t count) {
    if (!file_) return;
    // Little-endian on disk whatever the machine.
    unsigned char buf[4096];
    std::size_t i = 0;
    const std::size_t samples = count * kChannels;
    while (i < samples) {
        std::size_t n = 0;
        for (; n + 2 <= sizeof buf && i < samples; n += 2, ++i) Put16(buf + n, static_cast<uint16_t>(frames[i]));
        if (std::fwrite(buf, 1, n, file_) != n) failed_ = true;
    }
    frames_ += count;
}

bool WavWriter::Close() {
    if (!file_) return !failed_;
    const uint64_t bytes = frames_ * kChannels * kBits / 8;
    if (bytes > 0xffffffffull - 36) failed_ = true; // beyond what a WAV can say (over six hours)
    const auto h = Header(static_cast<uint32_t>(bytes));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace emberlane
