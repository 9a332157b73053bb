// Sliders keep their value inside their range, whichever way round it is given, and
// round it when they hold whole numbers.
#include "engine/ui/Slider.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <limits>

namespace {

// Puts a Slider on a bare object, or loads one from scene JSON, and reads back its value and its
// place in the range as a share from 0 to 1. The first test walks a table, setting the ends and
// the whole-number flag directly before SetValue. The second takes one slider through a load,
// SetRange and SetNormalizedValue, so the order of the steps matters: 0.25 gives 0.5 because the
// range is 0 to 2 by then.
TEST(SliderTest, SetValueClampsIntoTheRange) {
    struct Case {
        const char* what;
        float min, max;
        bool whole;
        float set;
        float expected;
        float normalized;
    };
    // Comparisons with NaN are false, so a plain clamp can let it through; the table expects the
    // low end, 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"inside", 0, 1, false, 0.25f, 0.25f, 0.25f},
        {"below", 0, 1, false, -0.5f, 0, 0},
        {"above", 0, 1, false, 1.5f, 1, 1},
        {"other range", 10, 20, false, 12.5f, 12.5f, 0.25f},
        {"reversed range", 1, 0, false, 1.5f, 1, 0},
        {"whole numbers round", 0, 10, true, 3.6f, 4, 0.4f},
        {"whole numbers clamp", 0, 10, true, 12.2f, 10, 1},
        {"no whole number in range", 0.2f, 0.8f, true, 0.5f, 0.5f, 0.5f},
        {"empty range", 3, 3, false, 7, 3, 0},
        {"NaN", 0, 1, false, nan, 0, 0},
    };
    for (const Case& c : cases) {
        ember::test::TestEngine t;
        auto& slider = t.Scene().CreateObject("Bar").AddComponent<ember::Slider>();
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.expected) << c.what;
        // The share is measured from minValue: in the range 1 to 0, a value held at 1 gives 0. The
        // range 3 to 3 has no width to divide by and must give 0 as well.
        EXPECT_NEAR(slider.NormalizedValue(), c.normalized, 1e-6f) << c.what;
    }
}

TEST(SliderTest, RangeChangesAndSceneValuesAreKeptInRange) {
    ember::test::TestEngine t;
    t.LoadScene(R"({"objects": [{"name": "Bar", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 5, "value": 9}]}]})");
    auto& slider = t.Find<ember::Slider>("Bar");
    EXPECT_EQ(slider.Value(), 5.0f);
    slider.SetRange(0, 2);
    EXPECT_EQ(slider.Value(), 2.0f);
    slider.SetNormalizedValue(0.25f);
    EXPECT_EQ(slider.Value(), 0.5f);
}

} // namespace
