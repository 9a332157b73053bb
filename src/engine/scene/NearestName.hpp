#pragma once
// The known name closest to a misspelt one, for "did you mean" hints in load errors:
// a prefab, a component class, a field, a key or an object path typed slightly wrong.
// Case is ignored; a name counts as close when at most about a third of its letters
// are changed, added, dropped or swapped with a neighbour, so a hint is a likely fix
// rather than any name at all.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

std::optional<std::string> NearestName(std::string_view wrong, const std::vector<std::string>& known);

// "; did you mean \"name\"?" for the nearest known name, or nothing.
std::string DidYouMean(std::string_view wrong, const std::vector<std::string>& known);

} // namespace ember
