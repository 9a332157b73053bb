#pragma once
// The one way the game and its tools read a file. Only a regular file is read: the
// open does not block (a pipe in a file's place cannot hold it up), fstat then refuses
// pipes, devices and folders before a byte is read, and each kind of file has a size
// limit far above anything we ship, so a link to /dev/zero or a runaway file cannot
// eat memory. A refusal is one line that names the path.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ember {

enum class FileKind : uint8_t {
    Scene,
    Prefab,
    BuildList,
    Materials,
    InputScript,
    Settings,
    Font,
    SoundRecipes,
    Replay,
};

// "scene file", "build list", ...: the words a message uses for the kind.
std::string_view FileKindName(FileKind kind);
// The largest file of this kind that is read at all, in bytes.
std::size_t FileSizeLimit(FileKind kind);

struct FileRead {
    std::string text;     // the whole file when read
    std::string reason;   // empty when read, else why not: "it is a FIFO, not a regular file"
    int openError = 0;    // errno of a failed open (ENOENT: there is no such file)

    bool Ok() const { return reason.empty(); }
    bool Missing() const;
};

FileRead ReadGuardedFile(FileKind kind, const std::filesystem::path& path);

// The one-line message for a read that failed: "PATH: cannot read the scene file (it is a
// FIFO, not a regular file)", or "PATH: cannot open the scene file (No such file or directory)".
std::string FileReadMessage(FileKind kind, const std::filesystem::path& path, const FileRead& read);

// Reads the file or throws E (constructed from the one-line message).
template <class E>
std::string ReadGuardedFileOr(FileKind kind, const std::filesystem::path& path) {
    FileRead read = ReadGuardedFile(kind, path);
    if (!read.Ok()) throw E(FileReadMessage(kind, path, read));
    return std::move(read.text);
}

} // namespace ember
