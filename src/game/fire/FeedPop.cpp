/*
 * Plays a particle burst on each feed message and counts down its showing time. Pop starts the
 * countdown and asks for updates; Update runs it to zero and then stops them.
 */
#include "game/fire/FeedPop.hpp"

#include "engine/Engine.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/track/Hits.hpp"

#include <algorithm>

namespace emberlane {

void FeedPop::VisitFields(ember::FieldVisitor& v) {
    v("_pop", _pop);
    v("_popTime", _popTime);
    v("_popLeft", _popLeft);
}

void FeedPop::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_pop", _pop); }

void FeedPop::Start() {
    // Updated only while a pop shows.
    SetWantsUpdate(_popLeft > 0);
    ember::Bus().Receive<FireMessage>().Where(IsFeed).Subscribe([this](const FireMessage&) { Pop(); }).AddTo(*this);
}

void FeedPop::Pop() {
    // A feed during a pop starts a fresh burst.
    if (ember::ParticleEffect* pop = _pop.Get()) pop->Play();
    // Restarted, not added up: a second feed 0.1 s after the first leaves 0.35 s, not 0.6.
    _popLeft = _popTime;
    SetWantsUpdate(_popLeft > 0);
}

void FeedPop::Update() {
    // Stops at exactly 0 when a frame outlasts the remainder.
    if (_popLeft > 0) _popLeft = std::max(0.0f, _popLeft - ember::Time().deltaTime);
    SetWantsUpdate(_popLeft > 0);
}

EMBER_REGISTER_COMPONENT(FeedPop);

} // namespace emberlane
