/*
 * Turns JSON text into a map of named materials and answers lookups by name. LoadFile reads the
 * text and hands it to LoadText, which checks the document's outline and lets a Reader parse each
 * entry; the first problem throws a SceneError and ends the load. Load, Set and Clear each raise
 * the generation, which tells holders of pointers from Get to look their names up again.
 */
#include "engine/render/MaterialLibrary.hpp"

#include "engine/platform/GuardedFile.hpp"

#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/SceneError.hpp"

#include "engine/scene/JsonText.hpp"

#include <nlohmann/json.hpp>


namespace ember {

using nlohmann::json;

namespace {

std::string Describe(const json& j) { return DescribeJson(j); }

// Gives 0 to 15 for a digit in either case ('b' is 11), or -1, which ReadColor turns into an
// error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Reader {
    std::string label;

    // Never returns, so callers can use a value straight after the check that guards it, as
    // ReadMaterial does with the optional strength.
    [[noreturn]] void Fail(const std::string& at, const std::string& what) const {
        throw SceneError(label + ": " + at + ": " + what);
    }

    Color ReadColor(const json& v, const std::string& at) const {
        const char* expected = "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got ";
        if (!v.is_string()) Fail(at, expected + Describe(v));
        const std::string s = v.get<std::string>();
        // The length is tested first, so s[0] exists; 7 or 9 characters also leave whole pairs
        // after the '#', which keeps s[i + 1] in range below.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(at, expected + Describe(v));
        // Alpha stays 1 when only three pairs follow: "#ff4030" gives 255/255 = 1, 64/255 = about
        // 0.25, 48/255 = about 0.19 and alpha 1.
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            const int hi = HexDigit(s[i]);
            const int lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) Fail(at, expected + Describe(v));
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }

    Material ReadMaterial(const json& m, const std::string& at) const {
        if (!m.is_object()) Fail(at, "expected a material object, got " + Describe(m));
        // Keys the object leaves out keep Material's defaults, so an empty object is a valid
        // opaque white material.
        Material out;
        for (auto it = m.begin(); it != m.end(); ++it) {
            const std::string& key = it.key();
            const std::string kat = at + "/" + JsonPointerToken(key);
            const json& v = it.value();
            if (key == "color") {
                out.color = ReadColor(v, kat);
            } else if (key == "emission") {
                out.emission = ReadColor(v, kat);
            } else if (key == "emissionStrength") {
                const std::optional<float> strength = JsonFloat(v);
                if (!strength) Fail(kat, "expected a number, got " + Describe(v));
                out.emissionStrength = *strength;
                if (out.emissionStrength < 0) Fail(kat, "expected a strength of 0 or more, got " + Describe(v));
            } else if (key == "unlit") {
                if (!v.is_boolean()) Fail(kat, "expected true or false, got " + Describe(v));
                out.unlit = v.get<bool>();
            } else {
                Fail(kat, "unknown key \"" + key + "\" (a material has color, emission, emissionStrength, unlit)");
            }
        }
        return out;
    }
};

} // namespace

MaterialLibrary& MaterialLibrary::Global() {
    static MaterialLibrary library;
    return library;
}

const Material& MaterialLibrary::Fallback() {
    // Magenta and self-lit, so a missing material shows in any light and fog.
    static const Material fallback{Color{1, 0, 1, 1}, Color{1, 0, 1, 1}, 0.6f, true};
    return fallback;
}

void MaterialLibrary::LoadFile(const std::string& path) {
    LoadText(ReadGuardedFileOr<SceneError>(FileKind::Materials, path), path);
}

void MaterialLibrary::LoadText(std::string_view text, std::string_view label) {
    const Reader reader{std::string(label)};
    const json doc = ParseJsonDocument(text, std::string(label));
    if (!doc.is_object()) reader.Fail("/", "expected an object with \"materials\", got " + Describe(doc));
    // Runs before the test for a missing list, so a misspelt "materials" is reported under the key
    // that was actually written.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "materials") reader.Fail("/" + JsonPointerToken(it.key()), "unknown key \"" + it.key() + "\"");
    if (!doc.contains("materials")) reader.Fail("/materials", "missing");
    const json& list = doc["materials"];
    if (!list.is_object()) reader.Fail("/materials", "expected an object of named materials, got " + Describe(list));

    // Filled apart from materials_, so a throw halfway through leaves both the old contents and
    // the generation as they were.
    std::map<std::string, Material, std::less<>> loaded;
    for (auto it = list.begin(); it != list.end(); ++it) {
        const std::string at = "/materials/" + JsonPointerToken(it.key());
        if (it.key().empty()) reader.Fail(at, "a material needs a non-empty name");
        loaded.emplace(it.key(), reader.ReadMaterial(it.value(), at));
    }
    // Frees the old entries, so references from Get die here even for names that appear again.
    materials_ = std::move(loaded);
    ++generation_;
}

// Overwriting a known name assigns into its existing entry: earlier references stay valid and see
// the new values.
void MaterialLibrary::Set(std::string name, const Material& material) {
    materials_.insert_or_assign(std::move(name), material);
    ++generation_;
}

void MaterialLibrary::Clear() {
    materials_.clear();
    ++generation_;
}

bool MaterialLibrary::Has(std::string_view name) const { return materials_.find(name) != materials_.end(); }

// The map's transparent comparator lets find take the view without building a string.
const Material& MaterialLibrary::Get(std::string_view name) const {
    auto it = materials_.find(name);
    return it != materials_.end() ? it->second : Fallback();
}

std::optional<std::string> MaterialLibrary::Check(std::string_view name) const {
    // Comes first, so an empty name stored through Set counts as known.
    if (Has(name)) return std::nullopt;
    if (name.empty()) return std::string("empty material name");
    return "unknown material \"" + std::string(name) + "\"";
}

// Names come out in the map's sorted order, not the order of the file.
std::vector<std::string> MaterialLibrary::Names() const {
    std::vector<std::string> names;
    names.reserve(materials_.size());
    for (const auto& [name, material] : materials_) names.push_back(name);
    return names;
}

} // namespace ember
