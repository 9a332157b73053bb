/*
 * Streams samples behind a provisional header, then replaces that header once the length is known.
 * Open comes first, Append counts the frames it passes on, and Close works out the sizes from that
 * count. Without an open file, Append and Close do nothing.
 */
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

// dataBytes may be at most 0xffffffff - 36, or the sum below wraps.
std::array<unsigned char, 44> Header(uint32_t dataBytes) {
    std::array<unsigned char, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // Counts all that follows the first 8 bytes: the other 36 of the header plus the samples.
    Put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1); // PCM
    Put16(h.data() + 22, kChannels);
    Put32(h.data() + 24, kRate);
    // 48000 * 2 * 16 / 8 = 192000 bytes a second; a frame takes 4.
    Put32(h.data() + 28, kRate * kChannels * kBits / 8);
    Put16(h.data() + 32, kChannels * kBits / 8);
    Put16(h.data() + 34, kBits);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

} // namespace

std::string WavWriter::Open(const std::string& path) {
    std::string error;
    file_ = ember::OutputFile::Open(path, &error);
    if (!file_) return error;
    // The sizes are not known yet: the largest a WAV can say stands until Close, and
    // stays where the file cannot be written back into (a pipe).
    const auto h = Header(0xffffffffu - 36);
    file_->Write(std::string_view(reinterpret_cast<const char*>(h.data()), h.size()));
    return {};
}

void WavWriter::Append(const int16_t* frames, std::size_t count) {
    if (!file_) return;
    // Little-endian on disk whatever the machine.
    unsigned char buf[4096];
    std::size_t i = 0;
    const std::size_t samples = count * kChannels;
    while (i < samples) {
        std::size_t n = 0;
        // The cast keeps the bit pattern, so -2 is stored as FE FF. A full buffer holds 2048
        // samples, or 1024 frames.
        for (; n + 2 <= sizeof buf && i < samples; n += 2, ++i) Put16(buf + n, static_cast<uint16_t>(frames[i]));
        file_->Write(std::string_view(reinterpret_cast<const char*>(buf), n));
    }
    frames_ += count;
}

std::string WavWriter::Close() {
    // Makes a second call harmless, such as the destructor's after an explicit Close.
    if (!file_) return {};
    const uint64_t bytes = frames_ * kChannels * kBits / 8;
    // Beyond what a WAV can say (over six hours).
    if (bytes > 0xffffffffull - 36) tooLong_ = true;
    if (!tooLong_) {
        const auto h = Header(static_cast<uint32_t>(bytes));
        (void)file_->WriteAt(0, std::string_view(reinterpret_cast<const char*>(h.data()), h.size()));
    }
    std::string error = file_->Finish();
    // A write error takes precedence over the length. The path is needed here, so the file is
    // released afterwards.
    if (error.empty() && tooLong_) error = "cannot write " + file_->Path() + " (longer than a WAV file can hold)";
    file_.reset();
    return error;
}

} // namespace emberlane
