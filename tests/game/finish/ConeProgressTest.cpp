// The skin-unlock display: the bar of the skin being unlocked is shown and filled, and
// the label reads its percentage.
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/finish/ConeProgress.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using emberlane::ConeProgress;
using ember::test::TestEngine;

namespace {

// Runs ConeProgress over three sliders and a label on a small canvas. View loads the scene, runs
// one frame and finds the parts by path; a test picks a bar, sets the progress, then reads
// sliders, label and active flags. Skin0 and Skin1 start hidden at 0 while Skin2 starts shown at
// 7, so a change to a bar that was not picked can be seen.
const char* kScene = R"({"objects": [
  {"name": "View", "components": [{"type": "Canvas"}, {"type": "ConeProgress",
      "_progressSliders": ["View/Skin0", "View/Skin1", "View/Skin2"], "_progressText": "View/Label"}],
   "children": [
    {"name": "Skin0", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},
    {"name": "Skin1", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},
    {"name": "Skin2", "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100, "value": 7}]},
    {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]}]}
]})";

struct View {
    TestEngine t;
    View() {
        t.LoadScene(kScene);
        t.Frames(1);
    }
    ConeProgress& Cone() { return t.Find<ConeProgress>("View"); }
    // The index must be 0 to 2, the bars that kScene holds; the out-of-range indices below go to
    // ConeProgress and not to this helper.
    ember::Slider& Bar(int i) { return t.Find<ember::Slider>("View/Skin" + std::to_string(i)); }
    bool Shown(int i) { return t.Object("View/Skin" + std::to_string(i)).ActiveSelf(); }
    std::string Label() { return t.Find<ember::Text>("View/Label").GetText(); }
};

TEST(ConeProgressTest, TheChosenBarIsShownAndTheOthersLeftAsTheSceneHasThem) {
    View v;
    // After loading no bar is picked, which reads as -1.
    EXPECT_EQ(v.Cone().ActiveBarIndex(), -1);
    v.Cone().SetActiveConeProgressBar(1);
    EXPECT_EQ(v.Cone().ActiveBarIndex(), 1);
    EXPECT_FALSE(v.Shown(0));
    EXPECT_TRUE(v.Shown(1));
    // Skin2 was already shown in the scene: picking a bar switches that one on and does not hide
    // the rest.
    EXPECT_TRUE(v.Shown(2)) << "left as it was";
}

TEST(ConeProgressTest, TheProgressFillsTheShownBarAndReadsInPercent) {
    struct Case {
        int bar, progress;
        const char* label;
    };
    // With maxValue at 100 the slider takes the progress unscaled, so 45 gives the value 45 and
    // the label "45%". The last row also overwrites the 7 that Skin2 starts with.
    const Case cases[] = {{1, 45, "45%"}, {0, 0, "0%"}, {1, 100, "100%"}, {2, 66, "66%"}};
    for (const Case& c : cases) {
        View v;
        v.Cone().SetActiveConeProgressBar(c.bar);
        v.Cone().SetProgressInConeProgressBar(c.progress);
        EXPECT_EQ(v.Bar(c.bar).Value(), static_cast<float>(c.progress)) << c.label;
        EXPECT_EQ(v.Label(), c.label);
        for (int other = 0; other < 3; ++other) {
            if (other == c.bar) continue;
            EXPECT_EQ(v.Bar(other).Value(), other == 2 ? 7.0f : 0.0f) << c.label;
        }
    }
}

TEST(ConeProgressTest, WithoutABarForTheIndexOnlyTheLabelChanges) {
    // Valid indices are 0 to 2, so these are one below, one just past the end and one far past it.
    for (int index : {-1, 3, 40}) {
        View v;
        v.Cone().SetActiveConeProgressBar(index);
        v.Cone().SetProgressInConeProgressBar(50);
        EXPECT_EQ(v.Label(), "50%") << index;
        // The bars must still hold their scene values, 0, 0 and 7, though the progress was set to
        // 50.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v.Bar(i).Value(), i == 2 ? 7.0f : 0.0f) << index;
    }
}

} // namespace
