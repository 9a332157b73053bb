#pragma once
// `emberlane check --layout`: lays out every label of every shipped scene (or the
// scenes given) on the phone screens the game is made for, with the HUD font, wrapping
// and shrinking as the renderer does, and lists each label that still does not fit:
// text that runs past its own rectangle at the minimum size, past its parent's
// rectangle, or out of the screen's safe area. Panels are laid out where the scene puts
// them, which is where they show (show/hide components push them away from there).
#include "engine/ui/Canvas.hpp"

#include <string>
#include <vector>

namespace emberlane {

struct LayoutScreen {
    int width, height;  // CSS pixels
    ember::SafeInsets insets; // CSS pixels: notches and rounded corners
};

// 320x568 to 430x932, the notched ones with their insets.
const std::vector<LayoutScreen>& PhoneScreens();

// One line per overflowing label, "FILE (WxH): object \"PATH\": ..."; empty when every
// label fits. Problems loading a scene are reported as `emberlane check` reports them.
std::vector<std::string> CheckLayout(const std::string& assets, const std::vector<std::string>& files);

} // namespace emberlane
