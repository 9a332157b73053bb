#pragma once
// The start screen's title: the level about to be played ("LEVEL n", as the level
// label reads) and the flame the player will run with, its icon in the skin's colour
// and its name, as the skin chooser announces it.
#include "engine/math/Color.hpp"
#include "engine/scene/Component.hpp"

#include <string>
#include <vector>

namespace ember {
class Image;
class Text;
} // namespace ember

namespace emberlane {

class StartTitle final : public ember::Component {
    EMBER_COMPONENT(StartTitle)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    // The skin chooser announces the skin from its first-frame handler: the
    // subscription is made at creation so that announcement is heard.
    void Awake() override;
    void Start() override;

private:
    void ShowSkin(int colour);

    ember::Ref<ember::Text> _levelText;
    ember::Ref<ember::Image> _skinIcon;
    ember::Ref<ember::Text> _skinName;
    // By the skin's colour: red, green, blue.
    std::vector<std::string> _skinNames{"RED FLAME", "GREEN FLAME", "BLUE FLAME"};
    std::vector<ember::Color> _skinColors{{1.0f, 0.42f, 0.23f, 1}, {0.35f, 0.88f, 0.48f, 1}, {0.35f, 0.7f, 1.0f, 1}};
};

} // namespace emberlane
