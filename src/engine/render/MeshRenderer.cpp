#include "engine/render/MeshRenderer.hpp"

#include "engine/render/MaterialLibrary.hpp"
#include "engine/scene/ComponentRegistry.hpp"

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

} // namespace ember
