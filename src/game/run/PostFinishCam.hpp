#pragma once
// On the post-finish camera: after a won finish it switches its rig on, follows for
// `_followTime` seconds and then lets go, so the view settles over the winner's end of
// the track. A lost finish leaves the rig off.
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class VirtualCamera;
} // namespace ember

namespace emberlane {

class PostFinishCam final : public ember::Component {
    EMBER_COMPONENT(PostFinishCam)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void Activate(bool isWin);
    float FollowTime() const { return _followTime; }

protected:
    void Start() override;

private:
    ember::Routine Following(ember::VirtualCamera& vcam);

    ember::Ref<ember::VirtualCamera> _vcam;
    float _followTime = 4;
};

} // namespace emberlane
