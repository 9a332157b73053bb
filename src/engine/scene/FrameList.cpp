#include "engine/scene/FrameList.hpp"

#include "engine/scene/GameObject.hpp"

namespace ember {

void FrameList::Set(Component& c, bool in) {
    const bool listed = (c.listed_ & bit_) != 0;
    if (listed == in) return;
    const uint64_t key = c.OrderKey();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    if (in) {
        c.listed_ = static_cast<uint8_t>(c.listed_ | bit_);
        if (it != entries_.end() && it->key == key) { // its own hole, from a removal a moment ago
            it->c = &c;
            --holes_;
            return;
        }
        // New objects come last in scene order, so this is nearly always an append.
        entries_.insert(it, Entry{key, &c});
        ++shifts_;
        return;
    }
    c.listed_ = static_cast<uint8_t>(c.listed_ & ~bit_);
    // A hole rather than an erase: no entry moves under a walk, and tearing down a
    // whole scene stays linear. Holes are swept once they are half the list.
    it->c = nullptr;
    ++holes_;
    if (walking_ == 0 && holes_ * 2 > entries_.size()) Sweep();
}

void FrameList::Sweep() {
    std::erase_if(entries_, [](const Entry& e) { return e.c == nullptr; });
    holes_ = 0;
    ++shifts_;
}

} // namespace ember
