#pragma once
// Writes 16-bit stereo PCM at 48 kHz as a WAV file, block by block as the mix is
// rendered; Close() fills in the sizes. `emberlane sim --audio` uses it.
#include <cstdint>
#include <cstdio>
#include <string>

namespace emberlane {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False when the file cannot be made.
    bool Open(const std::string& path);
    void Append(const int16_t* frames, std::size_t count);
    // False when anything failed to reach the file.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace emberlane
