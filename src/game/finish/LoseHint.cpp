#include "game/finish/LoseHint.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/Finisher.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Obstacle.hpp"

#include <algorithm>

namespace emberlane {

void LoseHint::VisitFields(ember::FieldVisitor& v) {
    v("_text", _text);
    v("_burnedOut", _burnedOut);
    v("_knockedOut", _knockedOut);
    v("_fellIntoGap", _fellIntoGap);
    v("_tooHigh", _tooHigh);
    v("_tooLow", _tooLow);
}

void LoseHint::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_text", _text); }

const std::string& LoseHint::HintFor(LossCause cause) const {
    switch (cause) {
    case LossCause::KnockedOut: return _knockedOut;
    case LossCause::FellIntoGap: return _fellIntoGap;
    case LossCause::LanternTooHigh: return _tooHigh;
    case LossCause::LanternTooLow: return _tooLow;
    case LossCause::None:
    case LossCause::BurnedOut: break;
    }
    return _burnedOut;
}

void LoseHint::OnJoinScene() {
    ember::Text* text = _text.Get();
    if (!text) return;
    std::size_t longest = 0;
    for (const std::string* hint : {&_burnedOut, &_knockedOut, &_fellIntoGap, &_tooHigh, &_tooLow})
        longest = std::max(longest, hint->size());
    text->text.reserve(longest);
}

void LoseHint::Start() {
    auto& bus = ember::Bus();
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::DECREASE_FIRE; })
        .Subscribe([this](const FireMessage& m) {
            const uint64_t frame = ember::Time().frame;
            // Hits after the flame went out change nothing.
            if (_extinguished && frame > _extinguishedFrame) return;
            // A gap swallows the flame; an obstacle or a lantern of another colour takes
            // the last of it.
            _lastHit = SenderCarries<GapObstacle>(m) ? LossCause::FellIntoGap : LossCause::KnockedOut;
            _lastHitFrame = frame;
        })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) {
            if (_extinguished) return;
            _extinguished = true;
            _extinguishedFrame = ember::Time().frame;
        })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH && !m.data.ToBool(); })
        .Subscribe([this](const GameMessage& m) {
            const Component* sender = m.sender.Get();
            if (const Finisher* finisher = sender ? sender->GetComponent<Finisher>() : nullptr)
                _miniGame = finisher->CurrentDecayProgress() >= 1 ? LossCause::LanternTooHigh : LossCause::LanternTooLow;
            _lost = true;
        })
        .AddTo(*this);
    // Decided when the screen is about to show: by then every message of the loss has
    // been delivered, whatever order nested deliveries took.
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_SCREEN_SHOW; })
        .Subscribe([this](const GameMessage&) {
            if (!_lost) return;
            _cause = Decide();
            if (ember::Text* text = _text.Get()) text->SetText(HintFor(_cause));
        })
        .AddTo(*this);
}

LossCause LoseHint::Decide() const {
    if (_miniGame != LossCause::None) return _miniGame;
    // The hit empties the fire in the physics step; the keeper notices in the same
    // frame's update, or in the next one's.
    const bool byHit = _extinguished && _lastHit != LossCause::None && _lastHitFrame + 1 >= _extinguishedFrame &&
                       _lastHitFrame <= _extinguishedFrame;
    return byHit ? _lastHit : LossCause::BurnedOut;
}

EMBER_REGISTER_COMPONENT(LoseHint);

} // namespace emberlane
