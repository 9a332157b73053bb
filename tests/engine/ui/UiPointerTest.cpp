// Taps on the UI through the frame loop: which button a press and release reach, with
// blocking images, pass-through labels, inactive buttons, canvas order and drags off.
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UiPointer.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <map>

using ember::test::TestEngine;

namespace {

// Counts clicks per button, as the operations wired in the scene report them.
class UiClickCounter final : public ember::Component {
    EMBER_COMPONENT(UiClickCounter)
public:
    // A name enters the map when its operation first runs, so an empty map means that no button
    // clicked at all.
    std::map<std::string, int> clicks;
    void VisitOperations(ember::OperationVisitor& v) override {
        // A button is wired by the "operation" text in the scene, so a new one in kScene needs its
        // name in this list. The lambdas keep a copy of the pointer, which stays valid after the
        // loop because it points to a string literal.
        for (const char* name : {"Play", "Side", "Covered", "Behind", "Top", "Hidden", "Grey"})
            v(name, [this, name] { ++clicks[name]; });
    }
};
EMBER_REGISTER_COMPONENT(UiClickCounter);

// Canvas 1080x1920. Viewport centres: Play (0.5, 0.5), Side (0.1, 0.05, inactive),
// Covered under Cover (0.5, 0.2), Behind under a see-through Ghost (0.5, 0.8), Top on
// a higher canvas listed first (0.9, 0.5), over Beneath; Grey not interactable (0.1, 0.9).
const char* kScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiClickCounter"}]},
  {"name": "Overlay", "components": [{"type": "Canvas", "sortOrder": 5, "respectSafeArea": false}], "children": [
    {"name": "Top", "position": [432, 0, 0], "components": [
      {"type": "RectTransform", "size": [200, 200, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Top"}]}]},
  {"name": "Hud", "components": [{"type": "Canvas", "respectSafeArea": false}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "size": [400, 200, 0]}, {"type": "Image"},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Play"}], "children": [
        {"name": "Label", "components": [{"type": "RectTransform", "size": [380, 180, 0]}, {"type": "Text", "text": "PLAY"}]},
        {"name": "Icon", "components": [{"type": "RectTransform", "size": [80, 80, 0]}, {"type": "Image", "sprite": "flame"}]}]},
    {"name": "Side", "active": false, "components": [
      {"type": "RectTransform", "anchor": [0.1, 0.05, 0], "size": [150, 150, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Side"}]},
    {"name": "Covered", "components": [
      {"type": "RectTransform", "anchor": [0.5, 0.2, 0], "size": [300, 150, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Covered"}]},
    {"name": "Cover", "components": [
      {"type": "RectTransform", "anchor": [0.5, 0.2, 0], "size": [1080, 400, 0]}, {"type": "Image", "color": [0, 0, 0, 0]}]},
    {"name": "Behind", "components": [
      {"type": "RectTransform", "anchor": [0.5, 0.8, 0], "size": [300, 150, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Behind"}]},
    {"name": "Ghost", "components": [
      {"type": "RectTransform", "anchor": [0.5, 0.8, 0], "size": [1080, 400, 0]}, {"type": "Image", "raycastTarget": false}]},
    {"name": "Beneath", "components": [
      {"type": "RectTransform", "anchor": [0.9, 0.5, 0], "size": [200, 200, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Play"}]},
    {"name": "Grey", "components": [
      {"type": "RectTransform", "anchor": [0.1, 0.9, 0], "size": [150, 150, 0]},
      {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Grey", "interactable": false}]}
  ]}
]})";

// Positions are shares of the viewport from 0 to 1. Top is placed by an offset instead of an
// anchor: 432 units right of the centre on a canvas 1080 wide gives 0.5 + 432 / 1080 = 0.9.
struct Tap {
    const char* what;
    float px, py;   // press, viewport
    float rx, ry;   // release, viewport
    const char* clicked; // operation that ran, or "" for none
};

// Plays every row in a fresh engine, with separate frames for the press, the move and the release,
// then compares the whole click map. A click on a wrong button therefore fails the row just as a
// lacking click does.
TEST(UiPointerTest, APressAndReleaseOnOneButtonClicksTheTopmostOnly) {
    // Play is 200 high on a canvas of 1920, so it reaches 100 units up and down from its centre; a
    // release at 0.65 is 0.15 * 1920 = 288 units away and clearly off it. The second row presses
    // 10.8 units across and 9.6 along from the centre, which is inside the 80-unit icon.
    const Tap taps[] = {
        {"centre of Play", 0.5f, 0.5f, 0.5f, 0.5f, "Play"},
        {"on Play's label and icon (they pass the click on)", 0.51f, 0.505f, 0.5f, 0.5f, "Play"},
        {"inactive button", 0.1f, 0.05f, 0.1f, 0.05f, ""},
        {"button under a blocking see-through image", 0.5f, 0.2f, 0.5f, 0.2f, ""},
        {"button under an image that lets the pointer through", 0.5f, 0.8f, 0.5f, 0.8f, "Behind"},
        {"higher canvas wins over later objects", 0.9f, 0.5f, 0.9f, 0.5f, "Top"},
        {"not interactable", 0.1f, 0.9f, 0.1f, 0.9f, ""},
        {"pressed on Play, released off it", 0.5f, 0.5f, 0.5f, 0.65f, ""},
        {"pressed off, released on Play", 0.5f, 0.65f, 0.5f, 0.5f, ""},
        {"pressed on Play, released on another button", 0.5f, 0.5f, 0.5f, 0.8f, ""},
        {"empty screen", 0.3f, 0.65f, 0.3f, 0.65f, ""},
    };
    for (const Tap& tap : taps) {
        TestEngine t;
        t.LoadScene(kScene);
        // The test hands the pointer to the UI itself, so the frames below are what carry the
        // state of t.input to ProcessUiPointer. The hook holds t by reference and must not outlive
        // it.
        t.Get().SetPostInputHook([&t] { ember::ProcessUiPointer(t.Scene(), t.Get().Input().Pointer()); });
        t.Frames(1);
        t.input.Press(tap.px, tap.py);
        t.Frames(1);
        // The move gets a frame of its own while the pointer is still down. Without it, the press
        // and the release would not be joined by a frame in which the pointer is held at the new
        // place.
        t.input.Move(tap.rx, tap.ry);
        t.Frames(1);
        t.input.Release();
        // The second frame would also show a click that came late or came twice.
        t.Frames(2);
        const auto& clicks = t.Find<UiClickCounter>("Receiver").clicks;
        if (*tap.clicked) {
            // Comparing the map checks the count too: a double click would give 2. Beneath is
            // wired to the operation Play, so a tap at (0.9, 0.5) that fell through Top would show
            // up under the wrong name.
            EXPECT_EQ(clicks, (std::map<std::string, int>{{tap.clicked, 1}})) << tap.what;
        } else {
            EXPECT_TRUE(clicks.empty()) << tap.what;
        }
    }
}

// Asks about single points with no press and no frame after the load, so the answers come from the
// loaded layout and not from any pointer state.
TEST(UiPointerTest, BlockingQueryMatchesWhatTakesThePointer) {
    TestEngine t;
    t.LoadScene(kScene);
    const ember::Scene& scene = t.Scene();
    EXPECT_TRUE(ember::IsPointerOverBlockingUi(scene, 0.5f, 0.5f));  // button
    // Covered is 300 of 1080 wide and spans about 0.36 to 0.64, so at 0.05 the full-width Cover is
    // the one thing hit. The Ghost check below uses the same distance from Behind.
    EXPECT_TRUE(ember::IsPointerOverBlockingUi(scene, 0.05f, 0.2f)); // invisible cover
    EXPECT_TRUE(ember::IsPointerOverBlockingUi(scene, 0.1f, 0.9f));  // disabled button still blocks
    EXPECT_FALSE(ember::IsPointerOverBlockingUi(scene, 0.05f, 0.8f)); // see-through ghost
    EXPECT_FALSE(ember::IsPointerOverBlockingUi(scene, 0.1f, 0.05f)); // inactive button
    // Top and Beneath both cover this point, and Beneath comes later in the scene. Comparing
    // addresses shows that the canvas with sort order 5 decides.
    EXPECT_EQ(ember::UiPointer::HitAt(scene, 0.9f, 0.5f), t.Object("Overlay/Top").GetComponent<ember::Button>());
}

// A button is resolved through its target, then its component, then its operation. NoOp fails at
// the last step, NoComp at the second, and Good passes all three, which Check reports as nullopt.
TEST(UiPointerTest, MiswiredButtonSaysWhatIsMissing) {
    TestEngine t;
    t.LoadScene(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "UiClickCounter"}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "NoOp", "components": [{"type": "RectTransform"},
          {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Fly"}]},
        {"name": "NoComp", "components": [{"type": "RectTransform"},
          {"type": "Button", "target": "Receiver", "component": "Canvas", "operation": "Play"}]},
        {"name": "Good", "components": [{"type": "RectTransform"},
          {"type": "Button", "target": "Receiver", "component": "UiClickCounter", "operation": "Play"}]}]}]})");
    auto& noOp = t.Find<ember::Button>("Hud/NoOp");
    // value_or turns a lacking message into empty text, so a Check that finds nothing wrong fails
    // the match here instead of throwing.
    EXPECT_THAT(noOp.Check().value_or(""), ::testing::HasSubstr("no operation \"Fly\""));
    EXPECT_THAT(t.Find<ember::Button>("Hud/NoComp").Check().value_or(""),
                ::testing::HasSubstr("no component \"Canvas\" on \"Receiver\""));
    EXPECT_EQ(t.Find<ember::Button>("Hud/Good").Check(), std::nullopt);

    // Clicking the miswired button reports the fault through its result and through the log; the
    // lines below look at the last log entry.
    EXPECT_FALSE(noOp.Click());
    // This has to be an ASSERT: calling back() on an empty list is undefined, so the test must
    // stop here if nothing was logged.
    ASSERT_FALSE(t.log.Lines().empty());
    EXPECT_EQ(t.log.Lines().back().level, ember::LogLevel::Error);
    // The text must hold the path from the root object, not just the button's own name.
    EXPECT_THAT(t.log.Lines().back().text, ::testing::HasSubstr("Hud/NoOp"));
}

} // namespace
