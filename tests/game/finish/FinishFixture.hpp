#pragma once
// A small finish: a flame and a second collider before the finish trigger, the finisher
// with its end point and lantern, and a HUD with the finish panel (slider arrow and
// countdown). Game messages are recorded with the time they were heard.
#include "engine/animation/Animator.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/Finisher.hpp"
#include "game/finish/FinishTrigger.hpp"
#include "support/TestEngine.hpp"

#include <string>
#include <vector>

namespace emberlane::test {

struct FinishOptions {
    std::string finisher;     // extra Finisher fields, each preceded by a comma
    std::string extraObjects; // extra objects, each preceded by a comma

    static FinishOptions Finisher(std::string fields) { return {std::move(fields), {}}; }
    static FinishOptions Objects(std::string objects) { return {{}, std::move(objects)}; }
};

inline std::string FinishScene(const FinishOptions& o = {}) {
    return R"({"name": "Finish fixture", "objects": [
  {"name": "Finisher", "components": [{"type": "Finisher", "_lanternControl": "Lantern", "_fireEndPoint": "End Point",
      "_yFlyCruve": "linear")" + o.finisher + R"(}]},
  {"name": "End Point", "position": [0, 1, 30]},
  {"name": "Lantern", "position": [0, 0, 32], "components": [{"type": "FinishLanternControl",
      "_lantern": "Lantern/Lamp", "_lanternMaxPoint": "Lantern/High", "_lanternMinPoint": "Lantern/Low",
      "_anim": "Lantern/Lamp", "_underFire": "Lantern/Under", "_fireAura": "Lantern/Aura", "_fireFx": "Lantern/Fx",
      "_underFireMinScale": 0.2, "_underFireMaxScale": 1.2}],
   "children": [
    {"name": "Lamp", "components": [{"type": "Animator", "triggers": ["Burn"]}]},
    {"name": "High", "position": [0, 5, 0]},
    {"name": "Low", "position": [0, 1, 0]},
    {"name": "Under", "active": false},
    {"name": "Aura", "active": false},
    {"name": "Fx", "active": false}]},
  {"name": "Finish", "position": [0, 0, 20], "components": [
    {"type": "FinishTrigger"}, {"type": "BoxCollider", "center": [0, 1.8, 0], "size": [6, 3, 1]}]},
  {"name": "Flame", "position": [0, 0, 0], "components": [
    {"type": "SphereCollider", "moving": true, "center": [0, 0.5, 0], "radius": 0.35}]},
  {"name": "Other", "position": [2, 0, 0], "components": [
    {"type": "SphereCollider", "moving": true, "center": [0, 0.5, 0], "radius": 0.35}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Manager", "components": [{"type": "UIManager", "_finishScreen": "HUD/Panel",
        "_finishSlider": "HUD/Panel/Slider", "_finishCounter": "HUD/Panel/Counter"}]},
    {"name": "Panel", "components": [{"type": "RectTransform"},
        {"type": "ShowNHideMove", "_up": ["HUD/Panel/Slider", "HUD/Panel/Counter"], "_showTime": 0.5,
         "_hideTime": 0.3, "_moveCurve": "linear"}],
     "children": [
      {"name": "Slider", "components": [{"type": "RectTransform"},
          {"type": "FinishSlider", "_start": "HUD/Panel/Slider/Low", "_end": "HUD/Panel/Slider/High",
           "_arrow": "HUD/Panel/Slider/Arrow"}],
       "children": [
        {"name": "Low", "position": [0, -100, 0], "components": [{"type": "RectTransform"}]},
        {"name": "High", "position": [0, 100, 0], "components": [{"type": "RectTransform"}]},
        {"name": "Arrow", "components": [{"type": "RectTransform"}]}]},
      {"name": "Counter", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""},
          {"type": "ShowNHideOpacity", "_texts": ["HUD/Panel/Counter"]},
          {"type": "FinishCounter", "_hider": "HUD/Panel/Counter", "_text": "HUD/Panel/Counter"}]}]}]})" +
           o.extraObjects + "\n]}";
}

struct Heard {
    std::string what; // type name, with the payload for FINISH_GAME_FINISH
    double time;
    bool operator==(const Heard&) const = default;
};

struct FinishWorld {
    static constexpr float kDt = 0.02f;
    ember::test::TestEngine t;
    std::vector<Heard> heard;
    std::vector<std::string> countdown; // each new text of the countdown label
    ember::SubscriptionBag listening;

    explicit FinishWorld(const FinishOptions& o = {}) {
        t.Get().Bus().Receive<GameMessage>()
            .Subscribe([this](const GameMessage& m) {
                std::string what(m.TypeName());
                if (m.type == GameMessage::Type::FINISH_GAME_FINISH) what += m.data.ToBool() ? " won" : " lost";
                heard.push_back({what, t.Get().Time().time});
            })
            .AddTo(listening);
        t.LoadScene(FinishScene(o));
        Frames(1);
    }

    Finisher& Game() { return t.Find<Finisher>("Finisher"); }
    ember::Transform& T(const char* path) { return t.Object(path).GetTransform(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            t.Frames(1, kDt);
            const std::string& text = t.Find<ember::Text>("HUD/Panel/Counter").GetText();
            if (countdown.empty() ? !text.empty() : countdown.back() != text) countdown.push_back(text);
        }
    }
    void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
    // A press and its release before the next frame: the press is seen in that frame.
    void Tap() {
        t.input.Press(0.5f, 0.5f);
        t.input.Release();
    }
    // Puts the flame into the trigger; the contact is reported in the next frame.
    void Reach(const char* who = "Flame") { T(who).SetPosition({0, 0, 20}); }
    // Steps until the mini-game takes taps; false if it never does within `limit` s.
    bool UntilTapsCount(float limit = 10) {
        for (int i = 0; i < static_cast<int>(limit / kDt); ++i) {
            if (Game().TapsCount()) return true;
            Frames(1);
        }
        return Game().TapsCount();
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& h : heard) n += h.what == what;
        return n;
    }
    // The time `what` was first heard, or -1.
    double TimeOf(const std::string& what) const {
        for (const auto& h : heard)
            if (h.what == what) return h.time;
        return -1;
    }
    void Extinguish() { t.Get().Bus().Publish(FireMessage(&T("Flame"), FireMessage::Type::FIRE_EXTINGUISHED)); }
};

} // namespace emberlane::test
