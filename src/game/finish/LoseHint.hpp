#pragma once
// The lose screen's hint, chosen by how the level was lost: the flame burned out on the
// track, an obstacle knocked the last of it out, it fell into a gap, or the finish
// lantern was tapped too high (it burned) or left too low (its fire died). It listens
// to the run's messages, keeps the cause, and writes the matching line on its label
// when the level is lost.
#include "engine/scene/Component.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ember {
class Text;
}

namespace emberlane {

enum class LossCause : int32_t { None, BurnedOut, KnockedOut, FellIntoGap, LanternTooHigh, LanternTooLow };

class LoseHint final : public ember::Component {
    EMBER_COMPONENT(LoseHint)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    LossCause Cause() const { return _cause; }
    const std::string& HintFor(LossCause cause) const;

protected:
    // Gives the label room for the longest hint while the scene loads: the hint is
    // written in the frame the lose screen shows.
    void OnJoinScene() override;
    void Start() override;

private:
    LossCause Decide() const;

    ember::Ref<ember::Text> _text;
    std::string _burnedOut = "Your flame burned out. Catch lanterns of your colour to feed it";
    std::string _knockedOut = "Knocked out! Steer clear of rocks and of lanterns in other colours";
    std::string _fellIntoGap = "You fell into a gap. Swipe to a lane that has ground";
    std::string _tooHigh = "The lantern burned! Tap gently, just enough to keep it afloat";
    std::string _tooLow = "The lantern sank. Tap steadily to keep it afloat";
    LossCause _cause = LossCause::None;
    // The last obstacle that took fire, and in which frame: an extinction right after
    // it is that obstacle's doing, a later one the flame burning down.
    LossCause _lastHit = LossCause::None;
    uint64_t _lastHitFrame = 0;
    bool _extinguished = false;
    uint64_t _extinguishedFrame = 0;
    LossCause _miniGame = LossCause::None; // how the mini-game was lost, if it was
    bool _lost = false;
};

} // namespace emberlane

template <>
struct ember::EnumNames<emberlane::LossCause> {
    static constexpr std::array<std::string_view, 6> names{"None",        "BurnedOut",      "KnockedOut",
                                                           "FellIntoGap", "LanternTooHigh", "LanternTooLow"};
};
