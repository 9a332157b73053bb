/*
 * Turns a click into a call of an operation found by name on the target object. Click resolves the
 * component afresh each time, so rewiring takes effect at once, and asks Check for an explanation
 * only when the call did not succeed. Check follows the same lookup but never runs the operation.
 */
#include "engine/ui/Button.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/PointerTargets.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(Button);

void Button::OnJoinScene() { PointerTargets::Join(*this, PointerTargets::Kind::Button); }
void Button::OnLeaveScene() { PointerTargets::Leave(*this); }

namespace {

bool HasOperation(Component& c, std::string_view name) {
    struct Lister final : OperationVisitor {
        std::string_view wanted;
        bool found = false;
        // The callback is ignored, so listing runs nothing; the "or" keeps an earlier match.
        void operator()(std::string_view n, const std::function<void()>&) override { found = found || n == wanted; }
    } lister;
    lister.wanted = name;
    c.VisitOperations(lister);
    return lister.found;
}

} // namespace

Component* Button::Resolve() const {
    GameObject* t = target.Get();
    if (!t) return nullptr;
    // With several live components of the same type, the first in the object's order wins.
    for (const auto& c : t->Components())
        if (c->IsAlive() && c->TypeName() == component) return c.get();
    return nullptr;
}

std::optional<std::string> Button::Check() const {
    const std::string self = "button \"" + Object().Path() + "\"";
    GameObject* t = target.Get();
    if (!t) return self + ": no target object";
    Component* c = Resolve();
    if (!c) return self + ": no component \"" + component + "\" on \"" + t->Path() + "\"";
    if (!HasOperation(*c, operation))
        return self + ": " + component + " on \"" + t->Path() + "\" has no operation \"" + operation + "\"";
    return std::nullopt;
}

bool Button::Click() {
    ++clicks_;
    Component* c = Resolve();
    const bool done = c && c->InvokeOperation(operation);
    // The operation may have destroyed this button, hence the IsAlive test. Hiding does not depend
    // on the operation having succeeded.
    if (hideOnClick && IsAlive()) Object().SetActive(false);
    if (Engine::HasCurrent()) Engine::Current().NoteButtonClick();
    if (done) return true;
    // A mis-wired button would otherwise fail silently on a device; say which one.
    if (auto problem = Check(); problem && Engine::HasCurrent()) GameLog().Error(*problem);
    return false;
}

} // namespace ember
