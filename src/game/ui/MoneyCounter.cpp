#include "game/ui/MoneyCounter.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/ui/ScreenPoint.hpp"
#include "game/ui/UIManager.hpp"

#include <limits>
#include <string>

namespace emberlane {

namespace {
// The payout's launches spread over this long, however large the count.
constexpr float kPayoutSpread = 1.5f;
constexpr float kPayoutWait = 0.5f;
} // namespace

void MoneyCounter::VisitFields(ember::FieldVisitor& v) {
    v("_currentMoney", _currentMoney);
    v("_text", _text);
}

void MoneyCounter::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_text", _text);
    n.Singleton<UIManager>("to pay the money out at the finish");
}

void MoneyCounter::Start() {
    using MoneyType = MoneyMessage::Type;
    using GameType = GameMessage::Type;
    ember::Bus()
        .Receive<MoneyMessage>()
        .Where([](const MoneyMessage& m) { return m.type == MoneyType::ADD_MONEY; })
        .Subscribe([this](const MoneyMessage& m) { AddMoney(m.data.ToInt()); })
        .AddTo(*this);
    ember::Bus()
        .Receive<MoneyMessage>()
        .Where([](const MoneyMessage& m) { return m.type == MoneyType::SUBSTRACT_MONEY; })
        .Subscribe([this](const MoneyMessage& m) { SubstractMoney(m.data.ToInt()); })
        .AddTo(*this);
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameType::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) { _isWin = m.data.ToBool(); })
        .AddTo(*this);
    ember::Bus()
        .Receive<GameMessage>()
        .Where([this](const GameMessage& m) { return m.type == GameType::FINISH_SCREEN_SHOW && _isWin; })
        .Subscribe([this](const GameMessage&) { StartPayout(); })
        .AddTo(*this);
}

void MoneyCounter::AddMoney(int count) {
    _currentMoney += count;
    RefreshMoneyText();
}

void MoneyCounter::SubstractMoney(int count) {
    _currentMoney -= count;
    RefreshMoneyText();
}

void MoneyCounter::RefreshMoneyText() {
    if (ember::Text* text = _text.Get()) text->SetText(std::to_string(_currentMoney));
    if (moneyObserver) moneyObserver(*this);
}

void MoneyCounter::StartPayout() {
    // On the shared runner: switching the counter off does not stop the payout, but it
    // ends with the counter, whose place the coins leave from.
    (void)ember::Engine::Current().Routines().Start(Delaying(), ember::BoundTo{this});
}

ember::Routine MoneyCounter::Delaying() {
    // The interval comes from the count at the finish; a coin that lands during the
    // wait is still paid out, at the same pace.
    const float delay = _currentMoney != 0 ? kPayoutSpread / static_cast<float>(_currentMoney)
                                           : std::numeric_limits<float>::infinity();
    if (UIManager* ui = UIManager::Instance()) ui->SetSendDelay(delay);
    co_await ember::Seconds{kPayoutWait};
    UIManager* ui = UIManager::Instance();
    if (!ui) co_return;
    ui->SendCoins(ScreenPointOf(Object()), _currentMoney, true, true);
}

EMBER_REGISTER_COMPONENT(MoneyCounter);

} // namespace emberlane
