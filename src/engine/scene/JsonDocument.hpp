#pragma once
// Reads the text of a scene, prefab, build list or materials file into JSON. Every way
// the text can fail (bad syntax, a number too large for a double, nesting deeper than
// any real file needs) comes back as one SceneError that names the file and the JSON
// path where reading stopped, so no caller has to know the JSON library's exceptions.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace ember {

// Containers nested deeper than this are refused before anything walks them, so a
// hostile file cannot exhaust the stack of code that recurses over the tree.
inline constexpr int kMaxJsonDepth = 256;

nlohmann::json ParseJsonDocument(std::string_view text, const std::string& file);

// A key as one token of a JSON pointer ("~" and "/" escaped), so a key such as "a/b"
// still gives a path that reads back to it.
std::string JsonPointerToken(const std::string& key);

} // namespace ember
