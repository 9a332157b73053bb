#pragma once
// A FILE* whose lines go to the page's script (Module.onTraceLine), so the browser
// build writes the same trace as `emberlane sim` and a test can read it back.
#include <cstdio>
#include <string>

namespace emberlane {

class JsTraceStream {
public:
    JsTraceStream();
    ~JsTraceStream();
    JsTraceStream(const JsTraceStream&) = delete;
    JsTraceStream& operator=(const JsTraceStream&) = delete;

    std::FILE* File() const { return file_; }

private:
    static ssize_t Write(void* cookie, const char* data, size_t size);
    std::FILE* file_ = nullptr;
    std::string pending_; // a line not yet ended
};

} // namespace emberlane
