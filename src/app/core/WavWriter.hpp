#pragma once
// Writes 16-bit stereo PCM at 48 kHz as a WAV file, block by block as the mix is
// rendered; Close() fills in the sizes. `emberlane sim --audio` uses it. Written
// through the checked writer: a FIFO nobody reads or a full disk is an error, and a
// pipe gets a header whose sizes say "to the end of the stream".
#include "engine/platform/OutputFile.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace emberlane {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Empty when open, else a one-line message naming the path.
    std::string Open(const std::string& path);
    void Append(const int16_t* frames, std::size_t count);
    // Empty when every byte reached the file, else why not.
    std::string Close();

private:
    std::unique_ptr<ember::OutputFile> file_;
    uint64_t frames_ = 0;
    bool tooLong_ = false;
};

} // namespace emberlane
