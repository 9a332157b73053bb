#pragma once
// Picks the flame's skin for the level at the first frame, a random unlocked one or a
// fixed one, shows its effects and material, gives its colour to the fire keeper and
// announces it with SKIN_CHOSEN so every lantern can take its own colour.
#include "engine/scene/Component.hpp"
#include "game/track/LightColor.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ember {
class GameObject;
class MeshRenderer;
} // namespace ember

namespace emberlane {

class FireKeeper;

class FireChooser final : public ember::Component {
    EMBER_COMPONENT(FireChooser)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    int32_t CurrentSkinIndex() const { return _currentSkinIndexes; }
    // The colour of skin i; Red for a name the list does not hold.
    LightColor ColorOf(int32_t skin) const;

protected:
    void Start() override;

private:
    void SetSkin();

    int32_t _currentSkinIndexes = 0;
    std::vector<ember::Ref<ember::GameObject>> _fireFxs;
    std::vector<ember::Ref<ember::GameObject>> _rageFireFxs;
    std::vector<std::string> _fireMaterials;
    // Colour names ("Red", "Green", "Blue"), one per skin.
    std::vector<LightColor> _colors;
    ember::Ref<FireKeeper> _keeper;
    ember::Ref<ember::MeshRenderer> _meshRenderer;
    bool _isForced = false;
};

} // namespace emberlane
