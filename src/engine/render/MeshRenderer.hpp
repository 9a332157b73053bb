#pragma once
// Draws one built-in unit mesh at its object's transform, with materials named in the
// material library. Switching the component off (SetEnabled(false)) hides the mesh;
// lanterns and flame skins replace the whole material list.
#include "engine/math/Vec3.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

// Unit shapes centred on the origin: Box 1x1x1, Sphere diameter 1, Cylinder and Cone
// diameter 1 and height 1 along y, Plane 1x1 in x/z facing up, Quad 1x1 in x/y facing -z.
// Flame is no mesh but living fire in the same unit box as the cone (its foot at the
// bottom, its tip at the top), drawn in the material's colour.
enum class MeshKind : int32_t { Box, Sphere, Cylinder, Cone, Plane, Quad, Flame };

class MeshRenderer final : public Component {
    EMBER_COMPONENT(MeshRenderer)
public:
    MeshKind mesh = MeshKind::Box;
    std::vector<std::string> materials;
    bool castGlow = false;    // emissive meshes also get a soft additive halo
    Vec3 size{1, 1, 1};       // the unit mesh is scaled by this before the transform
    Vec3 center{};            // and offset by this, in the object's local space

    void VisitFields(FieldVisitor& v) override {
        v("mesh", mesh);
        v("materials", materials);
        v("castGlow", castGlow);
        v("size", size);
        v("center", center);
    }

    const std::vector<std::string>& Materials() const { return materials; }
    void SetMaterials(std::vector<std::string> names);
    std::size_t MaterialCount() const { return materials.size(); }
    // The resolved material of slot i from MaterialLibrary::Global(); the fallback for
    // an unknown name, and slot 0's (or the fallback) past the end of the list.
    const Material& MaterialAt(std::size_t i) const;

    // Drawn this frame: the object is active in the scene and the renderer enabled.
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    // Resolved slots, refreshed only when the list or the library changes, so a
    // steady frame looks nothing up by name.
    struct Resolved {
        std::string name;
        const Material* material;
    };
    mutable std::vector<Resolved> resolved_;
    mutable uint64_t resolvedGeneration_ = 0;
};

} // namespace ember

template <>
struct ember::EnumNames<ember::MeshKind> {
    static constexpr std::array<std::string_view, 7> names{"Box",   "Sphere", "Cylinder", "Cone",
                                                           "Plane", "Quad",   "Flame"};
};
