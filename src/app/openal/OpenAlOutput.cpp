/*
 * Gathers stereo 16-bit frames into fixed blocks and streams them through one OpenAL source with a
 * small rotating set of buffers. Submit() fills staging_ and hands each full block to Queue(),
 * which first takes back the buffers the source has finished with, then fills and queues one. A
 * non-null context_ marks a usable stream, and Submit(), Pause(), Resume() and the destructor all
 * test it.
 */
#include "app/openal/OpenAlOutput.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
extern "C" {
void emscripten_alcDevicePauseSOFT(ALCdevice* device);
void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
}
#endif

namespace emberlane {

namespace {
ALCdevice* AsDevice(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* AsContext(void* c) { return static_cast<ALCcontext*>(c); }
} // namespace

OpenAlOutput::~OpenAlOutput() {
    if (context_) {
        // The order matters: buffers cannot be deleted while a source still uses them, and these
        // calls need the context to be current, so it is released and destroyed after them.
        alSourceStop(source_);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBuffers, buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(AsContext(context_));
    }
    if (device_) alcCloseDevice(AsDevice(device_));
}

bool OpenAlOutput::Open(std::string& why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        why = "no audio device";
        return false;
    }
    const ALCint attributes[] = {ALC_FREQUENCY, 48000, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "the audio device gave no context";
        return false;
    }
    // Clears any earlier error, so the check below judges just the two calls that create the
    // source and buffers.
    alGetError();
    alGenSources(1, &source_);
    alGenBuffers(kBuffers, buffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        why = "the audio device refused a stream";
        return false;
    }
    // Members are set once everything has succeeded; the failure paths above clean up through the
    // locals.
    device_ = device;
    context_ = context;
    free_ = buffers_;
    freeBuffers_ = kBuffers;
    return true;
}

void OpenAlOutput::Submit(const int16_t* frames, std::size_t count) {
    // Blocks given while paused are dropped. On the desktop, Queue() would otherwise find the
    // source not playing and could start it again.
    if (!context_ || paused_) return;
    while (count > 0) {
        // A call may end one block and begin the next: with 1000 frames staged, 100 new ones split
        // into 24 that complete the block and 76 that stay staged.
        const std::size_t n = std::min(count, kFrames - staged_);
        std::copy_n(frames, 2 * n, staging_.begin() + static_cast<std::ptrdiff_t>(2 * staged_));
        staged_ += n;
        frames += 2 * n;
        count -= n;
        if (staged_ == kFrames) {
            Queue();
            staged_ = 0;
        }
    }
}

void OpenAlOutput::Queue() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // free_ works as a stack with freeBuffers_ as its height: finished buffers are pushed here and
    // one is popped below.
    while (processed-- > 0 && freeBuffers_ < kBuffers) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source_, 1, &done);
        free_[static_cast<std::size_t>(freeBuffers_++)] = done;
    }
    if (freeBuffers_ == 0) return; // the device is behind: this block is dropped
    const ALuint buffer = free_[static_cast<std::size_t>(--freeBuffers_)];
    alBufferData(buffer, AL_FORMAT_STEREO16, staging_.data(), static_cast<ALsizei>(staging_.size() * sizeof(int16_t)),
                 48000);
    alSourceQueueBuffers(source_, 1, &buffer);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Starting (or restarting after running dry) once half the queue is filled keeps
    // the first blocks from stuttering.
    if (state != AL_PLAYING && kBuffers - freeBuffers_ >= kBuffers / 2) alSourcePlay(source_);
}

void OpenAlOutput::Pause() {
    if (!context_ || paused_) return;
    paused_ = true;
#ifdef __EMSCRIPTEN__
    emscripten_alcDevicePauseSOFT(AsDevice(device_));
#else
    alSourcePause(source_);
#endif
}

void OpenAlOutput::Resume() {
    if (!context_ || !paused_) return;
    paused_ = false;
#ifdef __EMSCRIPTEN__
    emscripten_alcDeviceResumeSOFT(AsDevice(device_));
#else
    alSourcePlay(source_);
#endif
}

} // namespace emberlane
