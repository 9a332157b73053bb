/*
 * Wraps a custom stdio stream around the object and cuts what is written into lines for the page.
 * Stdio calls Write with chunks that need not end at a newline, so the unfinished tail waits in
 * pending_ for later calls.
 */
#include "app/web/JsTraceStream.hpp"

#include <emscripten.h>

#include <cstring>

// clang-format off
EM_JS(void, emberlane_trace_line, (const char* line, int length), {
    if (typeof Module.onTraceLine === "function") Module.onTraceLine(UTF8ToString(line, length));
});
// clang-format on

namespace emberlane {

JsTraceStream::JsTraceStream() {
    cookie_io_functions_t io{};
    io.write = &JsTraceStream::Write;
    // The stream keeps this object's address as its cookie, so the object must stay in place while
    // the stream is open.
    file_ = fopencookie(this, "w", io);
    // Unbuffered: every record reaches the page in the frame it was written.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
}

JsTraceStream::~JsTraceStream() {
    if (file_) std::fclose(file_);
}

ssize_t JsTraceStream::Write(void* cookie, const char* data, size_t size) {
    auto* self = static_cast<JsTraceStream*>(cookie);
    self->pending_.append(data, size);
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = self->pending_.find('\n', start);
        if (nl == std::string::npos) break;
        emberlane_trace_line(self->pending_.data() + start, static_cast<int>(nl - start));
        start = nl + 1;
    }
    // With "ab\ncd" pending, "ab" has been sent and "cd" stays.
    self->pending_.erase(0, start);
    return static_cast<ssize_t>(size);
}

} // namespace emberlane
