#pragma once
// Shows and hides a set of UI images and labels by fading their alpha. An animated
// hide also makes the faded-out content really gone: its images stop catching the
// pointer from the hide's start, and their objects are switched off at its end; the
// animated show undoes both. Instant calls change the alpha only.
#include "engine/scene/Component.hpp"

#include <functional>
#include <vector>

namespace ember {
class Image;
class Text;
} // namespace ember

namespace emberlane {

class ShowNHideOpacity final : public ember::Component {
    EMBER_COMPONENT(ShowNHideOpacity)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    void Show(bool isMomentum);
    void Hide(bool isMomentum);
    void ChangeImagesOpacity(float opacity);
    void ChangeTextOpacity(float opacity);
    void ChangeRaycastImageState(bool isRaycastTarget);
    void ChangeObjectsState(bool isActive);

    bool IsFading() const { return routine.IsLive(); }

    // Heard when an animated fade starts and when it ends (the trace).
    enum class FadePhase { Start, End };
    static inline std::function<void(const ShowNHideOpacity&, bool isShow, FadePhase)> fadeObserver;

protected:
    void Start() override;

private:
    ember::Routine Showing();
    ember::Routine Hiding();

    std::vector<ember::Ref<ember::Image>> _images;
    std::vector<ember::Ref<ember::Text>> _texts;
    float _maxOpacity = 1;
    float _hideDuration = 0.5f;
    float _showDuration = 0.5f;
public:
    bool isHideOnStart = false;
private:
    ember::Subscription routine;
};

} // namespace emberlane
