#pragma once
// The process-wide message bus: synchronous delivery to the subscriptions of exactly
// the published class, in subscription order, nested publishes depth first. It keeps
// no messages, so a message published before anyone listens is simply lost.
#include "engine/reactive/Message.hpp"
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ember {

class MessageBus {
public:
    template <class M>
    Stream<const M&> Receive() {
        return Stream<const M&>(ChannelFor<M>());
    }

    template <class M>
    void Publish(const M& message) {
        static_assert(std::is_base_of_v<Message, M>, "only messages travel on the bus");
        static_assert(std::is_final_v<M>, "message classes are final: delivery is by exact class");
        if (observer_) observer_(message);
        ChannelFor<M>().Emit(message);
    }

    // Sees every message before its receivers do; the trace hangs here.
    void SetObserver(std::function<void(const Message&)> observer) { observer_ = std::move(observer); }

private:
    struct ChannelBase {
        virtual ~ChannelBase() = default;
    };
    template <class M>
    struct Channel final : ChannelBase {
        Signal<const M&> signal;
    };

    static std::size_t NextTypeId() {
        static std::size_t next = 0;
        return next++;
    }
    // Numbered once at start-up, so a publish reads a constant instead of testing a
    // function-local static's guard.
    template <class M>
    static inline const std::size_t kTypeId = NextTypeId();
    template <class M>
    Signal<const M&>& ChannelFor() {
        const std::size_t id = kTypeId<M>;
        if (id >= channels_.size()) channels_.resize(id + 1);
        if (!channels_[id]) channels_[id] = std::make_unique<Channel<M>>();
        return static_cast<Channel<M>&>(*channels_[id]).signal;
    }

    std::vector<std::unique_ptr<ChannelBase>> channels_;
    std::function<void(const Message&)> observer_;
};

} // namespace ember
