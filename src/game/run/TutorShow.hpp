#pragma once
// The tutorial swipe prompt on a trigger volume of the track: whatever enters it fades
// the prompt in, slows the lane runner almost to a standstill and locks the direction
// opposite to the one it asks for. The swipe it asks for (which the lane runner has
// already acted on) fades the prompt out, sets the run speed to a fixed value (5 unless
// the scene gives its level's own) and unlocks.
#include "engine/scene/Component.hpp"

namespace ember {
class Collider;
}

namespace emberlane {

class Positioneer;
class ShowNHideOpacity;

class TutorShow final : public ember::Component {
    EMBER_COMPONENT(TutorShow)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void TriggerAction(ember::Collider& other);
    void SwipeCheck(float input);

    // What a player sees: whether the prompt is asking, and which way.
    bool IsPrompting() const { return _disposables.Count() > 0; }
    bool AsksLeft() const { return _leftSwipe; }
    std::size_t SwipeSubscriptions() const { return _disposables.Count(); }
    ShowNHideOpacity* Prompt() const { return _opacity.Get(); }

protected:
    void Start() override;

private:
    ember::Ref<Positioneer> _positioneer;
    float _speedNew = 0.01f;
    // The speed the run goes on at after the asked swipe: not the speed before the prompt
    // (a rage or a spark may have been running), but the level's own, 5 unless a level
    // that runs at another speed says so.
    float _speedOld = 5;
    ember::Ref<ShowNHideOpacity> _opacity;
    bool _leftSwipe = false;
    ember::SubscriptionBag _disposables;
};

} // namespace emberlane
