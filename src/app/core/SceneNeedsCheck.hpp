#pragma once
// The part of `emberlane check` that asks each component of a loaded scene what it
// needs from the scene (Component::VisitNeeds) and reports what is missing.
#include "engine/scene/BuildList.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <memory>
#include <string>
#include <vector>

namespace emberlane {

// One line per problem: FILE: object "PATH", Type, field: what is wrong; when the
// field's value was written in a file, it ends with where: (at FILE: /json/pointer).
std::vector<std::string> CheckSceneNeeds(const std::string& file, const ember::LoadedScene& scene,
                                         const ember::BuildList& builds);

} // namespace emberlane
