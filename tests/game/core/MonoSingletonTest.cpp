// One registered instance per class and scene; a duplicate logs and carries on.
#include "game/core/MonoSingleton.hpp"
#include "support/TestEngine.hpp"

#include "engine/scene/ComponentRegistry.hpp"

#include <gmock/gmock.h>

namespace emberlane::test {

// Gives MonoSingleton two component types to keep apart, then loads scenes holding none, one or
// two HudProbes and compares Instance with the object found by name. HudProbe extends Awake to
// count its own work after the base call. LoaderProbe is put in no scene, so its slot has to stay
// null while HudProbe's is taken.
class HudProbe final : public MonoSingleton<HudProbe> {
    EMBER_COMPONENT(HudProbe)
public:
    int ownWork = 0;

protected:
    void Awake() override {
        MonoSingleton::Awake();
        // Reached for a duplicate too, since the base call returns normally; that is why B ends
        // with ownWork at 1.
        ++ownWork;
    }
};
class LoaderProbe final : public MonoSingleton<LoaderProbe> {
    EMBER_COMPONENT(LoaderProbe)
};
EMBER_REGISTER_COMPONENT(HudProbe);
EMBER_REGISTER_COMPONENT(LoaderProbe);

namespace {

using ember::test::TestEngine;

TEST(MonoSingletonTest, TheFirstRegistersTheSecondLogsAndStillDoesItsOwnWork) {
    TestEngine t;
    t.LoadScene(R"({"objects": [ {"name": "A", "components": [ {"type": "HudProbe"} ]},
                                 {"name": "B", "components": [ {"type": "HudProbe"} ]} ]})");
    EXPECT_EQ(HudProbe::Instance(), &t.Find<HudProbe>("A"));
    EXPECT_EQ(t.Find<HudProbe>("B").ownWork, 1);
    // One line in total also means that A registered without logging anything.
    ASSERT_EQ(t.log.Lines().size(), 1u);
    EXPECT_EQ(t.log.Lines()[0].level, ember::LogLevel::Error);
    EXPECT_EQ(t.log.Lines()[0].text, "There's more than one HudProbe");
    // Each class has its own slot.
    EXPECT_EQ(LoaderProbe::Instance(), nullptr);
}

TEST(MonoSingletonTest, AfterASceneChangeTheNewSceneInstanceIsReturnedNeverTheDestroyedOne) {
    TestEngine t;
    t.LoadScene(R"({"objects": [ {"name": "Old", "components": [ {"type": "HudProbe"} ]} ]})");
    t.LoadScene(R"({"objects": [ {"name": "Empty"} ]})");
    // No HudProbe has replaced Old yet, so the null cannot come from a newer instance taking the
    // slot.
    EXPECT_EQ(HudProbe::Instance(), nullptr);
    t.LoadScene(R"({"objects": [ {"name": "New", "components": [ {"type": "HudProbe"} ]} ]})");
    EXPECT_EQ(HudProbe::Instance(), &t.Find<HudProbe>("New"));
    EXPECT_EQ(t.log.Count(ember::LogLevel::Error), 0u);
}

} // namespace
} // namespace emberlane::test
