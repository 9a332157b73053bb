#pragma once
// The registration pattern every receiver uses: take a stream, attach filters, attach
// the handler, tie the result to an owner.
//   Bus().Receive<GameMessage>()
//       .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
//       .Subscribe([this](const GameMessage&) { StartRun(); })
//       .AddTo(*this);
// Filters are composed with the handler into one callable at compile time, so a
// filtered delivery costs one call, the filters inlined into it.
#include "engine/reactive/Signal.hpp"

#include <utility>

namespace ember {

template <class Filter, class... Args>
class FilteredStream {
public:
    FilteredStream(SignalCore& source, Filter filter) : source_(&source), filter_(std::move(filter)) {}

    template <class P>
    auto Where(P p) && {
        auto both = [first = std::move(filter_), second = std::move(p)](Args... args) {
            return first(args...) && second(args...);
        };
        return FilteredStream<decltype(both), Args...>(*source_, std::move(both));
    }

    template <class H>
    Subscription Subscribe(H handler) && {
        return Signal<Args...>::SubscribeOn(*source_, [filter = std::move(filter_), h = std::move(handler)](Args... args) {
            if (filter(args...)) h(args...);
        });
    }

private:
    SignalCore* source_;
    Filter filter_;
};

template <class... Args>
class Stream {
public:
    explicit Stream(Signal<Args...>& source) : source_(source.core_) {}
    // The message bus hands out its channels' cores directly.
    explicit Stream(SignalCore& source) : source_(&source) {}

    template <class P>
    FilteredStream<P, Args...> Where(P p) && {
        return FilteredStream<P, Args...>(*source_, std::move(p));
    }

    template <class H>
    Subscription Subscribe(H handler) && {
        return Signal<Args...>::SubscribeOn(*source_, std::move(handler));
    }

private:
    SignalCore* source_;
};

} // namespace ember
