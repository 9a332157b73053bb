// The replay format: what is written reads back exactly, a damaged or foreign replay is
// refused with one line, and recording a frame allocates nothing.
#include "app/replay/ByteCoding.hpp"
#include "app/replay/Replay.hpp"
#include "app/replay/ReplayFrames.hpp"
#include "support/AllocationCounter.hpp"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace emberlane {
namespace {

// A run's frames with what a real one has: presses, swipes, idle spells, keys, a
// resize and a change of the safe area.
std::vector<ReplayFrame> SampleFrames() {
    std::vector<ReplayFrame> frames;
    // One frame is carried through the whole loop, so position, held, screen and insets last until
    // something changes them. Only pressed, released and keys are cleared on each pass, which
    // makes them last a single frame.
    ReplayFrame f;
    f.screen = {720, 1280};
    for (int i = 0; i < 400; ++i) {
        f.pointer.pressed = f.pointer.released = false;
        f.keys = 0;
        // The 400 frames are ten cycles of 40: a press at phase 5, six moves at phases 6 to 11, a
        // release at phase 12, and idle frames otherwise.
        const int phase = i % 40;
        if (phase == 5) {
            f.pointer.pressed = f.pointer.held = true;
            f.pointer.x = 0.5f;
            f.pointer.y = 0.37f + 0.001f * static_cast<float>(i);
        } else if (phase > 5 && phase < 12) {
            // The direction alternates by cycle: the first swipe goes from 0.5 to about 0.74, the
            // second from 0.5 to about 0.31.
            f.pointer.x += (i % 80 < 40 ? 0.04f : -0.0317f);
        } else if (phase == 12) {
            f.pointer.held = false;
            f.pointer.released = true;
        }
        // Frames 100, 150 and 151 are phases 20, 30 and 31, all idle, so the key, the resize and
        // the insets each change on a frame where the pointer does nothing.
        if (i == 100) f.keys = 1u << static_cast<unsigned>(ember::Key::Left);
        if (i == 150) f.screen = {1080, 1920};
        if (i == 151) f.insets = {0, 141.f, 0, 85.5f};
        frames.push_back(f);
    }
    return frames;
}

Replay SampleReplay() {
    Replay r;
    r.buildId = "abc123";
    r.content = {{1, 2}, {0xdeadbeef, 0x12345678}};
    r.startIndex = 3;
    r.seed = 0x1234567890abcdefULL;
    r.dt = 0.0199999996f;
    r.screen = {720, 1280};
    r.settings = {{"Level", 4}, {"Sound", 0}, {"Money", -7}};
    // The input bytes and the frame count come from the same recorder, started with the screen and
    // insets the replay itself carries, so the header and the input agree.
    ReplayRecorder rec;
    rec.Begin(r.screen, r.insets);
    for (const ReplayFrame& f : SampleFrames()) rec.Record(f);
    r.frames = rec.Frames();
    r.input = rec.Bytes();
    return r;
}

bool Same(const ReplayFrame& a, const ReplayFrame& b) {
    return a.pointer.pressed == b.pointer.pressed && a.pointer.held == b.pointer.held &&
           a.pointer.released == b.pointer.released && FloatBits(a.pointer.x) == FloatBits(b.pointer.x) &&
           FloatBits(a.pointer.y) == FloatBits(b.pointer.y) && a.keys == b.keys &&
           FloatBits(a.screen.width) == FloatBits(b.screen.width) &&
           FloatBits(a.screen.height) == FloatBits(b.screen.height) && a.insets == b.insets;
}

// Takes the frames through the recorder, the encoder, the decoder and the player. The size limit
// of 400 bytes for 400 frames means less than one byte a frame on average.
TEST(ReplayFormatTest, FramesPlayBackExactlyAsRecorded) {
    const Replay r = SampleReplay();
    const std::vector<ReplayFrame> want = SampleFrames();
    ReplayFramePlayer player(DecodeReplay(EncodeReplay(r)));
    ReplayFrame got;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Stops at the first frame that differs, so the index printed is where playback first
        // departs from the recording.
        ASSERT_TRUE(player.Advance(got)) << i;
        ASSERT_TRUE(Same(got, want[i])) << "frame " << i;
    }
    EXPECT_FALSE(player.Advance(got));
    // Idle frames cost nothing and a swipe's even steps a few bytes each.
    EXPECT_LT(r.input.size(), 400u);
}

TEST(ReplayFormatTest, TextFormRoundTrips) {
    const Replay r = SampleReplay();
    const std::string text = ReplayToText(r);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(ReplayFromText(text), r);
    // Base64 packs three bytes into four characters, so lengths 0 to 6 cover the empty input and
    // each remainder at least twice. The byte values wrap at 256: the second is 240 + 37 = 277,
    // stored as 21.
    for (std::size_t n = 0; n < 7; ++n) {
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0xf0 + i * 37));
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(bytes)), bytes) << n;
    }
}

// The changed version byte must be reported as a version, not as damage, so the decoder has to
// settle the version before it complains about the rest.
TEST(ReplayFormatTest, DamagedOrForeignReplaysAreRefusedWithOneLine) {
    const std::vector<uint8_t> good = EncodeReplay(SampleReplay());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a replay"},
        {"other magic", [](auto& b) { b[0] = 'X'; }, "not a replay"},
        {"newer version", [](auto& b) { b[4] = 2; }, "replay format version 2, this build reads version 1"},
        {"a flipped byte", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "damaged or cut short"},
        {"cut short", [](auto& b) { b.resize(b.size() - 9); }, "damaged or cut short"},
    };
    for (auto& c : cases) {
        // Each case spoils its own copy, so one case's damage does not carry into the next.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        try {
            DecodeReplay(bytes);
            // Reached only when decoding returned without throwing; the failure is recorded and
            // the remaining cases still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ReplayError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.what;
        }
    }
    EXPECT_THROW(ReplayFromText("not base64!"), ReplayError);
}

// The values are spoiled before encoding, so the bytes are whole and the decoder has to refuse the
// values themselves. With frames set to 10, for example, the input still describes 400.
TEST(ReplayFormatTest, ValuesOutOfRangeAreRefusedEvenWithAGoodChecksum) {
    struct Case {
        const char* what;
        std::function<void(Replay&)> spoil;
        const char* message;
    } cases[] = {
        {"zero step", [](Replay& r) { r.dt = 0; }, "frame step"},
        {"no screen", [](Replay& r) { r.screen = {0, 1920}; }, "screen size"},
        {"negative inset", [](Replay& r) { r.insets.top = -3; }, "safe-area insets"},
        {"input past the end", [](Replay& r) { r.frames = 10; }, "runs past its 10 frames"},
        {"input cut mid-frame", [](Replay& r) { r.input.pop_back(); }, "input"},
    };
    for (auto& c : cases) {
        Replay r = SampleReplay();
        c.spoil(r);
        try {
            DecodeReplay(EncodeReplay(r));
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ReplayError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
        }
    }
}

TEST(ReplayFormatTest, RecordingAFrameAllocatesNothing) {
    ReplayRecorder rec;
    rec.Begin({1080, 1920}, {});
    const std::vector<ReplayFrame> frames = SampleFrames();
    // Counting starts here, after Begin and the building of the sample frames, which may allocate.
    // Room for the input of all 20 × 400 = 8,000 frames must therefore be there already, including
    // the screen and inset changes that come again in every round.
    ember::test::AllocationScope scope;
    for (int round = 0; round < 20; ++round)
        for (const ReplayFrame& f : frames) rec.Record(f);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(rec.Frames(), 20u * frames.size());
}

} // namespace
} // namespace emberlane
