#include "game/run/CompleteProgressBar.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Slider.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

using Progress = CompletionProgressMessage;

void CompleteProgressBar::VisitFields(ember::FieldVisitor& v) {
    v("_slider", _slider);
    v("_endPos", _endPos);
    v("_startPos", _startPos);
    v("_player", _player);
}

void CompleteProgressBar::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_slider", _slider); }

void CompleteProgressBar::Awake() {
    // At creation: the finish trigger tells where the track ends from its first frame.
    auto& bus = ember::Bus();
    bus.Receive<Progress>()
        .Where([](const Progress& m) { return m.type == Progress::Type::PLAYER_TRANSFORM; })
        .Subscribe([this](const Progress& m) {
            _player = m.data.As<ember::Transform>();
            if (_player) _startPos = _player->Position();
            // Into a disposed bag after the finish, which ends it at once.
            ember::Engine::Current().EveryUpdate().Subscribe([this] { CheckDistance(); }).AddTo(_disposables);
        })
        .AddTo(*this);
    bus.Receive<Progress>()
        .Where([](const Progress& m) { return m.type == Progress::Type::END_POSITION; })
        .Subscribe([this](const Progress& m) {
            if (const ember::Transform* end = m.data.As<ember::Transform>()) _endPos = end->Position();
        })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage&) { _disposables.Dispose(); })
        .AddTo(*this);
}

void CompleteProgressBar::CheckDistance() {
    const ember::Transform* player = _player.Get();
    if (!player) return;
    const float whole = ember::Distance(_endPos, _startPos);
    // A finish placed on the start gives no ratio; the bar keeps what it shows.
    if (!(whole > 0)) return;
    _slider->SetValue(ember::Distance(_startPos, player->Position()) / whole);
}

EMBER_REGISTER_COMPONENT(CompleteProgressBar);

} // namespace emberlane
