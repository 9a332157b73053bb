/*
 * Turns bus messages, button clicks and finish taps into audio cues. Start resolves the configured
 * sound names to ids before it subscribes, and the subscriptions then choose a cue by message type
 * and often by what the sender's object carries. Taps do not come over the bus: LateUpdate polls
 * the Finisher's counter and also passes the player's sound and music options on to the audio
 * system. Everything ends in Play, which adds the streak pitch and uses the cue's number as index
 * into the names and the ids, so the enumeration and kCueNames must keep the same order.
 */
#include "game/audio/SoundCues.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/Finisher.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/settings/PlayerOptions.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Obstacle.hpp"

#include <algorithm>

namespace emberlane {

namespace {
std::string FieldName(std::size_t i) { return "_" + std::string(kCueNames[i]); }
} // namespace

void SoundCues::VisitFields(ember::FieldVisitor& v) {
    // Built on the first call and shared by all instances; Cue::RageEnd, for example, gives
    // "_rage_end".
    static const std::array<std::string, kCueNames.size()> names = [] {
        std::array<std::string, kCueNames.size()> n;
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = FieldName(i);
        return n;
    }();
    for (std::size_t i = 0; i < _sounds.size(); ++i) v(names[i], _sounds[i]);
    v("_streakWindow", _streakWindow);
    v("_feedStep", _feedStep);
    v("_coinWindow", _coinWindow);
    v("_coinStep", _coinStep);
    v("_streakLimit", _streakLimit);
}

void SoundCues::VisitNeeds(ember::SceneNeeds& n) const {
    if (!ember::Engine::HasCurrent()) return;
    const ember::audio::SoundBank& bank = ember::Engine::Current().Audio().Bank();
    if (bank.Size() == 0) return; // a run without a sounds file is silent, not wrong
    // An empty name is a deliberately silent cue, so it is not reported.
    for (std::size_t i = 0; i < _sounds.size(); ++i)
        if (!_sounds[i].empty())
            if (auto problem = bank.Check(_sounds[i])) n.Rule(false, FieldName(i), *problem);
}

void SoundCues::Start() {
    ember::Engine& engine = ember::Engine::Current();
    // Set here too, so cues raised before the first LateUpdate already follow the options.
    engine.Audio().SetSoundOn(IsOn(engine.Settings(), PlayerOption::Sound));
    engine.Audio().SetMusicOn(IsOn(engine.Settings(), PlayerOption::Music));
    for (std::size_t i = 0; i < _sounds.size(); ++i)
        ids_[i] = _sounds[i].empty() ? ember::audio::kNoSound : engine.Audio().Bank().Find(_sounds[i]);
    finisher_ = ember::Ref<Finisher>(Object().GetScene().FindFirstActive<Finisher>());
    // Taps already counted by now are taken as heard; otherwise the first LateUpdate would play
    // them all at once.
    tapsHeard_ = finisher_ ? static_cast<uint32_t>(finisher_->CountedTaps()) : 0;

    auto& bus = engine.Bus();
    bus.Receive<FireMessage>()
        .Subscribe([this](const FireMessage& m) {
            switch (m.type) {
            case FireMessage::Type::INCREASE_FIRE:
                if (SenderCarries<Lantern>(m)) Play(Cue::Feed);
                break;
            case FireMessage::Type::DECREASE_FIRE:
                // The first match wins: an object carrying both a GapObstacle and an Obstacle
                // plays Fall, not Hit. A loss from any other sender plays nothing.
                if (SenderCarries<Lantern>(m)) Play(Cue::Drain);
                else if (SenderCarries<GapObstacle>(m)) Play(Cue::Fall);
                else if (SenderCarries<Obstacle>(m)) Play(Cue::Hit);
                break;
            case FireMessage::Type::SPEED_UP: Play(Cue::Spark); break;
            case FireMessage::Type::RAGE_START:
                if (SenderCarries<FireKeeper>(m)) Play(Cue::Rage);
                break;
            case FireMessage::Type::RAGE_END:
                if (SenderCarries<FireKeeper>(m)) Play(Cue::RageEnd);
                break;
            default: break;
            }
        })
        .AddTo(*this);
    bus.Receive<MoneyMessage>()
        .Where([](const MoneyMessage& m) { return m.type == MoneyMessage::Type::ADD_MONEY; })
        .Subscribe([this](const MoneyMessage&) { Play(Cue::Coin); })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Subscribe([this](const GameMessage& m) {
            // The payload carries the result: true plays Win, false plays Lose.
            if (m.type == GameMessage::Type::FINISH_GAME_START) Play(Cue::Finish);
            else if (m.type == GameMessage::Type::FINISH_GAME_FINISH) Play(m.data.ToBool() ? Cue::Win : Cue::Lose);
        })
        .AddTo(*this);
    bus.Receive<InputMessage>()
        .Where([](const InputMessage& m) { return m.type == InputMessage::Type::INPUT_X_CHANGED; })
        // The swish leans the way the flame hops.
        .Subscribe([this](const InputMessage& m) { Play(Cue::Hop, m.data.ToFloat() < 0 ? -0.35f : 0.35f); })
        .AddTo(*this);
    engine.ButtonClicks().Subscribe([this] { Play(Cue::Button); }).AddTo(*this);
}

void SoundCues::LateUpdate() {
    ember::Engine& engine = ember::Engine::Current();
    // Read every frame, so a switch in the settings panel is heard at once.
    engine.Audio().SetSoundOn(IsOn(engine.Settings(), PlayerOption::Sound));
    engine.Audio().SetMusicOn(IsOn(engine.Settings(), PlayerOption::Music));
    if (Finisher* f = finisher_.Get()) {
        const uint32_t taps = static_cast<uint32_t>(f->CountedTaps());
        // One cue for each tap since the last frame: going from 4 to 7 plays three. A count that
        // has not grown plays nothing.
        for (; tapsHeard_ < taps; ++tapsHeard_) Play(Cue::Tap);
    }
}

// Not a pure query: each call for Feed or Coin advances that cue's streak, so call it once per
// play. The window runs from the previous play, not from the start of the streak. With the default
// fields, feeds at 10.0, 11.0 and 12.0 seconds give 0, 2 and 4 semitones, the seventh in a row
// reaches the limit of 12, and a pause longer than 1.5 seconds starts again at 0.
float SoundCues::StreakStep(Cue cue) {
    const double now = ember::Time().time;
    auto climb = [&](int& streak, double& last, float window, float step) {
        streak = now - last <= static_cast<double>(window) ? streak + 1 : 0;
        last = now;
        return std::min(static_cast<float>(streak) * step, _streakLimit);
    };
    if (cue == Cue::Feed) return climb(feedStreak_, lastFeed_, _streakWindow, _feedStep);
    if (cue == Cue::Coin) return climb(coinStreak_, lastCoin_, _coinWindow, _coinStep);
    return 0;
}

void SoundCues::Play(Cue cue, float pan) {
    const auto i = static_cast<std::size_t>(cue);
    ember::audio::CueParams p;
    // Runs whatever the sound id is, so a silent cue still keeps its streak.
    p.semitones = StreakStep(cue);
    p.pan = pan;
    ember::Engine::Current().Audio().Cue(kCueNames[i], ids_[i], p);
}

EMBER_REGISTER_COMPONENT(SoundCues);

} // namespace emberlane
