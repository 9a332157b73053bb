#include "game/fire/FeedPop.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/track/Hits.hpp"

namespace emberlane {

void FeedPop::VisitFields(ember::FieldVisitor& v) {
    v("_pop", _pop);
    v("_popTime", _popTime);
}

void FeedPop::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_pop", _pop); }

void FeedPop::Start() {
    ember::Bus().Receive<FireMessage>().Where(IsFeed).Subscribe([this](const FireMessage&) { Pop(); }).AddTo(*this);
}

void FeedPop::Pop() {
    ember::GameObject* pop = _pop.Get();
    if (!pop) return;
    // Off and on again: a feed during a pop starts a fresh burst.
    pop->SetActive(false);
    pop->SetActive(true);
    _left = _popTime;
}

void FeedPop::Update() {
    if (_left <= 0) return;
    _left -= ember::Time().deltaTime;
    if (_left <= 0)
        if (ember::GameObject* pop = _pop.Get()) pop->SetActive(false);
}

EMBER_REGISTER_COMPONENT(FeedPop);

} // namespace emberlane
