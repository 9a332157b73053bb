#pragma once
// The win screen's skin caption tells the truth: while a skin is still to be won it
// reads as the scene has it ("NEW FLAME" over the unlock bar); once every skin is the
// player's it says so and puts away the bar and its percentage, which would otherwise
// keep filling towards a flame that never comes.
#include "engine/scene/Component.hpp"

#include <string>
#include <vector>

namespace ember {
class Text;
}

namespace emberlane {

class SkinProgress;

class WinCaption final : public ember::Component {
    EMBER_COMPONENT(WinCaption)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    void Start() override;

private:
    void Apply();

    ember::Ref<SkinProgress> _skinProgress;
    ember::Ref<ember::Text> _caption;
    std::string _allUnlockedText = "ALL FLAMES UNLOCKED";
    std::vector<ember::Ref<ember::GameObject>> _hideWhenAllUnlocked;
};

} // namespace emberlane
