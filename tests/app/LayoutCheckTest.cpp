// `emberlane check --layout` on the shipped game and on tiny scenes with labels that
// cannot fit: each is named with its scene, screen and object path, and the exit
// status says so.
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <string>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kBin = EMBERLANE_BIN;

TEST(LayoutCheck, EveryShippedLabelFitsOnEveryPhoneScreen) {
    const auto r = ember::test::RunProcess(kBin, {"check", "--layout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("every label fits"));
}

struct Row {
    const char* name;
    const char* label; // the label object's JSON, inside a panel as large as the canvas
    const char* screen;
    bool reported;
    const char* says;
};

class LayoutCheckTest : public ::testing::TestWithParam<Row> {};

TEST_P(LayoutCheckTest, ALabelThatDoesNotFitIsNamed) {
    const auto dir = ember::test::TempDir();
    const std::string scene = (dir / "panel.json").string();
    std::ofstream(scene) << R"({"objects": [{"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "size": [1080, 1920, 0]}], "children": [)"
                         << GetParam().label << "]}]}]}";
    const auto r = ember::test::RunProcess(kBin, {"check", "--layout", scene});
    const std::string line = scene + " (" + GetParam().screen + "): object \"Hud/Panel/Label\"";
    if (GetParam().reported) {
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr(line));
        EXPECT_THAT(r.err, HasSubstr(GetParam().says));
    } else {
        EXPECT_THAT(r.err, Not(HasSubstr(line))) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LayoutCheckTest,
    ::testing::Values(
        // Wraps and shrinks into its rectangle: fine.
        Row{"Fits",
            R"({"name": "Label", "components": [{"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "Text", "text": "Tap to keep the lantern afloat, not too hard", "fontSize": 60}]})",
            "390x844", false, ""},
        // Made too long: even at its minimum size it runs past its rectangle.
        Row{"TooLong",
            R"({"name": "Label", "components": [{"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "Text", "text": "A hint that goes on and on and on, far longer than any panel of a phone could ever hold at once",
                 "fontSize": 60, "minFontSize": 50}]})",
            "320x568", true, "does not fit its"},
        // Its rectangle is wider than the panel it sits in, and the text starts at its edge.
        Row{"PastItsParent",
            R"({"name": "Label", "components": [{"type": "RectTransform", "size": [1200, 200, 0]},
                {"type": "Text", "text": "LEFT", "fontSize": 60, "alignment": "Left"}]})",
            "360x640", true, "past its parent \"Hud/Panel\""},
        // Under the notch: out of the safe area on the notched phone, fine on the other.
        Row{"UnderTheNotch",
            R"({"name": "Label", "position": [0, 860, 0], "components": [{"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "Text", "text": "TOP", "fontSize": 60}]})",
            "390x844", true, "out of the screen's safe area"},
        Row{"NoNotch",
            R"({"name": "Label", "position": [0, 860, 0], "components": [{"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "Text", "text": "TOP", "fontSize": 60}]})",
            "360x640", false, ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
