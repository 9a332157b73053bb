#include "game/fire/FireChooser.hpp"

#include "engine/Engine.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/flow/VariablesSaver.hpp"

#include <algorithm>

namespace emberlane {

namespace {
template <class T>
const T* At(const std::vector<T>& list, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
} // namespace

void FireChooser::VisitFields(ember::FieldVisitor& v) {
    v("_currentSkinIndexes", _currentSkinIndexes);
    v("_fireFxs", _fireFxs);
    v("_rageFireFxs", _rageFireFxs);
    v("_fireMaterials", _fireMaterials);
    v("_colors", _colors);
    v("_keeper", _keeper);
    v("_meshRenderer", _meshRenderer);
    v("_isForced", _isForced);
}

void FireChooser::VisitNeeds(ember::SceneNeeds& n) const {
    if (!_isForced) n.Singleton<VariablesSaver>("to know which skins are unlocked");
    const auto skins = static_cast<int32_t>(_colors.size());
    if (_isForced)
        n.Rule(_currentSkinIndexes >= 0 && _currentSkinIndexes < skins, "_currentSkinIndexes",
               "the forced skin " + std::to_string(_currentSkinIndexes) + " is not one of the skins (" +
                   (skins == 0 ? std::string("_colors names none") : "0 to " + std::to_string(skins - 1)) + ")");
}

LightColor FireChooser::ColorOf(int32_t skin) const {
    if (const LightColor* color = At(_colors, skin)) return *color;
    return LightColor::Red;
}

void FireChooser::Start() {
    // The keeper on this object; the scene's reference only when the chooser sits elsewhere.
    if (FireKeeper* own = GetComponent<FireKeeper>()) _keeper = own;
    if (!_isForced) {
        const VariablesSaver* saver = VariablesSaver::Instance();
        // Without saved variables nothing is known to be unlocked but the first skin.
        if (!saver) ember::GameLog().Error("FireChooser: the scene has no VariablesSaver; wearing the first skin");
        int32_t unlocked = saver ? saver->GetCurrentSkin() : 0;
        // A store that unlocked more skins than this level defines must not pick a skin
        // the level cannot show.
        if (!_colors.empty()) unlocked = std::min(unlocked, static_cast<int32_t>(_colors.size()) - 1);
        _currentSkinIndexes = ember::Engine::Current().Rng().Range(0, unlocked + 1);
    }
    SetSkin();
}

void FireChooser::SetSkin() {
    const int32_t i = _currentSkinIndexes;
    if (const auto* fx = At(_fireFxs, i); fx && *fx) (*fx)->SetActive(true);
    if (const auto* fx = At(_rageFireFxs, i); fx && *fx) (*fx)->SetActive(true);
    if (ember::MeshRenderer* body = _meshRenderer.Get()) {
        if (const std::string* material = At(_fireMaterials, i))
            body->SetMaterials(std::vector<std::string>(body->MaterialCount(), *material));
    }
    const LightColor color = ColorOf(i);
    // Before the announcement: a lantern that colours itself from it may be touched
    // right after, and must find the keeper already wearing the skin's colour.
    if (FireKeeper* keeper = _keeper.Get()) keeper->ChangeColor(color);
    ember::Bus().Publish(
        GameMessage(this, GameMessage::Type::SKIN_CHOSEN, ember::Payload::Int(static_cast<int32_t>(color))));
}

EMBER_REGISTER_COMPONENT(FireChooser);

} // namespace emberlane
