#pragma once
// The HUD label that counts the level's money: arriving coins add one each, departing
// ones take one each. After a won level, when the finishing screen shows, it pays its
// count out as flying coins over about a second and a half. The stored money is not
// touched: every level starts from the scene's count.
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <functional>

namespace ember {
class Text;
}

namespace emberlane {

class MoneyCounter final : public ember::Component {
    EMBER_COMPONENT(MoneyCounter)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void AddMoney(int count);
    void SubstractMoney(int count);
    void RefreshMoneyText();

    int CurrentMoney() const { return _currentMoney; }
    bool IsWin() const { return _isWin; }

    // Heard after every change of the count (the trace).
    static inline std::function<void(const MoneyCounter&)> moneyObserver;

protected:
    void Start() override;

private:
    // Starts Delaying on the shared runner: the payout goes on even if the counter is
    // switched off meanwhile.
    void StartPayout();
    ember::Routine Delaying();

    int32_t _currentMoney = 0;
    ember::Ref<ember::Text> _text;
    bool _isWin = false;
};

} // namespace emberlane
