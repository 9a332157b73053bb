#pragma once
// The registration pattern every receiver uses: take a stream, attach filters, attach
// the handler, tie the result to an owner.
//   Bus().Receive<GameMessage>()
//       .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
//       .Subscribe([this](const GameMessage&) { StartRun(); })
//       .AddTo(*this);
#include "engine/reactive/Signal.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace ember {

template <class... Args>
class Stream {
public:
    using Predicate = std::function<bool(Args...)>;

    explicit Stream(Signal<Args...>& source) : source_(&source) {}

    Stream Where(Predicate p) && {
        filters_.push_back(std::move(p));
        return std::move(*this);
    }

    Subscription Subscribe(std::function<void(Args...)> handler) && {
        if (filters_.empty()) return source_->Subscribe(std::move(handler));
        return source_->Subscribe(
            [filters = std::move(filters_), h = std::move(handler)](Args... args) {
                for (const auto& f : filters)
                    if (!f(args...)) return;
                h(args...);
            });
    }

private:
    Signal<Args...>* source_;
    std::vector<Predicate> filters_;
};

} // namespace ember
