/*
 * Turns watch requests into trace records by comparing each value's JSON text with the text last
 * written. ParseWatch checks a request as it is read; AddWatchProbes then builds one Watcher,
 * shared by its frame probes and the animator observer. Probe polls the object's values once per
 * frame, while Heard collects animator changes as they happen and leaves them for the next Probe
 * to write out. Both look the object up by path when its reference is empty, and Found then resets
 * what was remembered, so a new object starts with a full record.
 */
#include "app/core/TraceWatch.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace emberlane {

namespace {

void AppendTriple(std::string& out, ember::Vec3 v) {
    out += '[';
    Trace::AppendNumber(out, v.x);
    out += ',';
    Trace::AppendNumber(out, v.y);
    out += ',';
    Trace::AppendNumber(out, v.z);
    out += ']';
}

struct ItemName {
    std::string_view name;
    WatchItem item;
};
// Read both ways: ParseWatch turns a name into an item, KeyOf an item into its record key. Field
// is left out on purpose of the lookup, since its key is built from class and field. A new item
// needs a row here and a case in Read.
constexpr std::array<ItemName, 11> kItems{{{"position", WatchItem::Position},
                                          {"rotation", WatchItem::Rotation},
                                          {"scale", WatchItem::Scale},
                                          {"world", WatchItem::World},
                                          {"active", WatchItem::Active},
                                          {"text", WatchItem::Text},
                                          {"alpha", WatchItem::Alpha},
                                          {"value", WatchItem::Value},
                                          {"animator", WatchItem::Animator},
                                          {"playing", WatchItem::Playing},
                                          {"enabled", WatchItem::Enabled}}};

// Writes one serialized field of a component as JSON, when it has that name and a
// kind a record can hold. The same declaration the loader and the checker walk.
class FieldWriter final : public ember::FieldVisitor {
public:
    // With a null out this is a dry run: found and writable are set as usual but no text is made.
    // ParseWatch checks names that way.
    FieldWriter(std::string_view name, std::string* out) : name_(name), out_(out) {}
    bool found = false;    // a field of that name
    bool writable = false; // of a kind a record holds

    void Visit(std::string_view name, ember::FieldRef field) override {
        // The walk goes on after a match, so the first field of that name wins and later ones stop
        // here.
        if (found || name != name_) return;
        found = true;
        // A kind with its own Write overload takes that one, as a non-template beats the template
        // on an equal match; the rest land in the template and are refused.
        writable = std::visit([this](auto& f) { return Write(f); }, field);
    }

private:
    bool Write(float* v) { return Put([v](std::string& o) { Trace::AppendNumber(o, *v); }); }
    bool Write(int32_t* v) {
        return Put([v](std::string& o) {
            // The longest value, -2147483648, takes 11 characters and the terminator, so 16 is
            // enough.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d", static_cast<int>(*v));
            o += buf;
        });
    }
    bool Write(bool* v) { return Put([v](std::string& o) { o += *v ? "true" : "false"; }); }
    bool Write(std::string* v) { return Put([v](std::string& o) { Trace::AppendQuoted(o, *v); }); }
    bool Write(ember::Vec3* v) { return Put([v](std::string& o) { AppendTriple(o, *v); }); }
    bool Write(ember::Color* c) {
        return Put([c](std::string& o) {
            o += '[';
            for (float f : {c->r, c->g, c->b}) {
                Trace::AppendNumber(o, f);
                o += ',';
            }
            Trace::AppendNumber(o, c->a);
            o += ']';
        });
    }
    bool Write(ember::EnumSlot& e) {
        return Put([&e](std::string& o) {
            // The value is used as an index into the names. A negative one becomes a huge index,
            // so it fails the range test and is written as a number.
            const auto i = static_cast<std::size_t>(*e.value);
            if (i < e.names.size()) Trace::AppendQuoted(o, e.names[i]);
            else Trace::AppendNumber(o, static_cast<float>(*e.value));
        });
    }
    template <class T>
    bool Write(T&) {
        return false; // curves, lists and references are no single value to follow
    }
    template <class F>
    bool Put(F&& append) {
        if (out_) append(*out_);
        // True without an out as well: the result tells that the kind can be written, not that
        // text was added.
        return true;
    }

    std::string_view name_;
    std::string* out_;
};

ember::Component* ComponentNamed(const ember::GameObject& object, std::string_view type) {
    for (const auto& c : object.Components())
        if (c->IsAlive() && c->TypeName() == type) return c.get();
    return nullptr;
}

// The scene path of an object, compared from its own name up, without building it.
bool HasPath(const ember::GameObject& object, std::string_view path) {
    // For "Canvas/Fader" on the object Fader: "Fader" is cut off, then the slash, then the
    // parent's "Canvas", and the path is used up just as the parents run out. The path "Fader"
    // alone fails, because a parent remains when it is empty.
    const ember::Transform* t = &object.GetTransform();
    while (t) {
        const std::string& name = t->Object().Name();
        if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) return false;
        path.remove_suffix(name.size());
        t = t->Parent();
        if (!t) return path.empty();
        if (path.empty() || path.back() != '/') return false;
        path.remove_suffix(1);
    }
    return false;
}


// One watched value: its record key, and what was last written.
struct Value {
    WatchTarget target;
    std::string key;
    std::string last;
    // False until the first record, which goes out whatever last holds.
    bool written = false;
};

struct Watch {
    std::string path;
    bool everything = false; // no list given: what the object has, decided when it is found
    // Kept as given, because values is rebuilt from it each time the object is found.
    std::vector<WatchTarget> asked;
    std::vector<Value> values;
    // Whether Heard keeps parameters for this object. Not an entry in values, since there is
    // nothing for Read to poll.
    bool animator = false;
    ember::Ref<ember::GameObject> object;
    // Limits an absence to one "found":false record; Found clears it, so the next loss is told
    // again.
    bool missingWritten = false;
    // Animator parameters set this frame, in the order first set; the last value wins.
    std::vector<std::pair<std::string, std::string>> params;
    // The bools' values last written, so setting the same value again is no change.
    std::vector<std::pair<std::string, bool>> bools;
};

// A Field target for class Slider and field value gives "Slider.value", which stays apart from the
// plain item's "value".
std::string KeyOf(const WatchTarget& t) {
    if (t.item == WatchItem::Field) return t.component + "." + t.field;
    for (const auto& [name, item] : kItems)
        if (item == t.item) return std::string(name);
    return "?";
}

// The current value as JSON into out; false when the object has nothing to show for
// it (a label watched on an object without one).
bool Read(const ember::GameObject& object, const WatchTarget& t, std::string& out) {
    const ember::Transform& tr = object.GetTransform();
    switch (t.item) {
    case WatchItem::Position: AppendTriple(out, tr.LocalPosition()); return true;
    case WatchItem::Rotation: AppendTriple(out, tr.LocalEulerAngles()); return true;
    case WatchItem::Scale: AppendTriple(out, tr.LocalScale()); return true;
    case WatchItem::World: AppendTriple(out, tr.Position()); return true;
    case WatchItem::Active: out += object.ActiveSelf() ? "true" : "false"; return true;
    case WatchItem::Text:
        if (const auto* text = object.GetComponent<ember::Text>()) {
            Trace::AppendQuoted(out, text->GetText());
            return true;
        }
        return false;
    case WatchItem::Alpha:
        if (const auto* image = object.GetComponent<ember::Image>()) {
            Trace::AppendNumber(out, image->GetColor().a);
            return true;
        }
        if (const auto* text = object.GetComponent<ember::Text>()) {
            Trace::AppendNumber(out, text->GetColor().a);
            return true;
        }
        return false;
    case WatchItem::Value:
        if (const auto* slider = object.GetComponent<ember::Slider>()) {
            Trace::AppendNumber(out, slider->Value());
            return true;
        }
        return false;
    case WatchItem::Field:
        // Looked up at each read, so no component pointer is held from frame to frame.
        if (ember::Component* c = ComponentNamed(object, t.component)) {
            FieldWriter writer(t.field, &out);
            c->VisitFields(writer);
            return writer.writable;
        }
        return false;
    case WatchItem::Animator: return false; // heard as they are set, not read
    case WatchItem::Playing:
        if (const auto* effect = object.GetComponent<ember::ParticleEffect>()) {
            out += effect->IsPlaying() ? "true" : "false";
            return true;
        }
        return false;
    case WatchItem::Enabled:
        if (const auto* renderer = object.GetComponent<ember::MeshRenderer>()) {
            out += renderer->Enabled() ? "true" : "false";
            return true;
        }
        return false;
    }
    return false;
}

// What "everything" means for this object.
std::vector<WatchTarget> EverythingOf(const ember::GameObject& object) {
    // The world position and single fields are not part of this and have to be asked for by name.
    // The component tests below match those in Read, so each polled target has something to show.
    std::vector<WatchTarget> out{{WatchItem::Position, {}, {}},
                                 {WatchItem::Rotation, {}, {}},
                                 {WatchItem::Scale, {}, {}},
                                 {WatchItem::Active, {}, {}}};
    if (object.GetComponent<ember::Text>()) out.push_back({WatchItem::Text, {}, {}});
    if (object.GetComponent<ember::Image>() || object.GetComponent<ember::Text>()) out.push_back({WatchItem::Alpha, {}, {}});
    if (object.GetComponent<ember::Slider>()) out.push_back({WatchItem::Value, {}, {}});
    if (object.GetComponent<ember::Animator>()) out.push_back({WatchItem::Animator, {}, {}});
    if (object.GetComponent<ember::ParticleEffect>()) out.push_back({WatchItem::Playing, {}, {}});
    if (object.GetComponent<ember::MeshRenderer>()) out.push_back({WatchItem::Enabled, {}, {}});
    return out;
}

void Found(Watch& w, ember::GameObject& object) {
    w.object = ember::Ref<ember::GameObject>(&object);
    w.missingWritten = false;
    w.params.clear();
    w.bools.clear();
    w.values.clear();
    w.animator = false;
    // Either branch yields a temporary vector (asked is copied), which the loop keeps alive until
    // it ends.
    for (const WatchTarget& t : w.everything ? EverythingOf(object) : w.asked) {
        if (t.item == WatchItem::Animator) {
            w.animator = true;
            continue;
        }
        w.values.push_back({t, KeyOf(t), {}, false});
    }
    // Has to follow the loop, which is what sets w.animator.
    if (const auto* animator = object.GetComponent<ember::Animator>(); animator && w.animator) {
        // The state it is found in; later records hold what is set.
        for (const auto& p : animator->Parameters()) {
            // A bool is written whether true or false, and remembered so that Heard can drop a
            // repeat. Other kinds are written only while set.
            if (p.kind == ember::Animator::ParamKind::Bool) {
                w.params.emplace_back(p.name, p.value ? "true" : "false");
                w.bools.emplace_back(p.name, p.value);
            } else if (p.value) w.params.emplace_back(p.name, "\"set\"");
        }
    }
}

class Watcher {
public:
    Watcher(ember::Engine& engine, std::vector<WatchSpec> specs) : engine_(engine) {
        for (WatchSpec& s : specs) {
            Watch w;
            w.path = std::move(s.path);
            // Must be read before the next line moves the list away.
            w.everything = s.what.empty();
            w.asked = std::move(s.what);
            watches_.push_back(std::move(w));
        }
    }

    // Heard on every animator change in the scene; only watched objects keep it.
    void Heard(const ember::Animator& animator, std::string_view param, std::string_view kind, bool value) {
        // Several watches may name the same object, so the loop goes on after a match.
        for (Watch& w : watches_) {
            // A trigger set and reset before the object's first Probe would otherwise leave no
            // record.
            if (!w.object) Resolve(w);
            if (!w.object || w.object.Get() != &animator.Object()) continue;
            if (!w.animator) continue;
            if (kind == "bool") {
                // Setting Running to true twice is heard once. Going from true to false and back
                // within a frame is still written, as true, because each step differs from the one
                // before.
                auto known = std::find_if(w.bools.begin(), w.bools.end(), [&](const auto& b) { return b.first == param; });
                if (known != w.bools.end() && known->second == value) continue;
                if (known == w.bools.end()) w.bools.emplace_back(std::string(param), value);
                else known->second = value;
            }
            // The text is ready-made JSON: a bare true or false for a bool, a quoted word for the
            // rest.
            const std::string text = kind == "bool" ? (value ? "true" : "false") : (value ? "\"set\"" : "\"reset\"");
            bool replaced = false;
            // Jump set and then reset in one frame leaves a single entry, "reset".
            for (auto& [name, v] : w.params)
                if (name == param) v = text, replaced = true;
            if (!replaced) w.params.emplace_back(std::string(param), text);
        }
    }

    bool Probe(std::string& fields, Watch& w) {
        // Also the way back after a loss: a new object at the same path is picked up here and gets
        // a full record in the same call.
        if (!w.object) {
            Resolve(w);
            if (!w.object) {
                if (w.missingWritten) return false;
                w.missingWritten = true;
                // Changes heard from the lost object but not yet written are dropped with it.
                w.values.clear();
                w.params.clear();
                fields += "\"path\":" + Trace::Quote(w.path) + ",\"found\":false";
                return true;
            }
        }
        // Each entry below begins with a comma, and the path goes in at head last of all:
        // ,"alpha":0.4 becomes "path":"Canvas/Fader","alpha":0.4. If nothing was added, the size
        // still equals head and there is no record.
        const std::size_t head = fields.size();
        for (Value& v : w.values) {
            scratch_.clear();
            // last is kept while there is nothing to read, so a value that comes back unchanged is
            // not written again.
            if (!Read(*w.object, v.target, scratch_)) continue;
            // Texts are compared, not numbers: a change too small to show in the written form is
            // no change.
            if (v.written && scratch_ == v.last) continue;
            v.last = scratch_;
            v.written = true;
            fields += ",\"" + v.key + "\":" + scratch_;
        }
        if (!w.params.empty()) {
            fields += ",\"animator\":{";
            for (std::size_t i = 0; i < w.params.size(); ++i)
                fields += (i ? ",\"" : "\"") + w.params[i].first + "\":" + w.params[i].second;
            fields += "}";
            // Emptied once written, so a change appears in one record only.
            w.params.clear();
        }
        if (fields.size() == head) return false;
        fields.insert(head, "\"path\":" + Trace::Quote(w.path));
        return true;
    }

    std::vector<Watch>& Watches() { return watches_; }

private:
    void Resolve(Watch& w) {
        // The first live object with the path wins if several share it. With no match the watch is
        // left as it was, and Probe searches again next frame.
        for (const auto& o : engine_.ActiveScene().Objects()) {
            if (!o->IsAlive() || o->IsDestroyPending() || !HasPath(*o, w.path)) continue;
            Found(w, *o);
            return;
        }
    }

    ember::Engine& engine_;
    std::vector<Watch> watches_;
    std::string scratch_;
};

} // namespace

WatchSpec ParseWatch(std::string_view text) {
    WatchSpec spec;
    // Split at the last colon, so a path may hold colons if a list follows: "A:B:alpha" is the
    // path "A:B" with the item alpha.
    const auto colon = text.rfind(':');
    spec.path = std::string(text.substr(0, colon));
    if (spec.path.empty()) throw std::invalid_argument("--watch: expected PATH[:what,...], got \"" + std::string(text) + "\"");
    // An empty list means everything. A colon with nothing after it is different: it gives an
    // empty name, which is refused below.
    if (colon == std::string_view::npos) return spec;
    std::string_view list = text.substr(colon + 1);
    while (true) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        WatchTarget t;
        bool known = false;
        for (const auto& [n, item] : kItems)
            if (n == name) t.item = item, known = true;
        if (!known) {
            const auto dot = name.find('.');
            // Both sides of the first dot must be non-empty: "Slider.value" passes, ".value" and
            // "Slider." do not.
            if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
                throw std::invalid_argument("--watch: unknown \"" + std::string(name) +
                                            "\" (position, rotation, scale, world, active, text, alpha, value, "
                                            "animator, playing, enabled or Class.field)");
            t.item = WatchItem::Field;
            t.component = std::string(name.substr(0, dot));
            t.field = std::string(name.substr(dot + 1));
            // A throwaway component, made only to walk its fields, so a misspelt name fails here
            // instead of giving a watch that stays silent. The class must be registered by now.
            const auto probe = ember::ComponentRegistry::Instance().Create(t.component);
            if (!probe) throw std::invalid_argument("--watch: no component class \"" + t.component + "\"");
            FieldWriter writer(t.field, nullptr);
            probe->VisitFields(writer);
            if (!writer.found) throw std::invalid_argument("--watch: " + t.component + " has no field \"" + t.field + "\"");
            if (!writer.writable)
                throw std::invalid_argument("--watch: " + t.component + "." + t.field +
                                            " is not a number, flag, text, vector, colour or choice");
        }
        spec.what.push_back(std::move(t));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return spec;
}

void AddWatchProbes(Trace& trace, ember::Engine& engine, std::vector<WatchSpec> watches) {
    if (watches.empty()) return;
    // The observer and the probes each hold a share, so the watcher lives as long as any of them.
    auto watcher = std::make_shared<Watcher>(engine, std::move(watches));
    bool animators = false;
    for (const Watch& w : watcher->Watches()) {
        // Whether the object carries an animator is not known until it is found, so watching
        // everything counts as needing the observer.
        animators = animators || w.everything;
        for (const WatchTarget& t : w.asked) animators = animators || t.item == WatchItem::Animator;
    }
    if (animators) {
        ember::Animator::SetObserver([watcher](const ember::Animator& a, std::string_view param, std::string_view kind,
                                               bool value) { watcher->Heard(a, param, kind, value); });
        // The observer points into the watcher; it is taken down with the trace.
        struct Unhook {
            ~Unhook() { ember::Animator::SetObserver({}); }
        };
        // Writes nothing and exists to own the hook. The shared pointer matters: std::function may
        // copy the lambda, and a plain Unhook would remove the observer each time a copy was
        // destroyed.
        trace.AddFrameProbe("watch", [hook = std::make_shared<Unhook>()](std::string&) { return false; });
    }
    // One probe per watch, as a probe call fills a single record. The list no longer changes size,
    // so the index stays good.
    for (std::size_t i = 0; i < watcher->Watches().size(); ++i)
        trace.AddFrameProbe("watch", [watcher, i](std::string& fields) { return watcher->Probe(fields, watcher->Watches()[i]); });
}

} // namespace emberlane
