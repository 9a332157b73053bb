/*
 * Turns each hit message into a countdown that Update runs down in game time, with the images'
 * alpha following the time left. A hit during a fade restarts it at full strength.
 */
#include "game/ui/HitFlash.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/Image.hpp"
#include "game/track/Hits.hpp"

#include <algorithm>

namespace emberlane {

void HitFlash::VisitFields(ember::FieldVisitor& v) {
    v("_images", _images);
    v("_maxAlpha", _maxAlpha);
    v("_duration", _duration);
}

void HitFlash::Start() {
    SetAlpha(0);
    SetWantsUpdate(!(_left <= 0)); // updated only while a flash fades
    ember::Bus().Receive<FireMessage>().Where(IsHit).Subscribe([this](const FireMessage&) { Flash(); }).AddTo(*this);
}

void HitFlash::Flash() {
    _left = _duration;
    SetAlpha(_maxAlpha);
    SetWantsUpdate(!(_left <= 0));
}

void HitFlash::Update() {
    if (_left <= 0) return;
    _left = std::max(0.0f, _left - ember::Time().deltaTime);
    // Linear in the time left: with 0.6 and 0.4 s, 0.1 s left gives 0.15. The check avoids
    // dividing by a zero duration.
    SetAlpha(_duration > 0 ? _maxAlpha * _left / _duration : 0);
    SetWantsUpdate(!(_left <= 0));
}

void HitFlash::SetAlpha(float alpha) {
    for (const auto& ref : _images)
        if (ember::Image* image = ref.Get()) image->SetAlpha(alpha);
}

EMBER_REGISTER_COMPONENT(HitFlash);

} // namespace emberlane
