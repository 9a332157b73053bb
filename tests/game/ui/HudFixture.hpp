/*
 * Builds a scene as JSON text from a few options, loads it into a test engine and keeps a log of
 * what happens there. The options are read only while the scene is built, so they must be filled
 * in before the fixture is constructed. Construction loads the scene, runs one frame and then
 * attaches the recorders, so the logs start after that frame. Tests act through the UI manager or
 * the bus, advance the engine, and read the two logs in order of arrival.
 */
#pragma once
// A tiny HUD for the coin, money and UI manager tests: a main camera, one overlay
// canvas with a pool of flying coins, a money label that is also the coins' bumper,
// a second bumper to redirect to, the five panels and the finish widgets, and the UI
// manager. Coins fly linearly; a recorder notes every money message and every flight.
#include "engine/reactive/MessageBus.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/FlyBuffer.hpp"
#include "game/ui/FlyingObject.hpp"
#include "game/ui/MoneyCounter.hpp"
#include "game/ui/UIManager.hpp"
#include "support/TestEngine.hpp"

#include <string>
#include <vector>

namespace emberlane::test {

// The string options are pasted into the JSON unchecked, so each must bring the commas its place
// needs.
struct HudOptions {
    explicit HudOptions(int coins_ = 4, int money_ = 0) : coins(coins_), money(money_) {}
    int coins;
    int money;
    // Pasted right after the last FlyBuffer value, so a non-empty text has to begin with a comma.
    std::string bufferFields;  // extra FlyBuffer fields
    // Also begins with a comma. It reaches the four panels made by the panel lambda; FinishScreen
    // is written out separately and does not take it.
    std::string panelFields;   // extra fields of every panel
    std::string objects;       // more scene objects, each followed by a comma
};

// The paths in the component fields repeat the object tree by name, so renaming or moving an
// object means changing each path to it as well.
inline std::string HudScene(const HudOptions& o) {
    std::string coins, pool;
    for (int i = 0; i < o.coins; ++i) {
        const std::string name = "Coin" + std::to_string(i);
        // The zero anchor makes a coin's local position count from the canvas origin, so tests can
        // compare it directly with canvas points such as (940, 1760). Every entry starts with a
        // comma, the first one included.
        coins += R"(, {"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchor": [0, 0, 0], "size": [60, 60, 0]},
            {"type": "Image", "sprite": "coin"}, {"type": "ShowNHideScale"},
            {"type": "FlyingObject", "_speedCurve": "linear"}]})";
        // The order of this list is the order in which idle coins are taken. Here the separator is
        // left out before the first entry.
        pool += std::string(i ? ", " : "") + "\"Canvas/Pool/" + name + "\"";
    }
    // Makes a panel with one child, which is also the element the panel moves. The text starts
    // with a comma because panels follow other children of the canvas.
    auto panel = [&o](const char* name, const char* element, bool starting) {
        return std::string(R"(, {"name": ")") + name + R"(", "components": [{"type": "ShowNHideMove", "_up": ["Canvas/)" +
               name + "/" + element + R"("], "_showTime": 0.5, "_hideTime": 0.5, "_moveCurve": "linear", "_isStarting": )" +
               (starting ? "true" : "false") + o.panelFields + R"(}], "children": [{"name": ")" + element +
               R"(", "components": [{"type": "RectTransform"}]}]})";
    };
    // The label's bumper has an up time of 0.1 s so that a bump can be seen after the frame; with
    // both durations zero, as on Elsewhere, it would be over inside the call. The coin list loses
    // its leading comma and space through substr(2), which would throw on an empty string, hence
    // the check for a pool without coins.
    return R"({"objects": [)" + o.objects + R"(
      {"name": "Main Camera", "components": [{"type": "Camera"}]},
      {"name": "HUD", "components": [{"type": "UIManager", "_startScreen": "Canvas/StartScreen", "_fireScreen": "Canvas/FireScreen",
         "_flyingCoins": "Canvas/Pool", "_levelScreen": "Canvas/LevelScreen", "_moneyScreen": "Canvas/MoneyScreen",
         "_finishScreen": "Canvas/FinishScreen", "_finishSlider": "Canvas/FinishScreen/Slider",
         "_finishCounter": "Canvas/FinishScreen/Counter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "respectSafeArea": false}], "children": [
        {"name": "Money", "position": [400, 800, 0], "components": [{"type": "RectTransform"}, {"type": "Text", "text": "-"},
          {"type": "MoneyCounter", "_currentMoney": )" + std::to_string(o.money) + R"(, "_text": "Canvas/Money"},
          {"type": "Bumper", "_bumpScaleUpDuration": 0.1, "_upCurve": "constantOne"}]},
        {"name": "Elsewhere", "position": [-400, -800, 0], "components": [{"type": "RectTransform"}, {"type": "Bumper"}]},
        {"name": "Pool", "components": [{"type": "FlyNBumpController", "_flyBuffer": "Canvas/Pool"},
          {"type": "FlyBuffer", "_flyingObjects": [)" + pool + R"(], "_bumperBar": "Canvas/Money")" + o.bufferFields +
           R"(}], "children": [)" + coins.substr(coins.empty() ? 0 : 2) + R"(]})" +
           panel("StartScreen", "Tap", true) + panel("FireScreen", "Bar", false) + panel("LevelScreen", "Label", false) +
           panel("MoneyScreen", "Count", false) + R"(,
        {"name": "FinishScreen", "components": [{"type": "ShowNHideMove", "_showTime": 0.75, "_hideTime": 0.25}], "children": [
          {"name": "Slider", "components": [{"type": "FinishSlider", "_start": "Canvas/FinishScreen/Slider/Start",
             "_end": "Canvas/FinishScreen/Slider/End", "_arrow": "Canvas/FinishScreen/Slider/Arrow"}], "children": [
            {"name": "Start", "position": [-300, 100, 0], "components": [{"type": "RectTransform"}]},
            {"name": "End", "position": [300, 100, 0], "components": [{"type": "RectTransform"}]},
            {"name": "Arrow", "components": [{"type": "RectTransform"}]}]},
          {"name": "Counter", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""},
             {"type": "ShowNHideOpacity", "_texts": ["Canvas/FinishScreen/Counter"], "_hideDuration": 0.5},
             {"type": "FinishCounter", "_hider": "Canvas/FinishScreen/Counter", "_text": "Canvas/FinishScreen/Counter"}]}]}]}]})";
}

// The defaulted comparison includes the time, so two events are equal only if their clock values
// match exactly.
struct MoneyEvent {
    double time;
    MoneyMessage::Type type;
    std::string label; // the money label's text right after the counter handled it
    bool operator==(const MoneyEvent&) const = default;
};
// One record for each phase: a finished flight leaves two, a launch and a landing, both with the
// same coin name.
struct Flight {
    double time;
    std::string coin;
    FlyingObject::FlightPhase phase;
    ember::Vec3 from, to;
};

// The recorders capture this, so a Hud must stay where it was constructed and not be copied or
// moved.
struct Hud {
    ember::test::TestEngine t;
    std::vector<MoneyEvent> money;
    std::vector<Flight> flights;

    explicit Hud(const HudOptions& o = HudOptions(), float dt = 0.05f) {
        t.LoadScene(HudScene(o));
        // The clock has already moved by dt when a test begins, so tests measure times from a
        // saved Now() and not from zero.
        t.Frames(1, dt);
        // After the counter's own subscriptions, so the label has changed already.
        t.Get()
            .Bus()
            .Receive<MoneyMessage>()
            .Subscribe([this](const MoneyMessage& m) { money.push_back({Now(), m.type, Label()}); })
            .AddTo(t.Find<UIManager>("HUD"));
        // The observer is static and shared by all flying objects: a second Hud alive at the same
        // time would take over the records of the first.
        FlyingObject::flightObserver = [this](const FlyingObject& c, FlyingObject::FlightPhase p, ember::Vec3 from,
                                              ember::Vec3 to, bool) { flights.push_back({Now(), c.Object().Name(), p, from, to}); };
    }
    // Runs before the members are destroyed, so no coin can report into a flights vector that is
    // already gone.
    ~Hud() { FlyingObject::flightObserver = nullptr; }

    double Now() { return t.Get().Time().time; }
    UIManager& Ui() { return t.Find<UIManager>("HUD"); }
    FlyBuffer& Pool() { return t.Find<FlyBuffer>("Canvas/Pool"); }
    MoneyCounter& Counter() { return t.Find<MoneyCounter>("Canvas/Money"); }
    // Returns a copy, so a recorded event keeps the text of its moment while the label goes on
    // changing.
    std::string Label() { return t.Find<ember::Text>("Canvas/Money").text; }
    // A coin's object is active only while it flies, so its active flag tells whether it is busy.
    bool Flying(int coin) { return t.Object("Canvas/Pool/Coin" + std::to_string(coin)).ActiveSelf(); }
    int Count(FlyingObject::FlightPhase phase) const {
        int n = 0;
        for (const Flight& f : flights) n += f.phase == phase;
        return n;
    }
    // Sends with no sender; without data the message carries an empty payload.
    void Publish(GameMessage::Type type, ember::Payload data = {}) {
        t.Get().Bus().Publish(GameMessage(nullptr, type, data));
    }
};

} // namespace emberlane::test
