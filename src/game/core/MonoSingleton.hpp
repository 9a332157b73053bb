#pragma once
// Base of the components that exist once per scene and are reached from anywhere:
// the first live instance of each class registers itself; a second one logs an error
// and carries on unregistered. A destroyed instance never comes back from Instance().
#include "engine/Engine.hpp"
#include "engine/scene/Component.hpp"

#include <string>

namespace emberlane {

template <class T>
class MonoSingleton : public ember::Component {
public:
    static T* Instance() { return instance_.Get(); }

protected:
    void Awake() override {
        if (instance_) {
            ember::GameLog().Error("There's more than one " + std::string(T::kTypeName));
            return;
        }
        instance_ = ember::Ref<T>(static_cast<T*>(this));
    }

private:
    static inline ember::Ref<T> instance_{};
};

} // namespace emberlane
