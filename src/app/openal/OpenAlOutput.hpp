#pragma once
// Plays the mixer's finished blocks through OpenAL: OpenAL Soft on the desktop,
// Emscripten's built-in OpenAL (over Web Audio) in the page. A short queue of streaming
// buffers: blocks are gathered into one buffer of kFrames and queued; when every buffer
// is still queued (the game ran ahead of the device) the block is dropped rather than
// letting the delay grow. Without a device Open() says why and Submit() does nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace emberlane {

class OpenAlOutput {
public:
    static constexpr std::size_t kFrames = 1024; // about 21 ms at 48 kHz
    static constexpr int kBuffers = 4;

    OpenAlOutput() = default;
    ~OpenAlOutput();
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    // False with the reason when there is no device or context.
    bool Open(std::string& why);
    bool IsOpen() const { return context_ != nullptr; }
    void Submit(const int16_t* frames, std::size_t count);
    // The device stops while the page is hidden or the game paused.
    void Pause();
    void Resume();
    // The context, for the page's probe of its Web Audio state.
    void* Context() const { return context_; }

private:
    void Queue();

    void* device_ = nullptr;  // ALCdevice*
    void* context_ = nullptr; // ALCcontext*
    unsigned source_ = 0;
    std::array<unsigned, kBuffers> buffers_{};
    int freeBuffers_ = 0;
    std::array<unsigned, kBuffers> free_{};
    std::array<int16_t, 2 * kFrames> staging_{};
    std::size_t staged_ = 0;
    bool paused_ = false;
};

} // namespace emberlane
