/*
 * Listens for two finish messages and keeps the result between them: the first brings the verdict,
 * the second starts the routine that shows the matching screen. The verdict has to arrive before
 * the request, because the routine reads the stored value when it picks a screen. Only the win
 * path goes on to the skin progress.
 */
#include "game/finish/FinishingScreen.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/SkinProgress.hpp"
#include "game/ui/ShowNHideMove.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

namespace emberlane {

void FinishingScreen::VisitFields(ember::FieldVisitor& v) {
    v("_background", _background);
    v("_winScreen", _winScreen);
    v("_loseScreen", _loseScreen);
    v("_skinProgress", _skinProgress);
}

void FinishingScreen::VisitNeeds(ember::SceneNeeds& n) const {
    // The screens carry the buttons that lead on (NEXT) or back (RETRY).
    n.Reference("_winScreen", _winScreen);
    n.Reference("_loseScreen", _loseScreen);
}

void FinishingScreen::Start() {
    auto& bus = ember::Bus();
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) { _isWin = m.data.ToBool(); })
        .AddTo(*this);
    // Without an earlier verdict the stored result is still false, and this request brings up the
    // lose screen.
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_SCREEN_SHOW; })
        .Subscribe([this](const GameMessage&) { ShowScreen(); })
        .AddTo(*this);
}

void FinishingScreen::ShowScreen() {
    (void)ember::Engine::Current().Routines().Start(Showing(), ember::BoundTo{*this});
}

ember::Routine FinishingScreen::Showing() {
    if (ShowNHideOpacity* background = _background.Get()) background->Show(false);
    if (!_isWin) {
        if (ShowNHideMove* lose = _loseScreen.Get()) (void)lose->Show(false);
        co_return;
    }
    ShowNHideMove* win = _winScreen.Get();
    // The value returned by Show is the wait in seconds, so the skin bar starts to fill only once
    // that time has passed. Without a win screen the wait is 0 and the progress is still added.
    co_await ember::Seconds{win ? win->Show(false) : 0.0f};
    if (SkinProgress* skins = _skinProgress.Get()) skins->AddProgress();
}

EMBER_REGISTER_COMPONENT(FinishingScreen);

} // namespace emberlane
