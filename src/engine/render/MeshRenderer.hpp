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
// The rest are low-poly scenery generated at start-up from a few parameters, each in
// the same unit box, in a few variants: Rock (an irregular faceted block with a flat
// top), RockTop (a slab over that top: an obstacle's glowing crust, which picks the
// same variant as the rock of its object), Crystal (a sharp prism), Tree (stacked
// leaning cones), Log (a rough faceted column, along y as the cylinder) and
// LanternHead (a lantern's cage and roof around its orb).
enum class MeshKind : int32_t {
    Box,
    Sphere,
    Cylinder,
    Cone,
    Plane,
    Quad,
    Flame,
    Rock,
    RockTop,
    Crystal,
    Tree,
    Log,
    LanternHead
};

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

    // A number of this renderer's own for the look of a generated shape (its variant,
    // turn and size), hashed from where its object stands the first time it is asked,
    // so a level's scenery looks the same every time and everywhere, and parts of one
    // object (a rock and its crust, a trunk and its crown) agree.
    uint32_t ShapeSeed() const;

private:
    // Resolved slots, refreshed only when the list or the library changes, so a
    // steady frame looks nothing up by name.
    struct Resolved {
        std::string name;
        const Material* material;
    };
    mutable std::vector<Resolved> resolved_;
    mutable uint64_t resolvedGeneration_ = 0;
    mutable uint32_t shapeSeed_ = 0;
    mutable bool seeded_ = false;
};

} // namespace ember

template <>
struct ember::EnumNames<ember::MeshKind> {
    static constexpr std::array<std::string_view, 13> names{"Box",  "Sphere",  "Cylinder", "Cone", "Plane",
                                                            "Quad", "Flame",   "Rock",     "RockTop",
                                                            "Crystal", "Tree", "Log",      "LanternHead"};
};
