#pragma once
// A subscription is a handle to something that can be ended exactly once: a message
// handler, a frame stream, a trigger stream or a running routine. Ending twice is a
// no-op; an empty handle ends nothing.
#include <memory>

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

class Component;
class SubscriptionBag;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<SubscriptionNode> node) : node_(std::move(node)) {}

    void Dispose() const {
        if (node_) node_->End();
    }
    bool IsLive() const { return node_ && node_->IsLive(); }

    // Ties the subscription to an owner: the component (ended when it is destroyed,
    // not when its object is deactivated) or a bag (ended when the bag is cleared or
    // disposed, or when the bag's component is destroyed).
    void AddTo(Component& owner) const;
    void AddTo(SubscriptionBag& bag) const;

private:
    std::shared_ptr<SubscriptionNode> node_;
};

} // namespace ember
