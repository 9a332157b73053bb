#pragma once
// What a component needs from its scene to work, declared once per component, next to
// its fields (VisitNeeds beside VisitFields), so `emberlane check` reports a scene that
// would misbehave or crash when played instead of the player finding out:
//
//   void FireChooser::VisitNeeds(ember::SceneNeeds& n) const {
//       if (!_isForced) n.Singleton<VariablesSaver>("to know which skins are unlocked");
//       n.Reference("_meshRenderer", _meshRenderer);
//       n.Rule(_currentSkinIndexes < 3, "_currentSkinIndexes", "...");
//   }
#include "engine/scene/BuildList.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Ref.hpp"

#include <string>
#include <string_view>

namespace ember {

class SceneNeeds {
public:
    virtual ~SceneNeeds() = default;

    // A component of class T (a derived one counts) somewhere in the same scene: a
    // scene singleton this component reaches while it runs.
    template <class T>
    void Singleton(std::string_view why) {
        NeedOne(detail::TypeNameOf<T>(), [](const GameObject& o) { return o.GetComponent<T>() != nullptr; }, why);
    }
    // A reference field the component cannot work without.
    template <class T>
    void Reference(std::string_view field, const Ref<T>& ref) {
        if (!ref) Problem(field, "must name an object with " + std::string(detail::TypeNameOf<T>()));
    }
    // A rule on the component's own values; `what` says what is wrong when it fails.
    void Rule(bool holds, std::string_view field, const std::string& what) {
        if (!holds) Problem(field, what);
    }
    // The game's build list, for values that name build indexes.
    virtual const BuildList& Builds() const = 0;

    virtual void Problem(std::string_view field, const std::string& what) = 0;

protected:
    virtual void NeedOne(std::string_view typeName, bool (*present)(const GameObject&), std::string_view why) = 0;
};

} // namespace ember
