/*
 * Holds a list of UI elements per scene, sorted by order key, in static storage shared by the
 * process. Join creates a scene's record on first use and Leave drops it once empty, so Of returns
 * either a filled list or one shared empty vector.
 */
#include "engine/ui/PointerTargets.hpp"

#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace ember {

namespace {

struct SceneTargets {
    const Scene* scene;
    std::vector<PointerTargets::Entry> entries; // ascending scene order
};

// One entry per scene that has elements (an engine has one scene; tests may nest engines).
std::vector<SceneTargets>& All() {
    static std::vector<SceneTargets> all;
    return all;
}

std::vector<SceneTargets>::iterator EntryOf(const Scene* scene) {
    auto& all = All();
    return std::find_if(all.begin(), all.end(), [scene](const SceneTargets& e) { return e.scene == scene; });
}

} // namespace

void PointerTargets::Join(Component& element, Kind kind) {
    const Scene* scene = &element.Object().GetScene();
    auto it = EntryOf(scene);
    if (it == All().end()) {
        All().push_back(SceneTargets{scene, {}});
        // push_back may reallocate the vector, so the iterator is taken afresh.
        it = All().end() - 1;
    }
    auto& entries = it->entries;
    const uint64_t key = element.OrderKey();
    // Joining with key 5 into 3, 5, 8 lands after the existing 5. The search relies on listed
    // elements keeping their relative key order.
    entries.insert(std::upper_bound(entries.begin(), entries.end(), key,
                                    [](uint64_t k, const Entry& e) { return k < e.element->OrderKey(); }),
                   Entry{&element, kind});
}

void PointerTargets::Leave(Component& element) {
    auto it = EntryOf(&element.Object().GetScene());
    if (it == All().end()) return;
    std::erase_if(it->entries, [&element](const Entry& e) { return e.element == &element; });
    if (it->entries.empty()) All().erase(it); // a later scene at the same address starts afresh
}

// The reference points into the static storage, so a Join or Leave can invalidate it: finish
// iterating before elements come or go.
const std::vector<PointerTargets::Entry>& PointerTargets::Of(const Scene& scene) {
    static const std::vector<Entry> none;
    auto it = EntryOf(&scene);
    return it == All().end() ? none : it->entries;
}

} // namespace ember
