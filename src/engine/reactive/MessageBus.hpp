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
#include <new>
#include <type_traits>

namespace ember {

class MessageBus {
public:
    MessageBus() = default;
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    template <class M>
    Stream<const M&> Receive() {
        return Stream<const M&>(Channel<M>());
    }

    template <class M>
    void Publish(const M& message) {
        static_assert(std::is_base_of_v<Message, M>, "only messages travel on the bus");
        static_assert(std::is_final_v<M>, "message classes are final: delivery is by exact class");
        // The channel is part of the bus: no load, no test to find it. Its state word
        // also says whether the bus has an observer, so a publish nobody observes and
        // nothing nests tests one word.
        SignalCore& channel = Channel<M>();
        if (channel.state == 0) [[likely]] Signal<const M&>::EmitPlain(channel, message);
        else PublishMarked(channel, message);
    }

    // Sees every message before its receivers do; the trace hangs here.
    void SetObserver(std::function<void(const Message&)> observer) {
        observer_ = std::move(observer);
        observed_ = static_cast<bool>(observer_);
        for (SignalCore& channel : channels_) {
            if (observed_) channel.state |= SignalCore::kObserved;
            else channel.state &= ~SignalCore::kObserved;
        }
    }

private:
    template <class M>
    [[gnu::noinline]] void PublishMarked(SignalCore& channel, const M& message) {
        if (observed_) Observe(message);
        Signal<const M&>::EmitMarked(channel, message);
    }

    // Out of line: a publish nobody observes carries none of the call's set-up.
    [[gnu::noinline]] void Observe(const Message& message) { observer_(message); }

    // Room for every message class of the game several times over.
    static constexpr std::size_t kMaxClasses = 32;

    static std::size_t NextTypeId() {
        static std::size_t next = 0;
        if (next == kMaxClasses) {
            std::fputs("MessageBus: more than 32 message classes; raise kMaxClasses\n", stderr);
            std::abort();
        }
        return next++;
    }
    // Numbered once at start-up, so a publish reads a constant instead of testing a
    // function-local static's guard; kept as the channel's distance from the first, so
    // finding it takes no multiplication.
    template <class M>
    static inline const std::size_t kChannelOffset = NextTypeId() * sizeof(SignalCore);

    template <class M>
    SignalCore& Channel() {
        return *std::launder(reinterpret_cast<SignalCore*>(reinterpret_cast<unsigned char*>(channels_.data()) + kChannelOffset<M>));
    }

    // One handler list per message class, by number. They go with the bus, which no
    // handler destroys while it delivers.
    std::array<SignalCore, kMaxClasses> channels_;
    std::function<void(const Message&)> observer_;
    bool observed_ = false; // observer_ is set
};

} // namespace ember
