#pragma once
// The tutorial prompt's second voice: a prompt that is ignored asks again. While its
// TutorShow prompts, a hand on the prompt shows the swipe it wants, over and over. When
// the asked swipe has not come `_nudgeAfter` seconds after the prompt appeared, or
// right after a swipe the other way (which the locked runner refuses without a sign),
// the prompt pops and the phone gives a soft tick, and again every `_nudgeEvery`
// seconds until the player answers.
//
// An asked swipe that comes while the prompt still fades in ends the lesson, but its
// hide is dropped while the fade-in runs, which would leave the prompt on screen for
// the rest of the level: the nudge hides it once the fade-in is over. A flame that goes
// out while the prompt waits ends the nudges and the prompt with it.
//
// It also keeps the prompt's backing soft: the backing's alpha follows the label's,
// scaled down to `_backingOpacity`, so the backing fades in and out with the prompt
// (whose fade sets every image it holds to the same alpha) and never becomes a dark bar
// over the track.
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace ember {
class Image;
class Text;
} // namespace ember

namespace emberlane {

class Bumper;
class InputManager;
class TutorShow;

class TutorNudge final : public ember::Component {
    EMBER_COMPONENT(TutorNudge)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Nudges since the scene began, over every showing of the prompt.
    int32_t Nudges() const { return _nudges; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Nudge();
    void MoveHand(float direction);
    void RestHand();

    ember::Ref<TutorShow> _tutor;
    ember::Ref<InputManager> _input; // found at the first frame
    ember::Ref<Bumper> _bumper;           // the prompt's pop
    ember::Ref<ember::Transform> _hand;   // slides the asked way; may be none
    ember::Ref<ember::Text> _label;       // whose alpha the backing follows
    ember::Ref<ember::Image> _backing;    // may be none
    float _backingOpacity = 0.6f;
    float _nudgeAfter = 3;
    float _nudgeEvery = 3;
    float _handTravel = 140; // canvas pixels the hand slides
    float _handPeriod = 1.2f;

    bool _prompting = false;
    bool _hidePending = false; // answered during the fade-in: hide once it is over
    bool _runStarted = false;
    bool _runOver = false; // the flame went out: the input stopped after it ran
    float _elapsed = 0;   // since the prompt appeared
    float _nextNudge = 0; // when, in _elapsed, the next nudge comes
    int32_t _nudges = 0;
    float _handTime = 0;
    float _handRestX = 0;
};

} // namespace emberlane
