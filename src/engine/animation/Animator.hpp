#pragma once
// An animation controller reduced to what the game drives: boolean and trigger
// parameters by name. The renderer turns them into procedural motion by reading how
// long ago each was set (a "Jump" trigger becomes a quick hop and squash); it never
// changes them, so a run is the same with or without a window. Parameters a scene
// declares exist from creation; any other name is created by its first use.
#include "engine/scene/Component.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

class Animator final : public Component {
    EMBER_COMPONENT(Animator)
public:
    enum class ParamKind : int32_t { Bool, Trigger };
    // Heard on every SetBool, SetTrigger and ResetTrigger of any animator (the trace
    // records them). ConsumeTrigger is not heard: it is for game code that acts on a
    // trigger once, and is no animation change worth a trace line.
    using Observer = std::function<void(const Animator&, std::string_view param, std::string_view kind, bool value)>;
    static void SetObserver(Observer observer);

    std::vector<std::string> bools;    // declared boolean parameters
    std::vector<std::string> triggers; // declared trigger parameters
    float speed = 1;                   // playback rate the renderer applies to its motion

    void VisitFields(FieldVisitor& v) override {
        v("bools", bools);
        v("triggers", triggers);
        v("speed", speed);
    }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const; // false when unknown
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // True when the trigger was set; it is reset by the call.
    bool ConsumeTrigger(std::string_view name);

    // Seconds of game time this animator has run since the trigger was last set, or
    // since the bool last changed value; a large number when never.
    float SecondsSinceTrigger(std::string_view name) const;
    float SecondsSinceChange(std::string_view name) const { return SecondsSinceTrigger(name); }

    bool HasParameter(std::string_view name) const;

    struct Param {
        std::string name;
        ParamKind kind = ParamKind::Bool;
        bool value = false;
        float sinceSet = kNever;
    };
    // Sorted by name.
    const std::vector<Param>& Parameters() const { return params_; }

    static constexpr float kNever = 1e9f;

    // Adds dt to every parameter's clock; the update phase calls it.
    void Advance(float dt);

protected:
    void Awake() override;
    void Update() override;

private:
    Param& Obtain(std::string_view name, ParamKind kind);
    std::size_t IndexOf(std::string_view name) const; // params_.size() when absent
    const Param* FindParam(std::string_view name) const;
    void Notify(std::string_view name, ParamKind kind, bool value) const;

    std::vector<Param> params_;
};

} // namespace ember
