// The one file reader and the one output writer: what they read and refuse, and that a
// refusal never waits on a pipe or reads a device.
#include "engine/platform/GuardedFile.hpp"
#include "engine/platform/OutputFile.hpp"
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace ember;

// Each test works in its own fresh folder, and a path made by a test goes under dir_. TearDown
// deletes that folder whole; remove_all takes away a symbolic link without following it, so the
// link to /dev/zero costs no more than the link.
class GuardedFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::TempDir(); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(GuardedFileTest, ReadsARegularFileUpToItsKindsLimitAndNotAByteMore) {
    for (const FileKind kind : {FileKind::Settings, FileKind::BuildList, FileKind::Materials}) {
        const std::size_t limit = FileSizeLimit(kind);
        const fs::path path = dir_ / "f";
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the read below. trunc matters from the second kind on, because the previous round left f
        // one byte over its own limit.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(limit, 'x');
        const FileRead atLimit = ReadGuardedFile(kind, path);
        EXPECT_TRUE(atLimit.Ok()) << atLimit.reason;
        EXPECT_EQ(atLimit.text.size(), limit);
        std::ofstream(path, std::ios::binary | std::ios::app) << 'x';
        const FileRead over = ReadGuardedFile(kind, path);
        EXPECT_FALSE(over.Ok());
        // A refused file hands back no text at all, so a caller cannot mistake the first part of
        // an oversized file for the whole.
        EXPECT_TRUE(over.text.empty());
        EXPECT_THAT(FileReadMessage(kind, path, over), HasSubstr(path.string() + ": cannot read the "));
        EXPECT_THAT(over.reason, HasSubstr("larger than"));
    }
}

TEST_F(GuardedFileTest, RefusesEverythingButARegularFileWithoutWaitingOrReading) {
    // No process ever opens the other end of this FIFO. A plain blocking open for reading would
    // wait there for a writer, and the test would stall instead of failing.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero");
    // The target is relative, so it resolves inside dir_ to the link itself and following it ends
    // in ELOOP.
    fs::create_symlink("loop", dir_ / "loop");
    fs::create_directory(dir_ / "folder");
    const struct {
        fs::path path;
        const char* reason;
        // Only a path that does not exist counts as missing. A name of 300 characters also finds
        // no file, but it breaks the 255-byte limit usual on Linux and must be reported as an
        // error of its own.
        bool missing;
    } cases[] = {
        {dir_ / "fifo", "it is a FIFO, not a regular file", false},
        {dir_ / "zero", "it is a character device, not a regular file", false},
        {"/dev/urandom", "it is a character device, not a regular file", false},
        {dir_ / "folder", "it is a folder, not a regular file", false},
        {dir_ / "loop", "Too many levels of symbolic links", false},
        {dir_ / std::string(300, 'n'), "File name too long", false},
        {dir_ / "none", "No such file or directory", true},
    };
    for (const auto& c : cases) {
        const FileRead r = ReadGuardedFile(FileKind::Scene, c.path);
        EXPECT_FALSE(r.Ok()) << c.path;
        EXPECT_EQ(r.Missing(), c.missing) << c.path;
        EXPECT_THAT(r.reason, HasSubstr(c.reason));
        const std::string line = FileReadMessage(FileKind::Scene, c.path, r);
        EXPECT_THAT(line, HasSubstr(c.path.string() + ": cannot "));
        EXPECT_THAT(line, HasSubstr("the scene file"));
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

TEST_F(GuardedFileTest, AnOutputRefusesAFifoNobodyReadsAndReportsAFailedWrite) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    std::string error;
    EXPECT_EQ(OutputFile::Open((dir_ / "fifo").string(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr("cannot write " + (dir_ / "fifo").string() + " (it is a FIFO that no process reads)"));
    EXPECT_EQ(OutputFile::Open(dir_.string(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr("Is a directory"));

    // A short output sits in the stream's buffer: only Finish can see it fail.
    auto full = OutputFile::Open("/dev/full", &error);
    // /dev/full opens like any writable file and then fails every write with ENOSPC, so the
    // failure can only come from writing the 12 bytes below.
    ASSERT_NE(full, nullptr) << error;
    full->Write("{\"frame\":0}\n");
    EXPECT_EQ(full->Finish(), "cannot write /dev/full (No space left on device)");

    const fs::path file = dir_ / "out.txt";
    // An empty string means success here, as it does for Finish; otherwise the string is the
    // message.
    EXPECT_EQ(WriteOutputFile(file.string(), "every byte\n"), "");
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "every byte");
}

TEST_F(GuardedFileTest, AnOutputToAFifoWithAReaderIsWrittenInFull) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader end is open before the writer, as a shell's `--trace >(reader)` has it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reader open at once although no writer exists yet. Without it this
    // thread would wait here for a writer that it opens itself a few lines later.
    ASSERT_GE(reader, 0);
    std::string error;
    auto out = OutputFile::Open(fifo.string(), &error);
    ASSERT_NE(out, nullptr) << error;
    out->Write("through the pipe\n");
    EXPECT_EQ(out->Finish(), "");
    char buffer[64] = {};
    // One thread can play both ends because the 17 bytes fit in the pipe's kernel buffer: Finish
    // returns before anything is read.
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // read gives -1 on failure. Raising that to 0 keeps the cast from turning it into a huge
    // length, and the comparison then fails against an empty string.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "through the pipe\n");
}

} // namespace
