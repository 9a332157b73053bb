#pragma once
// The bodies of the fuzz targets, shared by the libFuzzer programs and by the regression
// test that replays every kept reproducer in the normal test run.
#include <cstddef>
#include <cstdint>

namespace emberlane::fuzz {

// The bytes as a scene file (with the shipped prefabs), and again as a prefab file
// instantiated by a scene; a scene that loads is also put through the level checker's
// scene needs. Any outcome but a clean load or a SceneError is a fault.
void LoadSceneAndPrefab(const uint8_t* data, std::size_t size);
// The bytes as an input script, played event by event.
void ParseAndPlayInputScript(const uint8_t* data, std::size_t size);

// The small readers, each given the bytes as its file or text; any outcome but a clean
// read or the reader's own one-line refusal is a fault.
void ReadSettingsFile(const uint8_t* data, std::size_t size);   // settings.json
void ReadBuildList(const uint8_t* data, std::size_t size);      // build.json
void ReadMaterials(const uint8_t* data, std::size_t size);      // materials.json
void ReadSoundRecipes(const uint8_t* data, std::size_t size);   // sounds.json
void ReadWatchSpec(const uint8_t* data, std::size_t size);      // a --watch value
void ReadOptions(const uint8_t* data, std::size_t size);        // command-line arguments, one a line

} // namespace emberlane::fuzz
