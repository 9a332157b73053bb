#pragma once
// Named materials, loaded from assets/materials.json. Renderers refer to materials by
// name; a name the library does not know draws in a loud magenta so the mistake shows
// on screen, and Check reports it so the scene checker can fail the level instead.
//
//   {"materials": {"Track": {"color": "#3a3350"},
//                  "LanternRed": {"color": "#ff4030", "emission": "#ff2010", "emissionStrength": 1.5}}}
//
// Colours are "#rrggbb" or "#rrggbbaa" (each byte / 255). Keys per material: color,
// emission, emissionStrength, unlit; anything else is an error.
#include "engine/render/Material.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

class MaterialLibrary {
public:
    // The process-wide library the app fills at start-up and renderers read.
    static MaterialLibrary& Global();
    // What an unknown name resolves to.
    static const Material& Fallback();

    // Replaces the contents with the file's materials. Throws SceneError naming the
    // file, the JSON path and the problem; the library is left untouched on error.
    void LoadFile(const std::string& path);
    // Same, from JSON text; `label` names the source in errors.
    void LoadText(std::string_view json, std::string_view label);

    void Set(std::string name, const Material& material);
    void Clear();

    bool Has(std::string_view name) const;
    // The named material, or Fallback() for an unknown name. References stay valid
    // until the next load, Clear or Set of that name.
    const Material& Get(std::string_view name) const;
    // Null when the name is known; otherwise the problem, e.g. `unknown material "Trak"`.
    std::optional<std::string> Check(std::string_view name) const;

    std::vector<std::string> Names() const;
    std::size_t Size() const { return materials_.size(); }
    // Changes whenever the contents do, so renderers can cache resolved materials.
    uint64_t Generation() const { return generation_; }

private:
    std::map<std::string, Material, std::less<>> materials_;
    uint64_t generation_ = 1;
};

} // namespace ember
