#pragma once
// The components that one frame phase calls (starts, updates or late updates), in
// scene order: object order, then component order on the object. The scene keeps it
// current as objects are activated, deactivated and destroyed, so a frame touches
// only components that have something to do.
//
// It may change while it is walked, with the same outcome as a walk over every object
// and component: an entry added behind the walk waits for the next pass, one added
// ahead of it is reached; objects adopted during the pass, and components added to the
// object being walked, wait for the next pass; a removed entry is skipped at once (it
// becomes a hole, swept after the walk); an object whose destruction is pending when
// the walk reaches it is skipped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ember {

class Component;

class FrameList {
public:
    // Which of a component's membership bits this list uses.
    explicit FrameList(uint8_t bit) : bit_(bit) {}
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;

    // Adds or removes the component (no-ops when it is already in or out).
    void Set(Component& c, bool in);
    std::size_t Count() const { return entries_.size() - holes_; }
    // No entries, not even holes: a walk would do nothing at all.
    bool Empty() const { return entries_.empty(); }
    // Room for n entries, so a component that first joins in a running frame (a panel
    // switched on at the finish) does not grow the list there.
    void Reserve(std::size_t n) { entries_.reserve(n); }

    // Calls fn(component) for each entry in order, skipping objects adopted after
    // `lastObject` (the order number of the scene's last object when the pass began).
    template <class Fn>
    void Walk(uint32_t lastObject, Fn&& fn);

private:
    struct Entry {
        uint64_t key;   // object order << 32 | component index
        Component* c;   // null: a hole left by a removal during a walk
    };
    std::size_t UpperBound(uint64_t key) const {
        return static_cast<std::size_t>(
            std::upper_bound(entries_.begin(), entries_.end(), key,
                             [](uint64_t k, const Entry& e) { return k < e.key; }) -
            entries_.begin());
    }
    // Where the walk stops: the entries of objects adopted after the pass began come
    // last, and there are none of those in nearly every pass.
    const Entry* WalkEnd(uint32_t lastObject) const {
        const Entry* data = entries_.data();
        if (entries_.empty() || static_cast<uint32_t>(entries_.back().key >> 32) <= lastObject)
            return data + entries_.size();
        return data + UpperBound((static_cast<uint64_t>(lastObject) << 32) | 0xffffffffu);
    }
    void Sweep();
    // How many of the entry's object's components the walk may visit: those it had when
    // the walk reached it, none once its destruction is pending. A template so that it
    // is compiled, and inlined, where the walk is used and GameObject is known.
    template <class C>
    static std::size_t VisitLimit(const C& c) {
        const auto& o = c.Object();
        return o.IsDestroyPending() ? 0 : o.Components().size();
    }

    std::vector<Entry> entries_; // ascending key
    std::size_t holes_ = 0;
    uint32_t shifts_ = 0;        // rises whenever entries move (an insertion)
    int walking_ = 0;
    uint8_t bit_;
};

template <class Fn>
void FrameList::Walk(uint32_t lastObject, Fn&& fn) {
    ++walking_;
    uint32_t object = 0;   // order numbers start at 1
    std::size_t limit = 0; // VisitLimit of that object when the walk reached it
    // Entries move, and the list grows or shrinks, only when shifts_ rises: until then
    // the walk keeps its own view of the array.
    uint32_t shifts = shifts_;
    const Entry* e = entries_.data();
    const Entry* end = WalkEnd(lastObject);
    while (e != end) {
        Component* const c = e->c;
        const uint64_t key = e->key;
        ++e;
        if (!c) continue;
        const auto order = static_cast<uint32_t>(key >> 32);
        if (order != object) {
            object = order;
            limit = VisitLimit(*c);
        }
        if ((key & 0xffffffffu) >= limit) continue;
        fn(*c);
        if (shifts != shifts_) {
            // Entries moved: find the place after this one again.
            shifts = shifts_;
            e = entries_.data() + UpperBound(key);
            end = WalkEnd(lastObject);
        }
    }
    if (--walking_ == 0 && holes_ > 0) Sweep();
}

} // namespace ember
