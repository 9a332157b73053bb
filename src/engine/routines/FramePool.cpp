#include "engine/routines/FramePool.hpp"

#include <array>
#include <new>
#include <vector>

namespace ember {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32; // blocks up to 2 KiB are recycled; larger ones use the heap

struct FreeLists {
    std::array<std::vector<void*>, kClasses> lists;
    // Room up front, so handing a block back never allocates in the middle of a level.
    FreeLists() {
        for (auto& l : lists) l.reserve(64);
    }
    ~FreeLists() {
        for (auto& l : lists)
            for (void* p : l) ::operator delete(p);
    }
};

FreeLists& Lists() {
    static FreeLists lists;
    return lists;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

} // namespace

void* FramePool::Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) return ::operator new(size);
    auto& list = Lists().lists[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(c * kGranule);
}

void FramePool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto& list = Lists().lists[c];
    try {
        list.push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

} // namespace ember
