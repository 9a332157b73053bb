/*
 * Keeps a list of named parameters, each with a value and a clock that counts the time since it
 * was set. Setters go through Obtain, which creates a missing entry, then report to one observer
 * shared by all animators. Readers go through IndexOf or FindParam and never create, so asking
 * about an unknown name leaves the list as it was. Update moves the clocks on by the frame's delta
 * time.
 */
#include "engine/animation/Animator.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <algorithm>

namespace ember {

EMBER_REGISTER_COMPONENT(Animator);

namespace {

Animator::Observer& ObserverSlot() {
    static Animator::Observer observer;
    return observer;
}

std::string_view KindName(Animator::ParamKind kind) { return kind == Animator::ParamKind::Bool ? "bool" : "trigger"; }

} // namespace

void Animator::SetObserver(Observer observer) { ObserverSlot() = std::move(observer); }

void Animator::Awake() {
    for (const std::string& name : bools) Obtain(name, ParamKind::Bool);
    for (const std::string& name : triggers) Obtain(name, ParamKind::Trigger);
}

void Animator::Update() { Advance(Engine::Current().Time().deltaTime); }

void Animator::Advance(float dt) {
    // A clock at kNever is skipped, so a parameter that was never set keeps exactly that value;
    // running clocks stop there too.
    for (Param& p : params_)
        if (p.sinceSet < kNever) p.sinceSet = std::min(p.sinceSet + dt, kNever);
}

// The returned reference holds only until the next insertion, which may move the elements.
Animator::Param& Animator::Obtain(std::string_view name, ParamKind kind) {
    // The search gives the first name not less than the one asked for, which is also where a new
    // entry keeps the order: with Jump and Run present, Land goes in before Run.
    auto it = std::lower_bound(params_.begin(), params_.end(), name,
                               [](const Param& p, std::string_view n) { return p.name < n; });
    if (it != params_.end() && it->name == name) return *it;
    // The kind is fixed by the first use or declaration; parameters are few, so a
    // sorted vector beats a map in both memory and lookup time.
    return *params_.insert(it, Param{std::string(name), kind, false, kNever});
}

std::size_t Animator::IndexOf(std::string_view name) const {
    auto it = std::lower_bound(params_.begin(), params_.end(), name,
                               [](const Param& p, std::string_view n) { return p.name < n; });
    return (it != params_.end() && it->name == name) ? static_cast<std::size_t>(it - params_.begin()) : params_.size();
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    const std::size_t i = IndexOf(name);
    return i < params_.size() ? &params_[i] : nullptr;
}

void Animator::Notify(std::string_view name, ParamKind kind, bool value) const {
    if (const Observer& observer = ObserverSlot()) observer(*this, name, KindName(kind), value);
}

void Animator::SetBool(std::string_view name, bool value) {
    Param& p = Obtain(name, ParamKind::Bool);
    // Writing the same value again leaves the clock running, though the observer still hears the
    // call.
    if (p.value != value) {
        p.value = value;
        p.sinceSet = 0;
    }
    Notify(name, ParamKind::Bool, value);
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value;
}

void Animator::SetTrigger(std::string_view name) {
    Param& p = Obtain(name, ParamKind::Trigger);
    p.value = true;
    // Restarts the clock even if the trigger is already set, so repeated triggers each count as
    // new.
    p.sinceSet = 0;
    Notify(name, ParamKind::Trigger, true);
}

void Animator::ResetTrigger(std::string_view name) {
    Param& p = Obtain(name, ParamKind::Trigger);
    p.value = false;
    Notify(name, ParamKind::Trigger, false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    const std::size_t i = IndexOf(name);
    if (i == params_.size() || !params_[i].value) return false;
    // Only the flag is cleared; the clock runs on, so SecondsSinceTrigger still measures from the
    // last SetTrigger.
    params_[i].value = false;
    return true;
}

float Animator::SecondsSinceTrigger(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->sinceSet : kNever;
}

bool Animator::HasParameter(std::string_view name) const { return FindParam(name) != nullptr; }

} // namespace ember
