/*
 * Carries the unlocking of skins from one level to the next. Start loads the highest unlocked
 * skin, the skin being unlocked and its percentage from the saver, then sets up the view. After a
 * win AddProgress raises the percentage and animates the bar, and the END_GAME message makes
 * SaveProgress settle a full bar and write the state back. Nothing is stored before that message,
 * so progress added after it waits for the next one.
 */
#include "game/finish/SkinProgress.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/ConeProgress.hpp"
#include "game/flow/VariablesSaver.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/UIManager.hpp"

namespace emberlane {

void SkinProgress::VisitFields(ember::FieldVisitor& v) {
    v("_progressView", _progressView);
    v("_unlockAddProgress", _unlockAddProgress);
    v("_addingTime", _addingTime);
    v("_addingCurve", _addingCurve);
    v("_skinsCount", _skinsCount);
    v("_unlockingIndex", _unlockingIndex);
    v("_unlockingProgress", _unlockingProgress);
    v("_currentSkinIndexes", _currentSkinIndexes);
    v("_bumper", _bumper);
}

void SkinProgress::VisitNeeds(ember::SceneNeeds& n) const {
    n.Singleton<VariablesSaver>("to read and store the skin progress");
}

void SkinProgress::Start() {
    // Without a saver the values set in the scene stay in force. The load comes before the view is
    // set up below, so the bar opens on the stored skin and percentage.
    if (const VariablesSaver* saver = VariablesSaver::Instance()) {
        _currentSkinIndexes = saver->GetCurrentSkin();
        _unlockingIndex = saver->GetOpeningSkinIndex();
        _unlockingProgress = saver->GetOpeningSkinProgress();
    }
    auto& bus = ember::Bus();
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::END_GAME; })
        .Subscribe([this](const GameMessage&) { SaveProgress(); })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) {
            // The coins paid out after a win fly to this view and bump it.
            if (!m.data.ToBool()) return;
            if (UIManager* ui = UIManager::Instance()) ui->SetBumper(_bumper);
        })
        .AddTo(*this);
    if (ConeProgress* view = _progressView.Get()) {
        view->SetActiveConeProgressBar(_unlockingIndex);
        view->SetProgressInConeProgressBar(_unlockingProgress);
    }
}

void SkinProgress::AddProgress() {
    if (ConeProgress* view = _progressView.Get())
        (void)ember::Engine::Current().Routines().Start(AddingProgress(*view), ember::BoundTo{*this, *view});
}

ember::Routine SkinProgress::AddingProgress(ConeProgress& view) {
    const int32_t start = _unlockingProgress;
    int32_t end = start + _unlockAddProgress;
    // Three wins of 33 make a whole bar, not 99.
    if (end >= 98) end = 100;
    // Set before the animation starts, so a save in the middle of it stores the full gain and not
    // the value on display.
    _unlockingProgress = end;
    ember::TweenOptions easing;
    // The options point at the member curve, so the component must outlive the animation; binding
    // the routine to it as well as to the view sees to that.
    easing.curve = &_addingCurve;
    // The cast drops the fraction: 45.9 is shown as 45%.
    co_await ember::tween::Value(static_cast<float>(start), static_cast<float>(end), _addingTime,
                                 [&view](float v) { view.SetProgressInConeProgressBar(static_cast<int32_t>(v)); },
                                 easing);
}

void SkinProgress::SaveProgress() {
    VariablesSaver* saver = VariablesSaver::Instance();
    if (!saver) return;
    // A full bar is settled here and not when it fills, so the view can show 100% until the level
    // ends. Gain beyond 100 is lost: 80 plus 33 was already cut to 100, and the next bar starts at
    // 0.
    if (_unlockingProgress >= 100) {
        // Once every skin is unlocked the bars start over from skin 0; completing one of
        // those must not take back the skins above it.
        if (_unlockingIndex > _currentSkinIndexes) {
            saver->SetCurrentSkinIndex(_unlockingIndex);
            _currentSkinIndexes = _unlockingIndex;
        }
        _unlockingIndex += 1;
        _unlockingProgress = 0;
        // Indexes run from 0 to the count less one: with 4 skins, completing skin 3 gives 4, which
        // wraps to 0.
        if (_unlockingIndex > _skinsCount - 1) _unlockingIndex = 0;
    }
    // Written for a partly filled bar too. A repeated END_GAME stores the same pair again, since a
    // settled bar is back at 0.
    saver->SetOpeningSkinIndex(_unlockingIndex);
    saver->SetOpeningSkinProgress(_unlockingProgress);
}

EMBER_REGISTER_COMPONENT(SkinProgress);

} // namespace emberlane
