/*
 * Turns the JSON of scenes and prefabs into GameObjects with their components, poses, parents and
 * references set, ready for a Scene to adopt. The order of the steps matters: Build creates
 * objects and only notes the paths they mention, LinkParents then hangs top-level objects under
 * the parents they name, and ResolveRefs looks paths up once no object moves in the tree. Impl
 * holds the state of one load, while the parsed prefabs stay in the loader's cache and are read
 * again for each instance. A bad value throws SceneError, which the nearest Attempt or field
 * reader turns into an entry in one shared list. If that list holds anything at the end, the load
 * throws it whole and hands out no objects.
 */
#include "engine/scene/SceneLoader.hpp"

#include "engine/platform/GuardedFile.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/NearestName.hpp"
#include "engine/scene/TrackPlacement.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace ember {

using nlohmann::json;

namespace {

std::string Describe(const json& j) { return DescribeJson(j); }

// The name becomes part of a file path below the prefabs folder, so a dot is refused, and ".."
// with it. "props/rock" passes; "", "/rock" and "props//rock" do not.
bool ValidPrefabName(const std::string& name) {
    if (name.empty()) return false;
    // isalnum is undefined for a negative char, which a non-ASCII byte can be, hence the cast to
    // unsigned char.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) return false;
    return name.find("//") == std::string::npos && name.front() != '/';
}

// The names a component declares, for a hint when a scene names one wrongly.
class FieldNames final : public FieldVisitor {
public:
    std::vector<std::string> names;
    // The slot is ignored, so a pass over VisitFields with this visitor writes nothing to the
    // component.
    void Visit(std::string_view name, FieldRef) override { names.emplace_back(name); }
};

// A path read from the JSON but not yet looked up, since the object it names may be built later.
// isList tells which of `slot` and `list` is filled; the other keeps its default.
struct PendingRef {
    std::string where; // error prefix: the file the reference is written in, its JSON pointer and object
    std::string path;
    GameObject* context; // prefab instance root for relative paths, or null
    RefSlot slot{};
    bool isList = false;
    RefListSlot list{};
    bool replaced = false; // a later value for the same field took its place
};

// The references still to resolve, in the order read, and which of them each field
// holds, so that an override replacing a field's value finds the earlier paths by one
// lookup instead of a walk over every reference read so far (which made loading grow
// with the square of the references).
class PendingRefs {
public:
    const std::vector<PendingRef>& All() const { return refs_; }
    void Add(PendingRef r) {
        // The size before the push is the new entry's index. Indices are kept rather than pointers
        // because refs_ may reallocate as it grows.
        byField_[FieldOf(r)].push_back(refs_.size());
        refs_.push_back(std::move(r));
    }
    // The field's earlier paths no longer count.
    void Replace(const void* field) {
        auto it = byField_.find(field);
        if (it == byField_.end()) return;
        // Marked rather than erased, so the indices held for other fields still point at the right
        // entries; ResolveRefs skips the marked ones.
        for (std::size_t i : it->second) refs_[i].replaced = true;
        // The field starts afresh, so the paths added next are the ones a further Replace would
        // mark.
        byField_.erase(it);
    }

private:
    // The key is the address of the field inside its component. All elements of a list field share
    // one address, so one Replace drops the whole list's paths.
    static const void* FieldOf(const PendingRef& r) { return r.isList ? r.list.list : r.slot.slot; }
    std::vector<PendingRef> refs_;
    std::map<const void*, std::vector<std::size_t>> byField_;
};

// A JSON pointer put together only when a message needs it: a level reads tens of
// thousands of values and names the path of none of them when they are right. Each
// step lives on the stack of the read that takes it, below its parent's.
class JsonAt {
public:
    // Keeps only a pointer to the string, which must outlive this step and the steps made from it.
    explicit JsonAt(const std::string& base) : base_(&base) {}
    JsonAt Key(std::string_view key) const { return JsonAt(this, key, 0); }
    // Stored one higher because 0 marks a key step: Index(0) holds 1 and prints as "/0".
    JsonAt Index(std::size_t i) const { return JsonAt(this, {}, i + 1); }
    // Climbs to the base first and appends on the way back. A base of "/objects/4/components/0"
    // with Key("colors") and then Index(2) gives "/objects/4/components/0/colors/2".
    std::string Str() const {
        if (base_) return *base_;
        std::string s = parent_->Str();
        s += '/';
        if (index_) s += std::to_string(index_ - 1);
        else s += key_;
        return s;
    }

private:
    JsonAt(const JsonAt* parent, std::string_view key, std::size_t index) : parent_(parent), key_(key), index_(index) {}
    const std::string* base_ = nullptr;
    const JsonAt* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0; // 1 + the array index, or 0 for a key
};

// Text worked out the first time a message asks for it, then kept, so every message
// of one read says the same and a read that finds nothing wrong never makes it.
template <class Make>
class Lazy {
public:
    // The callables passed in this code capture by reference, so a Lazy must not outlive the
    // locals they use.
    explicit Lazy(Make make) : make_(std::move(make)) {}
    const std::string& Get() const {
        if (!text_) text_ = make_();
        return *text_;
    }

private:
    Make make_;
    // Mutable so that Get can fill it through the const references by which the readers hold a
    // Lazy.
    mutable std::optional<std::string> text_;
};

// Reads one component's fields from JSON, remembering which keys it used. `label`
// gives the object and component a message names.
template <class Label>
class JsonFieldReader final : public FieldVisitor {
public:
    // Keeps references to these arguments, so the reader has to stay within the call that made it.
    // `file` is Impl::file itself and therefore names whichever file is being read at the time.
    JsonFieldReader(const json& fields, const std::string& where, const Label& label, GameObject* context,
                    PendingRefs& refs, const std::string& file, std::vector<std::string>& problems)
        : where_(where), label_(label), context_(context), refs_(refs), file_(file),
          problems_(problems) {
        keys_.reserve(fields.size());
        // `fields` must be a JSON object, as key() throws for other kinds; AddComponents and
        // ApplyOverrides check that first. The views and pointers stored here point into it.
        for (auto it = fields.begin(); it != fields.end(); ++it) keys_.push_back({it.key(), &it.value()});
    }

    struct Key {
        std::string_view name;
        const json* value;
        bool used = false;
    };
    // The object's members in the file's key order, each marked once a field read it.
    const std::vector<Key>& Keys() const { return keys_; }

    // The component's VisitFields calls this for the fields it declares, so the component decides
    // which fields exist and the JSON only supplies values.
    void Visit(std::string_view name, FieldRef field) override {
        Key* k = nullptr;
        for (Key& candidate : keys_)
            if (candidate.name == name) {
                k = &candidate;
                break;
            }
        // A field the JSON leaves out keeps what it has: the component's default on a first read,
        // or the prefab's value when an override is read.
        if (!k) return;
        // Marked before the value is read, so a known field with a bad value is reported as bad
        // and not a second time as unknown.
        k->used = true;
        const json& v = *k->value;
        const JsonAt where(where_);
        const JsonAt at = where.Key(name);
        // A bad field is noted and the next one read, so one pass finds them all.
        try {
            // The type held in the FieldRef picks the Read overload, so a new kind of field needs
            // a new overload here.
            std::visit([&](auto&& f) { Read(at, v, f); }, field);
        } catch (const SceneError& e) {
            // Fail's text starts at the JSON path, so the file goes in front of it here. A field
            // may be left half written by then, which does no harm since the noted problem rejects
            // the whole load.
            problems_.push_back(file_ + ": " + e.what());
        }
    }

private:
    // The JSON path first, then which object and component it belongs to.
    [[noreturn]] void Fail(const JsonAt& at, const std::string& what, const json& v) {
        throw SceneError(at.Str() + label_.Get() + ": expected " + what + ", got " + Describe(v));
    }
    // Two tests give two messages: one for a value of the wrong kind, one for a number that a
    // float cannot hold.
    float Number(const JsonAt& at, const json& v) {
        if (!v.is_number()) Fail(at, "a number", v);
        const std::optional<float> f = JsonFloat(v);
        if (!f) Fail(at, "a number within a float's range", v);
        return *f;
    }
    void Read(const JsonAt& at, const json& v, float* f) { *f = Number(at, v); }
    void Read(const JsonAt& at, const json& v, int32_t* f) {
        // The JSON library keeps 1.0 as a floating number, so it is refused here although its
        // value is whole.
        if (!v.is_number_integer()) Fail(at, "a whole number", v);
        // Read as 64 bits so that 3000000000 reaches the range test as itself instead of being cut
        // to 32 bits first.
        const auto n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) Fail(at, "a 32-bit whole number", v);
        *f = static_cast<int32_t>(n);
    }
    void Read(const JsonAt& at, const json& v, bool* f) {
        if (!v.is_boolean()) Fail(at, "true or false", v);
        *f = v.get<bool>();
    }
    void Read(const JsonAt& at, const json& v, std::string* f) {
        if (!v.is_string()) Fail(at, "a string", v);
        *f = v.get_ref<const std::string&>();
    }
    void Read(const JsonAt& at, const json& v, Vec3* f) { *f = ReadVec3(at, v); }
    Vec3 ReadVec3(const JsonAt& at, const json& v) {
        // The size has to be tested before the elements are read, as indexing a const JSON array
        // past its end is undefined.
        if (!v.is_array() || v.size() != 3) Fail(at, "[x, y, z]", v);
        return {Number(at.Index(0), v[0]), Number(at.Index(1), v[1]), Number(at.Index(2), v[2])};
    }
    Color ReadColor(const JsonAt& at, const json& v) {
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            // Seven characters are '#' and three pairs, nine add a pair for alpha. "#ff8000" gives
            // 255/255 = 1, 128/255 = about 0.502, then 0, with alpha 1.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                auto hex = [&](std::size_t i) {
                    return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
                };
                // stoi throws for a pair such as "zz". Swallowing that lets control fall to the
                // Fail below, which gives the usual message with its JSON path.
                try {
                    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                } catch (const std::exception&) {
                }
            }
            Fail(at, "a colour (#rrggbb, #rrggbbaa or [r, g, b, a])", v);
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(at, "a colour (#rrggbb or [r, g, b, a])", v);
        // Numbers are stored as written, while the hex form is divided by 255, so orange is [1,
        // 0.5, 0] here and not [255, 128, 0]. Three numbers mean alpha 1.
        return {Number(at.Index(0), v[0]), Number(at.Index(1), v[1]), Number(at.Index(2), v[2]),
                v.size() == 4 ? Number(at.Index(3), v[3]) : 1.0f};
    }
    void Read(const JsonAt& at, const json& v, Color* f) { *f = ReadColor(at, v); }
    void Read(const JsonAt& at, const json& v, AnimationCurve* f) {
        if (v.is_string()) {
            // FromPreset fills the curve itself and returns false for a name it does not know.
            if (!AnimationCurve::FromPreset(v.get_ref<const std::string&>(), *f))
                Fail(at, "a curve preset (linear, easeInOut, arc, overshoot, constantOne, constantZero) or keys", v);
            return;
        }
        // An empty list is refused here, unlike in the lists of numbers, colours and strings
        // below, where [] simply gives an empty field.
        if (!v.is_array() || v.empty()) Fail(at, "a curve: a preset name or a list of [time, value, inTangent, outTangent]", v);
        std::vector<Keyframe> keys;
        keys.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& k = v[i];
            const JsonAt kat = at.Index(i);
            // A key gives both tangents or neither, so three numbers are an error. [0.5, 1]
            // becomes time 0.5, value 1 and tangents 0 and 0.
            if (!k.is_array() || (k.size() != 2 && k.size() != 4)) Fail(kat, "[time, value] or [time, value, inTangent, outTangent]", k);
            Keyframe key{Number(kat, k[0]), Number(kat, k[1]), 0, 0};
            if (k.size() == 4) {
                key.inTangent = Number(kat, k[2]);
                key.outTangent = Number(kat, k[3]);
            }
            keys.push_back(key);
        }
        *f = AnimationCurve(std::move(keys));
    }
    void Read(const JsonAt& at, const json& v, std::vector<float>* f) {
        if (!v.is_array()) Fail(at, "a list of numbers", v);
        // Emptied first so that an override's list takes the place of the prefab's instead of
        // being added to it.
        f->clear();
        for (std::size_t i = 0; i < v.size(); ++i) f->push_back(Number(at.Index(i), v[i]));
    }
    void Read(const JsonAt& at, const json& v, std::vector<Color>* f) {
        if (!v.is_array()) Fail(at, "a list of colours", v);
        f->clear();
        for (std::size_t i = 0; i < v.size(); ++i) f->push_back(ReadColor(at.Index(i), v[i]));
    }
    void Read(const JsonAt& at, const json& v, std::vector<std::string>* f) {
        if (!v.is_array()) Fail(at, "a list of strings", v);
        f->clear();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) Fail(at.Index(i), "a string", v[i]);
            f->push_back(v[i].get_ref<const std::string&>());
        }
    }
    // The result is the name's position in `names`, so the order of that list must follow the
    // enum's values: with "left", "right" the text "right" gives 1. The match is exact, including
    // case, and a number in the JSON is not accepted.
    int32_t EnumValue(const JsonAt& at, const json& v, std::span<const std::string_view> names) {
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (s == names[i]) return static_cast<int32_t>(i);
        }
        // Reached when nothing matched; Fail does not return, so the function needs no value at
        // its end.
        std::string all;
        for (std::size_t i = 0; i < names.size(); ++i) all += (i ? ", " : "") + std::string(names[i]);
        Fail(at, "one of " + all, v);
    }
    void Read(const JsonAt& at, const json& v, EnumSlot f) { *f.value = EnumValue(at, v, f.names); }
    void Read(const JsonAt& at, const json& v, EnumListSlot f) {
        if (!v.is_array()) Fail(at, "a list of names", v);
        // The list's element type is known only to the slot, so clearing and adding go through the
        // functions it carries.
        f.clear(f.list);
        for (std::size_t i = 0; i < v.size(); ++i) f.append(f.list, EnumValue(at.Index(i), v[i], f.names));
    }
    // References resolve after the whole file is read. A value read later for the same
    // field (an instance's override of its prefab's) replaces the earlier one, so the
    // earlier one's pending paths go: an override never adds to the prefab's list, and
    // null clears the prefab's reference.
    void Read(const JsonAt& at, const json& v, RefSlot f) {
        // Comes before the null test: otherwise a null override would clear the field now, and
        // ResolveRefs would fill it again with the prefab's path.
        refs_.Replace(f.slot);
        if (v.is_null()) {
            f.assign(f.slot, nullptr);
            return;
        }
        if (!v.is_string()) Fail(at, "an object path (string) or null", v);
        // The message prefix has to be built now, because the path steps are gone and the current
        // file may have changed by the time ResolveRefs runs. The slot points into the component,
        // which must therefore stay where it is until then.
        refs_.Add({file_ + ": " + at.Str() + label_.Get(), v.get_ref<const std::string&>(), context_, f, false, {}});
    }
    void Read(const JsonAt& at, const json& v, RefListSlot f) {
        if (!v.is_array()) Fail(at, "a list of object paths", v);
        refs_.Replace(f.list);
        f.clear(f.list);
        // Each element gets an entry of its own, so a message can name its index. ResolveRefs goes
        // through the entries in the order added, which keeps the list in the order of the JSON.
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) Fail(at.Index(i), "an object path (string)", v[i]);
            refs_.Add({file_ + ": " + at.Index(i).Str() + label_.Get(), v[i].get_ref<const std::string&>(), context_, {}, true, f});
        }
    }

    const std::string& where_;
    const Label& label_;
    GameObject* context_;
    PendingRefs& refs_;
    const std::string& file_;
    std::vector<std::string>& problems_;
    std::vector<Key> keys_;
};

} // namespace

// The state of a single load, made by Load or InstantiatePrefab and dropped at its end. Both fill
// the first seven members by position in a braced list, so a member added or moved before
// prefabDepth changes what those lists mean.
struct SceneLoader::Impl {
    SceneLoader& loader;
    // The file that messages name at this moment; BuildPrefabInstance switches it to the prefab's
    // and puts it back.
    std::string file;
    // Owns each object from its creation until TakeOrdered, in the order of creation, which puts a
    // parent before the children nested in it.
    std::vector<std::unique_ptr<GameObject>> objects;
    PendingRefs refs;
    struct ParentLink {
        GameObject* child;
        std::string parentPath;
        std::string where;
    };
    std::vector<ParentLink> parentLinks;
    std::map<const GameObject*, std::string> linkedParent{}; // a parent link's path, by child
    void AddParentLink(GameObject& child, const std::string& parentPath, const std::string& where) {
        // Label runs before linkedParent has this child, so the label kept here shows the child's
        // own path without the parent; labels made later show "parent/child".
        parentLinks.push_back({&child, parentPath, where + Label(child)});
        linkedParent[&child] = parentPath;
    }
    int prefabDepth = 0;
    TrackPlacements track{};
    // Counts the Build calls now open, across prefab borders, so objects inside an instance count
    // from the top of the scene and not from the prefab's root.
    int objectDepth = 0;
    // Every problem found so far. Loading goes on past each one (skipping what it spoils)
    // so a designer sees them all at once; anything here rejects the whole file.
    std::vector<std::string> problems{};
    // Filled only when the loader's keepFieldPlaces_ is set. An override writes over the prefab's
    // entry, so what stays is the place that set the value last.
    std::map<std::pair<const Component*, std::string>, std::string> fieldWrittenAt{};

    // Runs one step and notes its SceneError. Where a call sits decides how much one mistake
    // skips: a key, a component, or an object with its children. Other exceptions pass through and
    // end the load.
    template <class F>
    void Attempt(F&& step) {
        try {
            step();
        } catch (const SceneError& e) {
            problems.push_back(e.what());
        }
    }

    // Deeper trees than this are refused: nothing in a level needs them, and every walk
    // over the tree (paths, waking, destroying) would otherwise grow with them.
    static constexpr int kMaxObjectDepth = 64;
    // Counts down on the way out by return or by exception alike, so a refused object leaves the
    // count right for its siblings.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    };
    // Depth 64 passes and 65 throws. The count has gone up even when this throws, which is why
    // Build sets up its DepthGuard before calling it.
    void EnterObject(const std::string& where) {
        if (++objectDepth > kMaxObjectDepth)
            Fail(where, "objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& what) {
        throw SceneError(file + ": " + where + ": " + what);
    }

    // Each unknown key is noted in an Attempt of its own, so all of them are reported and the
    // object is still built from the keys that are known.
    template <class Label>
    static void CheckKeys(Impl& self, const json& obj, const std::string& where, const Label& label,
                          std::initializer_list<std::string_view> allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (std::string_view a : allowed) ok = ok || it.key() == a;
            if (!ok) self.Attempt([&] {
                self.Fail(where + "/" + JsonPointerToken(it.key()) + label.Get(),
                          "unknown key \"" + it.key() + "\"" + DidYouMean(it.key(), {allowed.begin(), allowed.end()}));
            });
        }
    }

    // " (object \"Props/Rock 7\")" for an object still to be built, from its JSON: its
    // name (or its prefab's) under the parent it will have.
    static std::string JsonLabel(const json& j, const Transform* parent) {
        // This runs while an error is being reported, so any part of j may be malformed. Kind and
        // key are tested before each [], since reading an absent key from a const JSON object is
        // undefined.
        std::string name = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                           : j.is_object() && j.contains("prefab") && j["prefab"].is_string() ? j["prefab"].get<std::string>()
                                                                                                : std::string();
        if (name.empty()) return {};
        // A nested object takes the path of the parent already built. A top-level one takes its
        // "parent" text as written, so "Track" and "Lane1" give "Track/Lane1" although no link
        // exists yet.
        if (parent) name = parent->Object().Path() + "/" + name;
        else if (j.contains("parent") && j["parent"].is_string()) name = j["parent"].get<std::string>() + "/" + name;
        return " (object \"" + name + "\")";
    }

    // `where` makes the message's path, only when there is a message.
    template <class Where>
    Vec3 Vec(const json& v, const Where& where) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            Fail(where(), "expected [x, y, z], got " + Describe(v));
        // The test above lets any number through; this one finds those that do not fit a float.
        const auto x = JsonFloat(v[0]), y = JsonFloat(v[1]), z = JsonFloat(v[2]);
        if (!x || !y || !z) Fail(where(), "expected [x, y, z] within a float's range, got " + Describe(v));
        return {*x, *y, *z};
    }

    // Sets only the keys that are present, so calls for the same object build on each other. A
    // prefab root with position [0, 1, 0] and scale [2, 2, 2], placed with position [5, 0, 0],
    // ends at [5, 0, 0] and keeps its scale.
    void ApplyPose(GameObject& o, const json& j, const std::string& where) {
        Transform& t = o.GetTransform();
        const Lazy label([&] { return Label(o); });
        // at(key) returns a callable rather than a string, so the path is put together only when a
        // value turns out wrong.
        auto at = [&](const char* key) { return [&, key] { return where + "/" + key + label.Get(); }; };
        if (auto v = j.find("position"); v != j.end()) Attempt([&] { t.SetLocalPosition(Vec(*v, at("position"))); });
        if (auto v = j.find("rotation"); v != j.end()) Attempt([&] { t.SetLocalEulerAngles(Vec(*v, at("rotation"))); });
        if (auto v = j.find("scale"); v != j.end()) Attempt([&] { t.SetLocalScale(Vec(*v, at("scale"))); });
        if (auto v = j.find("active"); v != j.end()) Attempt([&] {
            if (!v->is_boolean()) Fail(at("active")(), "expected true or false, got " + Describe(*v));
            o.SetActive(v->get<bool>());
        });
    }

    std::string Label(const GameObject& o, std::string_view type = {}) {
        // Before the parents are linked, a top-level object's path starts at its own
        // name; the label already gives the path it will have.
        const GameObject* top = &o;
        while (top->GetTransform().Parent()) top = &top->GetTransform().Parent()->Object();
        std::string linked;
        // Only the topmost object can have a link still open. With "Rock" linked to "Props", its
        // child "Moss" is shown as "Props/Rock/Moss" before the link is made.
        if (auto it = linkedParent.find(top); it != linkedParent.end()) linked = it->second + "/";
        std::string s = " (object \"" + linked + o.Path() + "\"";
        if (!type.empty()) s += ", " + std::string(type);
        return s + ")";
    }

    void ReadComponentFields(Component& c, const json& fields, const std::string& where, GameObject* context) {
        const Lazy label([&] { return Label(c.Object(), c.TypeName()); });
        // The reader also holds on to `label`, so one text serves the messages for fields, unknown
        // keys and "enabled".
        JsonFieldReader reader(fields, where, label, context, refs, file, problems);
        c.VisitFields(reader);
        if (loader.keepFieldPlaces_)
            for (const auto& key : reader.Keys())
                if (key.used)
                    fieldWrittenAt[{&c, std::string(key.name)}] = file + ": " + where + "/" + JsonPointerToken(std::string(key.name));
        // What no field claimed is a mistake, apart from "type" and "enabled", which the loader
        // itself handles.
        for (const auto& key : reader.Keys()) {
            if (key.name == "type" || key.name == "enabled" || key.used) continue;
            Attempt([&] {
                const std::string name(key.name);
                // A second pass over VisitFields collects the declared names; it is made only once
                // an unknown key was found.
                FieldNames declared;
                c.VisitFields(declared);
                // Not a declared field but still a valid key, so a misspelt "enabled" gets its
                // hint too.
                declared.names.emplace_back("enabled");
                Fail(where + "/" + JsonPointerToken(name) + label.Get(),
                     "unknown field \"" + name + "\" of " + std::string(c.TypeName()) + DidYouMean(name, declared.names));
            });
        }
        if (auto e = fields.find("enabled"); e != fields.end()) Attempt([&] {
            if (!e->is_boolean())
                Fail(where + "/enabled" + label.Get(), "expected true or false, got " + Describe(*e));
            c.SetEnabled(e->get<bool>());
        });
    }

    void AddComponents(GameObject& o, const json& list, const std::string& where, GameObject* context) {
        if (!list.is_array()) Fail(where + Label(o), "expected a list of components, got " + Describe(list));
        // A component that fails is noted and passed over, and the rest of the list is still read.
        for (std::size_t i = 0; i < list.size(); ++i) Attempt([&] {
            const json& cj = list[i];
            const std::string at = where + "/" + std::to_string(i);
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                Fail(at + Label(o), "expected a component with a \"type\"");
            const std::string type = cj["type"].get<std::string>();
            if (type == "Transform") Fail(at + Label(o), "the transform is set by position, rotation and scale");
            auto c = ComponentRegistry::Instance().Create(type);
            if (!c)
                Fail(at + "/type" + Label(o),
                     "unknown component \"" + type + "\"" + DidYouMean(type, ComponentRegistry::Instance().Names()));
            // Added before its fields are read, because the label in their messages asks the
            // component for its object.
            Component& added = o.AddComponent(std::move(c));
            ReadComponentFields(added, cj, at, context);
        });
    }

    // Creates an object (and its children) from its JSON; returns it.
    GameObject& Build(const json& j, const std::string& where, Transform* parent, GameObject* context) {
        DepthGuard guard{objectDepth};
        EnterObject(where);
        if (!j.is_object()) Fail(where, "expected an object, got " + Describe(j));
        // Instances go their own way before the key check, since they allow other keys than plain
        // objects do.
        if (j.contains("prefab")) return BuildPrefabInstance(j, where, parent, context);
        CheckKeys(*this, j, where, Lazy([&] { return JsonLabel(j, parent); }),
                  {"name", "parent", "active", "position", "rotation", "scale", "components", "children", "lane", "side", "at"});
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            Fail(where + "/name", "every object needs a non-empty name");
        const std::string name = j["name"].get<std::string>();
        // Paths are split at slashes, so a name written with one would read as two steps.
        if (name.find('/') != std::string::npos)
            Fail(where + "/name" + JsonLabel(j, parent), "an object name cannot contain '/': " + name);
        auto owned = std::make_unique<GameObject>(loader.scene_, name);
        GameObject& o = *owned;
        // From here on the object lives as long as the Impl, even if a later step fails. That is
        // needed because pending references and parent links hold plain pointers to it and its
        // components.
        objects.push_back(std::move(owned));
        // Hung under its parent before the pose and components are read, so the messages about
        // those show the full path.
        if (parent) o.GetTransform().SetParent(parent, false);
        if (j.contains("parent")) Attempt([&] {
            // Only top-level objects may name a parent; for a nested one the place in the file has
            // already decided it.
            if (parent) Fail(where + "/parent" + Label(o), "a nested object already has its parent");
            if (!j["parent"].is_string()) Fail(where + "/parent" + Label(o), "expected an object path, got " + Describe(j["parent"]));
            AddParentLink(o, j["parent"].get<std::string>(), where + "/parent");
        });
        ApplyPose(o, j, where);
        // Only recorded here; Load places the objects through track.Apply once parents are linked.
        // The last argument tells whether the object lies inside a prefab.
        Attempt([&] { track.Record(o, j, file, where, context != nullptr); });
        if (j.contains("components")) Attempt([&] { AddComponents(o, j["components"], where + "/components", context); });
        if (j.contains("children")) Attempt([&] {
            const json& ch = j["children"];
            if (!ch.is_array()) Fail(where + "/children" + Label(o), "expected a list of objects, got " + Describe(ch));
            // `context` is handed down unchanged, so paths written anywhere inside a prefab start
            // from the same instance root.
            for (std::size_t i = 0; i < ch.size(); ++i)
                Attempt([&] { Build(ch[i], where + "/children/" + std::to_string(i), &o.GetTransform(), context); });
        });
        return o;
    }

    GameObject& BuildPrefabInstance(const json& j, const std::string& where, Transform* parent, GameObject* context) {
        const Lazy label([&] { return JsonLabel(j, parent); });
        // An instance takes no "components" or "children" of its own; changes to its inside go
        // through "overrides".
        CheckKeys(*this, j, where, label,
                  {"prefab", "name", "parent", "active", "position", "rotation", "scale", "overrides", "lane", "side", "at"});
        if (!j["prefab"].is_string()) Fail(where + "/prefab" + label.Get(), "expected a prefab name, got " + Describe(j["prefab"]));
        const std::string prefab = j["prefab"].get<std::string>();
        GameObject* root = nullptr;
        {
            // Inside the prefab, errors name the prefab's file; both are restored however
            // reading the prefab ends.
            struct PrefabScope {
                Impl& impl;
                // A copy, because `file` itself is overwritten below. With prefabs inside prefabs
                // each scope puts back the name its own caller had.
                std::string savedFile;
                ~PrefabScope() {
                    impl.file = savedFile;
                    --impl.prefabDepth;
                }
            };
            // Has to go up before the scope exists, as the scope's destructor counts it down again
            // even when the next line throws.
            ++prefabDepth;
            PrefabScope scope{*this, file};
            // A prefab that holds itself would otherwise be built without end. Sixteen nested
            // prefabs pass and the seventeenth is refused.
            if (prefabDepth > 16) Fail(where + "/prefab" + label.Get(), "prefabs nest too deeply (a prefab that contains itself?)");
            // Fetched while `file` still names the file that asks, since a missing prefab is that
            // file's mistake. The reference points into the loader's cache, and prefabs nested in
            // this one may be added to it meanwhile, so the cache must keep references valid when
            // it grows.
            const json& pj = loader.Prefab(prefab, [&] { return file + ": " + where + "/prefab" + label.Get(); });
            file = "prefabs/" + prefab + ".json";
            // Inside a prefab, paths are relative to the instance root.
            auto owned = std::make_unique<GameObject>(loader.scene_, "");
            root = owned.get();
            objects.push_back(std::move(owned));
            if (parent) root->GetTransform().SetParent(parent, false);
            const json& rj = pj["root"];
            CheckKeys(*this, rj, "/root", Lazy([&] { return JsonLabel(rj, parent); }), {"name", "active", "position", "rotation", "scale", "components", "children"});
            if (rj.contains("name") && (!rj["name"].is_string() || rj["name"].get<std::string>().empty()))
                Fail("/root/name", "expected a non-empty name, got " + Describe(rj["name"]));
            // Without a name in its file the root takes the prefab's, slashes included:
            // "props/rock" gives an object of that very name. Lookups by path have to allow for
            // such names.
            root->SetName(rj.contains("name") ? rj["name"].get<std::string>() : prefab);
            ApplyPose(*root, rj, "/root");
            // Passing the root as context makes the references in the prefab's components start
            // from this instance, so two instances of one prefab each point at their own parts.
            if (rj.contains("components")) Attempt([&] { AddComponents(*root, rj["components"], "/root/components", root); });
            if (rj.contains("children")) Attempt([&] {
                const json& ch = rj["children"];
                if (!ch.is_array()) Fail("/root/children" + Label(*root), "expected a list of objects, got " + Describe(ch));
                for (std::size_t i = 0; i < ch.size(); ++i)
                    Attempt([&] { Build(ch[i], "/root/children/" + std::to_string(i), &root->GetTransform(), root); });
            });
        }
        // The scope has ended, so `file` is the caller's again and mistakes in the instance's own
        // keys are reported where they were written.
        if (j.contains("name")) Attempt([&] {
            if (!j["name"].is_string() || j["name"].get<std::string>().empty()) Fail(where + "/name" + Label(*root), "expected a non-empty name");
            root->SetName(j["name"].get<std::string>());
        });
        if (j.contains("parent")) Attempt([&] {
            if (parent) Fail(where + "/parent" + Label(*root), "a nested object already has its parent");
            if (!j["parent"].is_string()) Fail(where + "/parent" + Label(*root), "expected an object path, got " + Describe(j["parent"]));
            AddParentLink(*root, j["parent"].get<std::string>(), where + "/parent");
        });
        // Runs after the prefab's own pose so that the instance's keys win. The overrides come
        // later still, so an override of the root's position beats the instance's "position".
        ApplyPose(*root, j, where);
        Attempt([&] { track.Record(*root, j, file, where, context != nullptr); });
        // The outer context, not this root: it is null for an instance in a scene and the outer
        // prefab's root for an instance inside another prefab.
        if (j.contains("overrides")) Attempt([&] { ApplyOverrides(*root, j["overrides"], where + "/overrides", context); });
        return *root;
    }

    // Goes down one child per part; among siblings of one name the first is taken. Returns null
    // when a part has no match.
    GameObject* FindInside(GameObject& root, const std::string& rel) {
        if (rel.empty() || rel == ".") return &root;
        GameObject* at = &root;
        // Each part between slashes names a child; a slash at the very end adds none.
        for (std::size_t from = 0; from < rel.size();) {
            // find gives npos for the last part, and min turns that into the length. For
            // "Arm/Hand/" the parts end at 3 and 8, then `from` is 9, the length, and the loop
            // stops.
            const std::size_t slash = std::min(rel.find('/', from), rel.size());
            const std::string_view part = std::string_view(rel).substr(from, slash - from);
            from = slash + 1;
            GameObject* next = nullptr;
            for (Transform* c : at->GetTransform().Children())
                if (c->Object().Name() == part) {
                    next = &c->Object();
                    break;
                }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

    // Every path inside an instance, relative to its root ("" is the root), for hints.
    static std::vector<std::string> PathsInside(GameObject& root) {
        std::vector<std::string> out{""};
        std::vector<std::pair<GameObject*, std::string>> stack{{&root, ""}};
        while (!stack.empty()) {
            // Copied out on purpose: pop_back destroys the entry, and emplace_back below may move
            // the stack's memory.
            auto [o, path] = stack.back();
            stack.pop_back();
            for (Transform* c : o->GetTransform().Children()) {
                // Children of the root get their bare name, as a leading slash would mean a path
                // from the scene's root.
                std::string p = path.empty() ? c->Object().Name() : path + "/" + c->Object().Name();
                out.push_back(p);
                stack.emplace_back(&c->Object(), std::move(p));
            }
        }
        return out;
    }

    void ApplyOverrides(GameObject& root, const json& ov, const std::string& where, GameObject* context) {
        if (!ov.is_object()) Fail(where + Label(root), "expected {\"child/path\": {...}}, got " + Describe(ov));
        for (auto it = ov.begin(); it != ov.end(); ++it) Attempt([&] {
            // The instance's root is the empty key, whose JSON pointer ends in "/".
            const std::string at = where + "/" + JsonPointerToken(it.key());
            // Both "" and "." find the instance's root.
            GameObject* target = FindInside(root, it.key());
            if (!target)
                Fail(at + Label(root), "the prefab has no object \"" + it.key() + "\"" + DidYouMean(it.key(), PathsInside(root)));
            const json& body = it.value();
            if (!body.is_object()) Fail(at + Label(*target), "expected an object of overrides, got " + Describe(body));
            for (auto f = body.begin(); f != body.end(); ++f) Attempt([&] {
                const std::string& key = f.key();
                // Left to the ApplyPose call after this loop, which reads them all from the same
                // body.
                if (key == "active" || key == "position" || key == "rotation" || key == "scale") return;
                if (key == "components") {
                    // Adds further components to those the prefab gave the object; it does not
                    // replace them.
                    AddComponents(*target, f.value(), at + "/components", context);
                    return;
                }
                Component* c = nullptr;
                // Picked by type name, so with several components of one type the first is the one
                // overridden.
                for (auto& comp : target->Components())
                    if (comp->TypeName() == key) {
                        c = comp.get();
                        break;
                    }
                if (!c) {
                    std::vector<std::string> types;
                    for (auto& comp : target->Components()) types.emplace_back(comp->TypeName());
                    for (const char* k : {"active", "position", "rotation", "scale", "components"}) types.emplace_back(k);
                    Fail(at + "/" + JsonPointerToken(key) + Label(*target),
                         "the object has no component \"" + key + "\" to override" + DidYouMean(key, types));
                }
                if (!f.value().is_object())
                    Fail(at + "/" + key + Label(*target, key), "expected an object of fields, got " + Describe(f.value()));
                // Override references are written from the scene, so they are scene paths.
                ReadComponentFields(*c, f.value(), at + "/" + key, context);
            });
            ApplyPose(*target, body, at);
        });
    }

    // Every object by its name, in file order within a name, made once the objects are
    // built (no name changes after that); an object of path P is one whose name is
    // what follows one of P's slashes (a prefab instance's name may hold slashes too),
    // or the whole of P, and whose path then reads P (GameObject::HasPath).
    std::vector<std::pair<std::string_view, GameObject*>> byName{};
    bool namesIndexed{false};

    void IndexNames() {
        if (namesIndexed) return;
        byName.reserve(objects.size());
        // The view points into the object's own name, so an object renamed after this could no
        // longer be found and the view might point at freed text.
        for (auto& o : objects) byName.emplace_back(o->Name(), o.get());
        std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        namesIndexed = true;
    }

    // Calls found(object) for each object whose path is `path` and that `keep` accepts.
    template <class Keep, class Found>
    void EachWithPath(std::string_view path, const Keep& keep, const Found& found) {
        IndexNames();
        // Tries each tail of the path as an object's name. "Track/Lane1" looks up "Track/Lane1"
        // and then, from position 6, "Lane1", and HasPath decides whether the whole path fits. The
        // tails differ in length, so no object is found twice.
        for (std::size_t start = 0;;) {
            const std::string_view name = path.substr(start);
            auto range = std::equal_range(byName.begin(), byName.end(), std::pair<std::string_view, GameObject*>{name, nullptr},
                                          [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto it = range.first; it != range.second; ++it)
                if (it->second->HasPath(path) && keep(*it->second)) found(*it->second);
            const std::size_t slash = path.find('/', start);
            if (slash == std::string_view::npos) return;
            start = slash + 1;
        }
    }

    // Every object's path, sorted and each once, for a hint.
    template <class Keep>
    std::vector<std::string> KnownPaths(const Keep& keep) const {
        std::set<std::string> paths;
        for (const auto& o : objects)
            if (keep(*o)) paths.insert(o->Path());
        return {paths.begin(), paths.end()};
    }

    std::vector<GameObject*> FindAbsolute(const std::string& path) {
        std::vector<GameObject*> hits;
        EachWithPath(path, [](const GameObject&) { return true; }, [&](GameObject& g) { hits.push_back(&g); });
        return hits;
    }

    // Inside a prefab "Arm" starts at the instance root and "/Track/Lane1" at the scene's; outside
    // one the leading slash makes no difference. Throws when nothing or more than one object fits.
    GameObject& Resolve(const PendingRef& r) {
        std::vector<GameObject*> hits;
        if (r.context && (r.path.empty() || r.path[0] != '/')) {
            if (GameObject* g = FindInside(*r.context, r.path)) hits.push_back(g);
        } else {
            // For an empty path, index 0 of a std::string is its terminating null character, so
            // this test is well defined.
            hits = FindAbsolute(r.path[0] == '/' ? r.path.substr(1) : r.path);
        }
        if (hits.empty()) {
            std::vector<std::string> known;
            if (r.context && (r.path.empty() || r.path[0] != '/')) known = PathsInside(*r.context);
            else {
                known = KnownPaths([](const GameObject&) { return true; });
                // The hints get the same leading slash as the path that was written, so the
                // comparison is like with like and a hint can be copied as it stands.
                if (!r.path.empty() && r.path[0] == '/')
                    for (std::string& k : known) k.insert(0, "/");
            }
            throw SceneError(r.where + ": no object \"" + r.path + "\"" + DidYouMean(r.path, known));
        }
        if (hits.size() > 1)
            throw SceneError(r.where + ": ambiguous reference \"" + r.path + "\": " +
                             std::to_string(hits.size()) + " objects have that path");
        return *hits[0];
    }

    // An object is settled once neither it nor any ancestor waits for a parent link: its
    // path is final from then on, and only settled objects can be a link's parent.
    std::map<const GameObject*, int> waitingLinks{}; // links still pending, by child
    bool Settled(const GameObject& g) const {
        // The ancestors count too: a child of a waiting object will have a different path once
        // that object is linked. "Rock" waiting for "Props" reads "Rock" now but "Props/Rock"
        // later, so it must not serve as a parent called "Rock".
        for (const GameObject* o = &g; o;) {
            if (auto it = waitingLinks.find(o); it != waitingLinks.end() && it->second > 0) return false;
            const Transform* p = o->GetTransform().Parent();
            o = p ? &p->Object() : nullptr;
        }
        return true;
    }

    void LinkParents() {
        std::vector<ParentLink> pending = parentLinks;
        // All links are counted before the first is made, so an object whose link comes later in
        // the file already counts as unsettled.
        for (const ParentLink& l : pending) ++waitingLinks[l.child];
        const auto settled = [this](const GameObject& g) { return Settled(g); };
        // Repeats because a link can depend on another. With C under "A/B" listed before B under
        // "A", the first pass leaves C waiting and links B, and the second finds "A/B". The name
        // index stays good throughout, since HasPath is asked afresh each time.
        while (!pending.empty()) {
            bool progress = false;
            // One pass in order; the links still waiting move up in place, so a pass is
            // linear however many are done in it (erasing each from the middle was not).
            std::size_t waiting = 0;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                ParentLink& l = pending[i];
                GameObject* parent = nullptr;
                std::size_t hits = 0;
                EachWithPath(l.parentPath, settled, [&](GameObject& g) {
                    if (hits++ == 0) parent = &g;
                });
                if (hits > 1) {
                    problems.push_back(file + ": " + l.where + ": ambiguous parent \"" + l.parentPath + "\"");
                } else if (hits == 1) {
                    if (!l.child->GetTransform().SetParent(&parent->GetTransform(), false))
                        problems.push_back(file + ": " + l.where + ": parent cycle through \"" + l.parentPath + "\"");
                } else {
                    // Skipped when the link is already in its place, because moving a string onto
                    // itself can leave it empty.
                    if (waiting != i) pending[waiting] = std::move(l);
                    ++waiting;
                    continue;
                }
                // Also reached after an ambiguous parent or a cycle was noted. The child then
                // counts as settled where it stands, so links that lead to it do not fail for the
                // same mistake.
                --waitingLinks[l.child];
                progress = true;
            }
            pending.resize(waiting);
            // Without this exit the loop would never end, as a pass that links nothing leaves the
            // next one exactly the same work.
            if (!progress) {
                // What is left can never be linked: a cycle, or a parent that is not there.
                for (const ParentLink& l : pending) {
                    const std::string firstPart = l.parentPath.substr(0, l.parentPath.find('/'));
                    bool cycle = false;
                    // This only chooses the wording. With A under "B" and B under "A", each path
                    // starts with the name of a child still waiting, so both are reported as a
                    // cycle, and so is a link to the object itself.
                    for (auto& p : pending) cycle = cycle || p.child->Name() == firstPart || p.child->Path() == l.parentPath;
                    problems.push_back(file + ": " + l.where + ": " +
                                       (cycle ? "parent cycle through \"" + l.parentPath + "\""
                                              : "no object \"" + l.parentPath + "\" to be the parent" +
                                                    DidYouMean(l.parentPath, KnownPaths(settled))));
                }
                return;
            }
        }
    }

    // Parent links can chain objects deeper than any one file nests them.
    void CheckDepth() {
        for (auto& o : objects) {
            int depth = 0;
            // The object itself counts as the first level. Stops at the first chain that is too
            // long, since one message is enough for a whole branch.
            for (Transform* t = &o->GetTransform(); t; t = t->Parent())
                if (++depth > kMaxObjectDepth)
                    throw SceneError(file + ": object \"" + o->Name() + "\": objects nest more than " +
                                     std::to_string(kMaxObjectDepth) + " levels deep");
        }
    }

    void ResolveRefs() {
        for (const PendingRef& r : refs.All()) Attempt([&] {
            // An override gave this field another value, so a wrong path in the replaced one is
            // not reported either.
            if (r.replaced) return;
            GameObject& g = Resolve(r);
            const auto& pick = r.isList ? r.list.pick : r.slot.pick;
            // The slot knows which type it wants and picks it from the object; null means the
            // object exists but has nothing of that type.
            RefTarget* t = pick(g);
            const std::string_view type = r.isList ? r.list.typeName : r.slot.typeName;
            if (!t) throw SceneError(r.where + ": object \"" + g.Path() + "\" has no " + std::string(type));
            if (r.isList) r.list.append(r.list.list, t);
            else r.slot.assign(r.slot.slot, t);
        });
    }

    // Each problem once, in the order found: a prefab used ten times is wrong once.
    void ThrowIfAnyProblem() {
        if (problems.empty()) return;
        std::vector<std::string> unique;
        std::set<std::string> seen;
        // The set keeps its own copy, so the text can be moved out right after the insert.
        for (std::string& p : problems)
            if (seen.insert(p).second) unique.push_back(std::move(p));
        problems.clear();
        throw SceneError(std::move(unique));
    }

    // Parents first, in file order, so the scene wakes objects in a natural order.
    std::vector<std::unique_ptr<GameObject>> TakeOrdered() {
        std::vector<std::unique_ptr<GameObject>> out;
        out.reserve(objects.size());
        // Each object's place in `objects`, looked up by address.
        std::vector<std::pair<const GameObject*, std::size_t>> slot;
        slot.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) slot.emplace_back(objects[i].get(), i);
        std::sort(slot.begin(), slot.end());
        std::vector<bool> placed(objects.size(), false);
        // Collected before anything is taken out, as the loop below leaves null pointers behind in
        // `objects`.
        std::vector<GameObject*> roots;
        for (auto& o : objects)
            if (!o->GetTransform().Parent()) roots.push_back(o.get());
        // Depth first, each object before its children and the children in order.
        std::vector<GameObject*> stack;
        for (GameObject* r : roots) {
            stack.push_back(r);
            while (!stack.empty()) {
                GameObject& g = *stack.back();
                stack.pop_back();
                auto at = std::lower_bound(slot.begin(), slot.end(), std::pair<const GameObject*, std::size_t>{&g, 0});
                if (at != slot.end() && at->first == &g) {
                    if (placed[at->second]) continue;
                    placed[at->second] = true;
                    // Only ownership moves. The object keeps its address, so `g`, the pointers in
                    // the stack and the resolved references stay good.
                    out.push_back(std::move(objects[at->second]));
                }
                const auto& children = g.GetTransform().Children();
                // Pushed in reverse because the last one pushed comes off first: children A and B
                // go on as B, A, and A's whole subtree is out before B.
                for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(&(*c)->Object());
            }
        }
        return out;
    }
};

SceneLoader::SceneLoader(Scene& scene, std::string assetRoot) : scene_(scene), assetRoot_(std::move(assetRoot)) {}

// Parses a prefab's file on first use and then answers from the cache. `where` is a callable so
// that the text naming the caller is made only for a message.
const json& SceneLoader::Prefab(const std::string& name, const std::function<std::string()>& where) {
    // Must come first, before the name is made into a path or reaches the disk.
    if (!ValidPrefabName(name)) throw SceneError(where() + ": not a prefab name: \"" + name + "\"");
    auto it = prefabCache_.find(name);
    if (it != prefabCache_.end()) return it->second;
    const std::string path = (std::filesystem::path(assetRoot_) / "prefabs" / (name + ".json")).string();
    const FileRead read = ReadGuardedFile(FileKind::Prefab, path);
    if (read.Missing()) {
        std::vector<std::string> known;
        const std::filesystem::path folder = std::filesystem::path(assetRoot_) / "prefabs";
        // With an error code a folder that is absent or unreadable ends the listing instead of
        // throwing, and the message about the prefab then goes out without suggestions.
        std::error_code ec;
        for (auto file = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && file != std::filesystem::recursive_directory_iterator(); file.increment(ec))
            if (file->path().extension() == ".json")
                known.push_back(file->path().lexically_relative(folder).replace_extension().generic_string());
        std::sort(known.begin(), known.end()); // a directory lists in no fixed order
        throw SceneError(where() + ": no prefab \"" + name + "\" (" + path + ")" + DidYouMean(name, known));
    }
    if (!read.Ok()) throw SceneError(where() + ": " + FileReadMessage(FileKind::Prefab, path, read));
    // Stored only after parsing and the check for a root object succeed, so a file that failed is
    // read again the next time it is asked for.
    json j = ParseJsonDocument(read.text, "prefabs/" + name + ".json");
    if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
        throw SceneError("prefabs/" + name + ".json: /root: a prefab holds one root object");
    return prefabCache_.emplace(name, std::move(j)).first->second;
}

LoadedScene SceneLoader::LoadFile(const std::string& path) {
    const std::string text = ReadGuardedFileOr<SceneError>(FileKind::Scene, path);
    std::string label = path;
    const std::string root = assetRoot_ + "/";
    // rfind from position 0 tests for a prefix. With the asset root "assets",
    // "assets/levels/level3.json" is named "levels/level3.json" in messages; a path elsewhere
    // keeps its full text.
    if (label.rfind(root, 0) == 0) label = label.substr(root.size());
    return LoadText(text, label);
}

// Starts from the defaults of SceneLook and changes only the keys present. Unlike the reading of
// objects it stops at its first mistake, which Load notes as one problem.
static SceneLook ReadLook(const json& j, const std::string& file) {
    SceneLook look;
    if (!j.is_object()) throw SceneError(file + ": /look: expected an object, got " + Describe(j));
    auto num = [&](const char* key, float& out) {
        if (!j.contains(key)) return;
        const std::optional<float> f = JsonFloat(j[key]);
        if (!f) throw SceneError(file + ": /look/" + key + ": expected a number, got " + Describe(j[key]));
        out = *f;
    };
    auto col = [&](const char* key, Color& out) {
        if (!j.contains(key)) return;
        const json& c = j[key];
        if (!c.is_array() || (c.size() != 3 && c.size() != 4))
            throw SceneError(file + ": /look/" + key + ": expected [r, g, b] or [r, g, b, a], got " + Describe(c));
        // Alpha is already 1 here, so a list of three numbers leaves it at that.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < c.size(); ++i) {
            const std::optional<float> f = JsonFloat(c[i]);
            if (!f) throw SceneError(file + ": /look/" + key + ": expected numbers, got " + Describe(c));
            v[i] = *f;
        }
        out = {v[0], v[1], v[2], v[3]};
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const std::set<std::string> known{"fog", "fogStart", "fogEnd", "fogColor", "background", "ambient",
                                                 "lightDirection", "lightColor"};
        if (!known.contains(it.key()))
            throw SceneError(file + ": /look/" + JsonPointerToken(it.key()) + ": unknown key \"" + it.key() + "\"" +
                             DidYouMean(it.key(), {known.begin(), known.end()}));
    }
    if (j.contains("fog")) {
        if (!j["fog"].is_boolean()) throw SceneError(file + ": /look/fog: expected true or false, got " + Describe(j["fog"]));
        look.fog = j["fog"].get<bool>();
    }
    num("fogStart", look.fogStart);
    num("fogEnd", look.fogEnd);
    col("fogColor", look.fogColor);
    col("background", look.background);
    col("ambient", look.ambient);
    col("lightColor", look.lightColor);
    if (j.contains("lightDirection")) {
        const json& d = j["lightDirection"];
        // Keeps the elements from being read unless there are exactly three; a value of any other
        // shape ends in the same message as a bad number.
        const bool triple = d.is_array() && d.size() == 3;
        const auto x = triple ? JsonFloat(d[0]) : std::nullopt, y = triple ? JsonFloat(d[1]) : std::nullopt,
                   z = triple ? JsonFloat(d[2]) : std::nullopt;
        if (!x || !y || !z) throw SceneError(file + ": /look/lightDirection: expected [x, y, z], got " + Describe(d));
        look.lightDirection = {*x, *y, *z};
    }
    return look;
}

LoadedScene SceneLoader::LoadText(const std::string& text, const std::string& file) {
    const json j = ParseJsonDocument(text, file);
    try {
        return Load(j, file);
    } catch (const json::exception& e) {
        // Every value is checked before it is read; should one slip through, the designer
        // still gets the file's name rather than an aborted program.
        throw SceneError(file + ": " + e.what());
    }
}

LoadedScene SceneLoader::Load(const nlohmann::json& j, const std::string& file) {
    // Mistakes at this level throw at once instead of being gathered, up to the check that
    // "objects" is a list, without which there is nothing to go on with.
    if (!j.is_object()) throw SceneError(file + ": /: expected a scene object, got " + Describe(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "objects" && it.key() != "look" && it.key() != "track")
            throw SceneError(file + ": /" + JsonPointerToken(it.key()) + ": unknown key \"" + it.key() + "\"" +
                             DidYouMean(it.key(), {"name", "objects", "look", "track"}));
    if (!j.contains("objects") || !j["objects"].is_array()) throw SceneError(file + ": /objects: expected a list of objects");

    Impl impl{*this, file, {}, {}, {}, {}, 0};
    LoadedScene out;
    // A scene without a usable name goes by its file's name; a name of the wrong kind is also
    // noted as a problem.
    out.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : file;
    if (j.contains("name") && !j["name"].is_string())
        impl.Attempt([&] { throw SceneError(file + ": /name: expected the scene's name as text, got " + Describe(j["name"])); });
    if (j.contains("look")) impl.Attempt([&] { out.look = ReadLook(j["look"], file); });
    const json& objs = j["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i)
        impl.Attempt([&] { impl.Build(objs[i], "/objects/" + std::to_string(i), nullptr, nullptr); });
    // Comes before the references are resolved, because a path such as "Props/Rock" fits nothing
    // until Rock hangs under Props.
    impl.LinkParents();
    impl.Attempt([&] { impl.CheckDepth(); });
    impl.ResolveRefs();
    // The null pointer stands for a scene without a "track" key. The lookup goes through
    // FindAbsolute, which sees the paths as they are after linking.
    impl.Attempt([&] { impl.track.Apply(j.contains("track") ? &j["track"] : nullptr,
                                     [&](const std::string& path) { return impl.FindAbsolute(path); }, file); });
    // Has to stand before TakeOrdered, so that a file with any problem hands out nothing.
    impl.ThrowIfAnyProblem();
    out.objects = impl.TakeOrdered();
    // Keyed by component address, which stays valid because the objects were handed over by
    // pointer and not copied.
    out.fieldWrittenAt = std::move(impl.fieldWrittenAt);
    return out;
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::InstantiatePrefab(const std::string& prefab, const std::string& name) {
    Impl impl{*this, "prefabs/" + prefab + ".json", {}, {}, {}, {}, 0};
    // Written as an entry of a scene's object list, so an instance made this way passes through
    // the same code and checks as one in a scene file.
    json j{{"prefab", prefab}};
    if (!name.empty()) j["name"] = name;
    try {
        impl.Build(j, "/", nullptr, nullptr);
    } catch (const json::exception& e) {
        throw SceneError(impl.file + ": " + e.what());
    }
    // No LinkParents here: the entry above has no "parent", and a nested object that names one is
    // refused. Paths starting with a slash are looked up among this instance's objects, the only
    // ones the Impl holds.
    impl.ResolveRefs();
    impl.ThrowIfAnyProblem();
    return impl.TakeOrdered();
}

} // namespace ember
