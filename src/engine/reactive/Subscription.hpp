#pragma once
// A subscription is a handle to something that can be ended exactly once: a message
// handler, a frame stream, a trigger stream or a running routine. Ending twice is a
// no-op; an empty handle ends nothing.
#include <cstdint>
#include <memory>
#include <utility>

namespace ember {

class SubscriptionNode {
public:
    virtual ~SubscriptionNode() = default;
    bool IsLive() const { return live_; }
    void End() {
        if (!live_) return;
        live_ = false;
        OnEnd();
    }

protected:
    virtual void OnEnd() {}

private:
    bool live_ = true;
};

// What a pooled handler list (a Signal) offers the handles of its slots. Handles keep
// it alive with a plain count (the engine runs on one thread, so no atomics) and name a
// slot by its address and generation, so a handle to a slot that was reused reads as
// ended.
class SlotHost {
public:
    void Retain() { ++refs_; }
    void Release() {
        if (--refs_ == 0) Unreferenced();
    }
    virtual bool SlotLive(const void* slot, uint32_t generation) const = 0;
    virtual void EndSlot(void* slot, uint32_t generation) = 0;

protected:
    virtual ~SlotHost() = default;
    virtual void Unreferenced() = 0; // frees itself unless an emission still walks it
    uint32_t refs_ = 0;
};

class Component;
class SubscriptionBag;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<SubscriptionNode> node) : node_(std::move(node)) {}
    Subscription(SlotHost& host, void* slot, uint32_t generation) : host_(&host), slot_(slot), generation_(generation) {
        host_->Retain();
    }
    Subscription(const Subscription& o) : node_(o.node_), host_(o.host_), slot_(o.slot_), generation_(o.generation_) {
        if (host_) host_->Retain();
    }
    Subscription(Subscription&& o) noexcept
        : node_(std::move(o.node_)), host_(std::exchange(o.host_, nullptr)), slot_(o.slot_), generation_(o.generation_) {}
    Subscription& operator=(Subscription o) noexcept {
        node_.swap(o.node_);
        std::swap(host_, o.host_);
        std::swap(slot_, o.slot_);
        std::swap(generation_, o.generation_);
        return *this;
    }
    ~Subscription() {
        if (host_) host_->Release();
    }

    void Dispose() const {
        if (node_) node_->End();
        if (host_) host_->EndSlot(slot_, generation_);
    }
    bool IsLive() const {
        if (node_) return node_->IsLive();
        return host_ && host_->SlotLive(slot_, generation_);
    }

    // Ties the subscription to an owner: the component (ended when it is destroyed,
    // not when its object is deactivated) or a bag (ended when the bag is cleared or
    // disposed, or when the bag's component is destroyed).
    void AddTo(Component& owner) const;
    void AddTo(SubscriptionBag& bag) const;

private:
    std::shared_ptr<SubscriptionNode> node_; // routines
    SlotHost* host_ = nullptr;               // handler lists
    void* slot_ = nullptr;
    uint32_t generation_ = 0;
};

} // namespace ember
