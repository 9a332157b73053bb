#pragma once
// The one way the game and its tools write an output file (a trace, an input script,
// a screenshot). "-" is standard output. The open does not block: a FIFO that no
// process reads is refused at once instead of hanging the run, and so are folders and
// block devices. Every write is checked, and Finish flushes and says whether
// every byte arrived, so a full disk or /dev/full is a failure, never a silent success.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace ember {

class OutputFile {
public:
    // Null and *error set to a one-line message naming the path when it cannot be opened.
    static std::unique_ptr<OutputFile> Open(const std::string& path, std::string* error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A stream for code that writes with stdio; its failures are seen by Finish.
    std::FILE* Stream() const { return stream_; }
    void Write(std::string_view bytes);
    // Flushes, then writes `bytes` over what stands at `offset` (a header whose sizes
    // are known only at the end). Only a regular file can be written back into: false,
    // with nothing changed, for a pipe, a terminal or standard output. A failure of
    // the write itself is seen by Finish.
    bool WriteAt(uint64_t offset, std::string_view bytes);
    // Flushes: empty when everything was written, else a one-line message
    // naming the path ("cannot write t.jsonl (No space left on device)").
    std::string Finish();
    const std::string& Path() const { return path_; }

private:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    static ssize_t CookieWrite(void* self, const char* data, std::size_t size);
    static int CookieClose(void* self);

    std::string path_;
    int fd_ = -1;
    int firstError_ = 0; // errno of the first write that failed
    std::FILE* stream_ = nullptr;
    bool finished_ = false;
};

// Flushes standard output: empty when everything written to it arrived, else why not.
std::string FinishStandardOutput();

// Writes the whole of `bytes` to `path` through OutputFile: empty when done, else why not.
std::string WriteOutputFile(const std::string& path, std::string_view bytes);

} // namespace ember
