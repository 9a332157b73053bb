#pragma once
// A clickable UI element: a click calls the named operation of the named component on
// the target object, as the scene file wires it. The button takes the pointer over its
// own RectTransform's rectangle; a click is a press and a release both on it.
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

#include <optional>
#include <string>

namespace ember {


class Button final : public Component {
    EMBER_COMPONENT(Button)
public:
    Ref<GameObject> target;
    std::string component; // class name of a component on target
    std::string operation; // one of its operations (Component::VisitOperations)
    bool interactable = true;
    // A one-shot control (a "tap to start" screen) goes away once it has been used.
    bool hideOnClick = false;

    void VisitFields(FieldVisitor& v) override {
        v("target", target);
        v("component", component);
        v("operation", operation);
        v("interactable", interactable);
        v("hideOnClick", hideOnClick);
    }

    // Runs the wired operation now; false (and an error log line) when the target,
    // component or operation is missing. Does not look at interactable: the pointer
    // handling does.
    bool Click();
    // Null when the wiring resolves; otherwise what is wrong, for the scene checker.
    std::optional<std::string> Check() const;

    // Pressed and not yet released; the renderer may darken it.
    bool IsPressed() const { return pressed_; }

    uint64_t ClickCount() const { return clicks_; }

protected:
    void OnDisable() override { pressed_ = false; }
    void OnJoinScene() override;
    void OnLeaveScene() override;

private:
    friend class UiPointer;
    Component* Resolve() const;
    bool pressed_ = false;
    uint64_t clicks_ = 0;
};

} // namespace ember
