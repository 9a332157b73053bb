#include "engine/render/MeshRenderer.hpp"

#include "engine/math/Hash.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

namespace ember {

EMBER_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::SetMaterials(std::vector<std::string> names) {
    materials = std::move(names);
    resolvedGeneration_ = 0;
}

const Material& MeshRenderer::MaterialAt(std::size_t i) const {
    if (materials.empty()) return MaterialLibrary::Fallback();
    const std::size_t slot = i < materials.size() ? i : 0;
    const MaterialLibrary& library = MaterialLibrary::Global();
    // `materials` is a public field, so the cache also checks the slot's name: an edit
    // through the field is seen as surely as one through SetMaterials.
    if (resolvedGeneration_ != library.Generation() || resolved_.size() != materials.size() ||
        resolved_[slot].name != materials[slot]) {
        resolved_.clear();
        for (const std::string& name : materials) resolved_.push_back({name, &library.Get(name)});
        resolvedGeneration_ = library.Generation();
    }
    return *resolved_[slot].material;
}

uint32_t MeshRenderer::ShapeSeed() const {
    if (!seeded_) {
        // Sixteenths of a unit: objects a hand's width apart look different, and the
        // floor of an exactly computed position is the same in every build.
        const Vec3 p = GetTransform().Position();
        auto cell = [](float v) {
            const float c = std::floor(v * 16.0f);
            return c == c ? static_cast<uint32_t>(static_cast<int32_t>(std::clamp(c, -1e9f, 1e9f))) : 0u;
        };
        shapeSeed_ = Hash32(cell(p.x), cell(p.y), cell(p.z));
        seeded_ = true;
    }
    return shapeSeed_;
}

} // namespace ember
