#pragma once
// What the player hears of the run: listens on the bus (and to the finish's taps and
// the buttons) and plays one cue per event. Each field names the sound a cue plays, so
// a designer can remap a cue in a scene or a prefab override; an empty name keeps the
// cue silent (it is still recorded in the trace). Feeds and coins climb in pitch while
// they come in a streak. Sound is heard only while the player's Sound option is on.
#include "engine/audio/SoundBank.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace emberlane {

class Finisher;

enum class Cue : uint8_t {
    Feed, Drain, Hit, Fall, Spark, Coin, Rage, RageEnd, Finish, Tap, Win, Lose, Button, Hop
};
// The cue's name in the trace and in the field names.
inline constexpr std::array<std::string_view, 14> kCueNames{
    "feed", "drain", "hit", "fall", "spark", "coin", "rage", "rage_end", "finish", "tap", "win", "lose", "button", "hop"};

class SoundCues final : public ember::Component {
    EMBER_COMPONENT(SoundCues)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void Play(Cue cue, float pan = 0);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // Semitones above the sound for the n-th play in a streak (0 for the first).
    float StreakStep(Cue cue);

    // Each cue plays the sound of its own name unless the scene says otherwise.
    std::array<std::string, kCueNames.size()> _sounds = [] {
        std::array<std::string, kCueNames.size()> n;
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = std::string(kCueNames[i]);
        return n;
    }();
    float _streakWindow = 1.5f;  // seconds without a feed that end a streak
    float _feedStep = 2;         // semitones per feed in a streak
    float _coinWindow = 0.6f;
    float _coinStep = 1;
    float _streakLimit = 12;     // the highest a streak climbs, semitones

    std::array<ember::audio::SoundId, kCueNames.size()> ids_{};
    ember::Ref<Finisher> finisher_;
    uint32_t tapsHeard_ = 0;
    int feedStreak_ = 0, coinStreak_ = 0;
    double lastFeed_ = -1e9, lastCoin_ = -1e9;
};

} // namespace emberlane
