// A curve's keys are shared between copies; what a copy reads and how curves compare
// stay those of the keys.
#include "engine/math/AnimationCurve.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ember::AnimationCurve;

TEST(AnimationCurveTest, KeysAreSortedAndTheEndsClamp) {
    const AnimationCurve c({{1, 5, 0, 0}, {0, 2, 0, 0}});
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_EQ(c.Keys().front().time, 0);
    EXPECT_EQ(c.Evaluate(-1), 2);
    EXPECT_EQ(c.Evaluate(2), 5);
}

TEST(AnimationCurveTest, ACopyOutlivesItsOriginalAndReadsTheSame) {
    auto original = std::make_unique<AnimationCurve>(AnimationCurve::EaseInOut(0, 1, 2, 3));
    const AnimationCurve copy = *original;
    const float half = original->Evaluate(1);
    EXPECT_EQ(copy, *original);
    original.reset();
    EXPECT_EQ(copy.Evaluate(1), half);
    EXPECT_EQ(copy, AnimationCurve::EaseInOut(0, 1, 2, 3)); // made apart, the same keys
    EXPECT_NE(copy, AnimationCurve::Linear(0, 1, 2, 3));
}

TEST(AnimationCurveTest, AnEmptyCurveReadsZeroAndEqualsAnother) {
    const AnimationCurve none;
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(AnimationCurve(std::vector<ember::Keyframe>{}).Empty());
    EXPECT_TRUE(none.Keys().empty());
    EXPECT_EQ(none.Evaluate(0.5f), 0);
    EXPECT_EQ(none, AnimationCurve(std::vector<ember::Keyframe>{}));
    EXPECT_NE(none, AnimationCurve::Constant(0));
}

} // namespace
