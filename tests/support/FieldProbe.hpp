/*
 * Defines a component that shows its fields to a visitor by name and counts its own lifecycle
 * calls. VisitFields passes references, so a visitor can read a field or overwrite it in place.
 * The enum beside it has a table of names for its values.
 */
#pragma once
// A test component with one field of every serialized kind.
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

#include <array>
#include <string>
#include <vector>

namespace ember::test {
enum class Shade : int32_t { Dark = 0, Bright = 1 };
}

template <>
struct ember::EnumNames<ember::test::Shade> {
    // Entries follow the enumerator values: index 1 holds the name of Bright, which is 1.
    static constexpr std::array<std::string_view, 2> names{"Dark", "Bright"};
};

namespace ember::test {

class FieldProbe final : public Component {
    EMBER_COMPONENT(FieldProbe)
public:
    float speed = 1.5f;
    int32_t count = 0;
    bool flag = false;
    std::string label;
    Vec3 offset{};
    Color tint{};
    AnimationCurve curve;
    Shade shade = Shade::Dark;
    Ref<GameObject> target;
    Ref<FieldProbe> partner;
    std::vector<Ref<Transform>> lanes;
    std::vector<float> weights;
    std::vector<Shade> shades;
    // Left out of VisitFields, so visitors never see these counts.
    int awakes = 0, starts = 0;

    void VisitFields(FieldVisitor& v) override {
        v("speed", speed);
        v("count", count);
        v("flag", flag);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("curve", curve);
        v("shade", shade);
        v("target", target);
        v("partner", partner);
        v("lanes", lanes);
        v("weights", weights);
        v("shades", shades);
    }

protected:
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
};

} // namespace ember::test

