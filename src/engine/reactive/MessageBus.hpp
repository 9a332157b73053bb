#pragma once
// The process-wide message bus: synchronous delivery to the subscriptions of exactly
// the published class, in subscription order, nested publishes depth first. It keeps
// no messages, so a message published before anyone listens is simply lost.
#include "engine/reactive/Message.hpp"
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ember {

class MessageBus {
public:
    template <class M>
    Stream<const M&> Receive() {
        SignalCore* core = cores_[kTypeId<M>];
        if (!core) core = &OpenChannel<M>();
        return Stream<const M&>(*core);
    }

    template <class M>
    void Publish(const M& message) {
        static_assert(std::is_base_of_v<Message, M>, "only messages travel on the bus");
        static_assert(std::is_final_v<M>, "message classes are final: delivery is by exact class");
        if (observer_) observer_(message);
        // One load from the table; a class nobody ever received has nobody to reach.
        if (SignalCore* core = cores_[kTypeId<M>]) Signal<const M&>::EmitOn(*core, message);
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

    // Room for every message class of the game many times over; the table is part of
    // the bus so a publish finds its channel without a bounds test.
    static constexpr std::size_t kMaxClasses = 64;

    static std::size_t NextTypeId() {
        static std::size_t next = 0;
        if (next == kMaxClasses) {
            std::fputs("MessageBus: more than 64 message classes; raise kMaxClasses\n", stderr);
            std::abort();
        }
        return next++;
    }
    // Numbered once at start-up, so a publish reads a constant instead of testing a
    // function-local static's guard.
    template <class M>
    static inline const std::size_t kTypeId = NextTypeId();
    template <class M>
    SignalCore& OpenChannel() {
        auto channel = std::make_unique<Channel<M>>();
        SignalCore& core = *channel->signal.core_;
        channels_.push_back(std::move(channel));
        cores_[kTypeId<M>] = &core;
        return core;
    }

    std::vector<std::unique_ptr<ChannelBase>> channels_; // owns the channels, in the order they opened
    std::array<SignalCore*, kMaxClasses> cores_{};       // what a publish walks, by class
    std::function<void(const Message&)> observer_;
};

} // namespace ember
