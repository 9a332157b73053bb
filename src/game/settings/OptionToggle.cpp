/*
 * Shows one player option as text and colour and flips it on request. The _option string is looked
 * up in kPlayerOptionKeys, and the state is read from the engine's settings each time, so no copy
 * of it is kept here.
 */
#include "game/settings/OptionToggle.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace emberlane {

void OptionToggle::VisitFields(ember::FieldVisitor& v) {
    v("_option", _option);
    v("_stateText", _stateText);
    v("_switch", _switch);
    v("_onText", _onText);
    v("_offText", _offText);
    v("_onColor", _onColor);
    v("_offColor", _offColor);
}

void OptionToggle::VisitNeeds(ember::SceneNeeds& n) const {
    std::string known;
    // Builds a quoted list for the message: keys a and b come out as "a", "b".
    for (const PlayerOptionKey& k : kPlayerOptionKeys) known += (known.empty() ? "\"" : ", \"") + std::string(k.key) + "\"";
    n.Rule(Option().has_value(), "_option", "must be one of " + known + ", not \"" + _option + "\"");
    n.Reference("_stateText", _stateText);
}

void OptionToggle::VisitOperations(ember::OperationVisitor& v) { v("Toggle", [this] { Toggle(); }); }

std::optional<PlayerOption> OptionToggle::Option() const {
    for (const PlayerOptionKey& k : kPlayerOptionKeys)
        if (k.key == _option) return k.option;
    return std::nullopt;
}

// An unknown key reads as off. The namespace prefix is needed because a plain IsOn would find this
// member instead of the free function.
bool OptionToggle::IsOn() const {
    const auto option = Option();
    return option && emberlane::IsOn(ember::Engine::Current().Settings(), *option);
}

void OptionToggle::Start() { Show(); }

// Show comes after SetOn because it reads the state back from the settings.
void OptionToggle::Toggle() {
    const auto option = Option();
    if (!option) return;
    SetOn(ember::Engine::Current().Settings(), *option, !IsOn());
    Show();
}

void OptionToggle::Show() {
    const bool on = IsOn();
    if (ember::Text* text = _stateText.Get()) text->SetText(on ? _onText : _offText);
    if (ember::Image* image = _switch.Get()) image->SetColor(on ? _onColor : _offColor);
}

EMBER_REGISTER_COMPONENT(OptionToggle);

} // namespace emberlane
