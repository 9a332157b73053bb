#include "game/audio/LevelMusic.hpp"

#include "engine/Engine.hpp"
#include "engine/audio/AudioMath.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

namespace {

// The steps of a pattern: words between spaces, bar lines left out.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '|')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '|') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A step this far behind the frame is dropped rather than played late (a frame that
// took a leap of game time): the tune keeps its beat instead of piling up notes.
constexpr double kLateLimit = 0.25;

} // namespace

void LevelMusic::VisitFields(ember::FieldVisitor& v) {
    v("_tempo", _tempo);
    v("_stepsPerBeat", _stepsPerBeat);
    v("_instruments", _instruments);
    v("_patterns", _patterns);
    v("_gains", _gains);
}

std::optional<LevelMusic::Step> LevelMusic::ParseStep(std::string_view t) {
    if (t == ".") return Step{};
    static constexpr int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (t.size() < 2 || t.size() > 3 || t[0] < 'A' || t[0] > 'G') return std::nullopt;
    int semitone = kPitchClass[t[0] - 'A'];
    std::size_t i = 1;
    if (t.size() == 3) {
        if (t[1] == '#') ++semitone;
        else if (t[1] == 'b') --semitone;
        else return std::nullopt;
        i = 2;
    }
    if (t[i] < '0' || t[i] > '8') return std::nullopt;
    const int midi = (t[i] - '0' + 1) * 12 + semitone;
    return Step{false, static_cast<float>(440.0 * ember::audio::SemitonesToRatio(midi - 69))};
}

std::vector<std::pair<std::string, std::string>> LevelMusic::Problems() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (_patterns.empty()) return out; // no tune: nothing else matters
    if (!(_tempo >= 20 && _tempo <= 300)) out.emplace_back("_tempo", "a tempo from 20 to 300 beats a minute");
    if (_stepsPerBeat < 1 || _stepsPerBeat > 8) out.emplace_back("_stepsPerBeat", "from 1 to 8 steps a beat");
    if (_instruments.size() != _patterns.size())
        out.emplace_back("_instruments", "one instrument per pattern: " + std::to_string(_patterns.size()) +
                                             " patterns, " + std::to_string(_instruments.size()) + " instruments");
    if (!_gains.empty() && _gains.size() != _patterns.size())
        out.emplace_back("_gains", "one gain per pattern, or none: " + std::to_string(_patterns.size()) + " patterns, " +
                                       std::to_string(_gains.size()) + " gains");
    for (std::size_t i = 0; i < _gains.size(); ++i)
        if (!(_gains[i] >= 0 && _gains[i] <= 4)) out.emplace_back("_gains/" + std::to_string(i), "a gain from 0 to 4");
    // A run without a sounds file is silent, not wrong.
    const ember::audio::SoundBank* bank = ember::Engine::HasCurrent() ? &ember::Engine::Current().Audio().Bank() : nullptr;
    if (bank && bank->Size() > 0)
        for (std::size_t i = 0; i < _instruments.size(); ++i)
            if (auto problem = bank->Check(_instruments[i]))
                out.emplace_back("_instruments/" + std::to_string(i), "instrument: " + *problem);
    for (std::size_t i = 0; i < _patterns.size(); ++i) {
        const auto tokens = Tokens(_patterns[i]);
        if (tokens.empty()) out.emplace_back("_patterns/" + std::to_string(i), "a pattern needs at least one step");
        for (std::size_t k = 0; k < tokens.size(); ++k)
            if (!ParseStep(tokens[k])) {
                out.emplace_back("_patterns/" + std::to_string(i),
                                 "step " + std::to_string(k + 1) + " \"" + std::string(tokens[k]) +
                                     "\" is neither a note (C4, F#3, Bb2) nor a rest \".\"");
                break;
            }
    }
    return out;
}

void LevelMusic::VisitNeeds(ember::SceneNeeds& n) const {
    for (const auto& [field, what] : Problems()) n.Rule(false, field, what);
}

void LevelMusic::Start() {
    ember::Engine& engine = ember::Engine::Current();
    patterns_.clear();
    playing_ = false;
    engine.Audio().SetDucked(false); // a level ended under the finish must not start low
    if (_patterns.empty()) return;
    // A tune the checker would refuse plays nothing rather than part of itself.
    if (const auto problems = Problems(); !problems.empty()) {
        engine.GetLog().Error("LevelMusic: " + problems.front().first + ": " + problems.front().second);
        return;
    }
    for (std::size_t i = 0; i < _patterns.size(); ++i) {
        Pattern p;
        p.sound = engine.Audio().Bank().Find(_instruments[i]);
        p.gain = _gains.empty() ? 1.0f : _gains[i];
        for (std::string_view token : Tokens(_patterns[i])) p.steps.push_back(*ParseStep(token));
        patterns_.push_back(std::move(p));
    }
    stepSeconds_ = 60.0 / (static_cast<double>(_tempo) * _stepsPerBeat);
    // The first step falls on the next frame, so it is placed like every other.
    startTime_ = engine.Time().time + static_cast<double>(engine.Time().fixedDeltaTime);
    nextStep_ = 0;
    playing_ = true;

    engine.Bus()
        .Receive<GameMessage>()
        .Subscribe([this](const GameMessage& m) {
            ember::audio::AudioSystem& audio = ember::Engine::Current().Audio();
            // Ducked from the finish on, through the mini-game and the win or lose phrase
            // (a flame that burns out on the track loses without a finish).
            if (m.type == GameMessage::Type::FINISH_GAME_START || m.type == GameMessage::Type::FINISH_GAME_FINISH)
                audio.SetDucked(true);
            else if (m.type == GameMessage::Type::FINISH_SCREEN_SHOW) {
                playing_ = false;
                audio.StopMusic();
            }
        })
        .AddTo(*this);
}

void LevelMusic::LateUpdate() {
    if (!playing_) return;
    ember::Engine& engine = ember::Engine::Current();
    const double now = engine.Time().time;
    // Every step that begins before the next frame's mix ends, each on its own sample;
    // the mix up to this frame's time is already made.
    const double horizon = now + static_cast<double>(engine.Time().fixedDeltaTime);
    for (;;) {
        const double at = startTime_ + static_cast<double>(nextStep_) * stepSeconds_;
        if (at > horizon) break;
        if (at >= now - kLateLimit)
            for (const Pattern& p : patterns_) {
                const Step& s = p.steps[static_cast<std::size_t>(nextStep_ % static_cast<long long>(p.steps.size()))];
                if (!s.rest) engine.Audio().Note(p.sound, s.hz, p.gain, at);
            }
        ++nextStep_;
    }
}

void LevelMusic::OnDestroy() {
    if (!ember::Engine::HasCurrent()) return;
    ember::Engine::Current().Audio().StopMusic();
    ember::Engine::Current().Audio().SetDucked(false);
}

EMBER_REGISTER_COMPONENT(LevelMusic);

} // namespace emberlane
