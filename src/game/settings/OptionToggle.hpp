#pragma once
// One row of the settings panel: a player option (by its stored key, "Sound", "Music",
// "Vibration" or "Colour marks") shown as ON or OFF, flipped by the row's button. The
// choice is written through at once; the game parts that use it read it from the store.
#include "engine/math/Color.hpp"
#include "engine/scene/Component.hpp"
#include "game/settings/PlayerOptions.hpp"

#include <optional>
#include <string>

namespace ember {
class Image;
class Text;
} // namespace ember

namespace emberlane {

class OptionToggle final : public ember::Component {
    EMBER_COMPONENT(OptionToggle)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    void Toggle();
    bool IsOn() const;

protected:
    void Start() override;

private:
    std::optional<PlayerOption> Option() const;
    void Show();

    std::string _option;
    ember::Ref<ember::Text> _stateText;
    ember::Ref<ember::Image> _switch;
    std::string _onText = "ON";
    std::string _offText = "OFF";
    ember::Color _onColor{1.0f, 0.71f, 0.35f, 1};
    ember::Color _offColor{0.3f, 0.27f, 0.36f, 1};
};

} // namespace emberlane
