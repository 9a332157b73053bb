// The flame of every skin and every lantern colour stand out from each shipped level's
// road and fog by at least the floor docs/colours.md explains; the table there is what
// the assets give (EMBERLANE_WRITE_COLOURS=1 rewrites it from them).
#include "render/ColourContrast.hpp"

#include "engine/render/MaterialLibrary.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace emberlane::render {
namespace {

using nlohmann::json;

// Below this CIELAB difference against the road under it or the fog behind it, a flame
// or lantern no longer stands out at a glance (docs/colours.md says why).
constexpr float kFloor = 40.0f;

// Both measures must give their known extremes: white on black is (1 + 0.05) / (0 + 0.05) = 21 in
// luminance contrast and 100 in CIELAB difference, equal colours give 1 and 0. Black and white are
// tried in both orders, so neither measure may depend on which colour comes first.
TEST(ColourContrastTest, KnownPairsGiveTheStandardFigures) {
    const ember::Color white{1, 1, 1, 1}, black{0, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        ember::Color a, b;
        float contrast, difference;
    };
    for (const Case& c : {Case{white, black, 21.0f, 100.0f}, Case{grey, grey, 1.0f, 0.0f},
                          Case{black, white, 21.0f, 100.0f}}) {
        EXPECT_NEAR(LuminanceContrast(c.a, c.b), c.contrast, 0.01f);
        EXPECT_NEAR(ColourDifference(c.a, c.b), c.difference, 0.1f);
    }
}

TEST(ColourContrastTest, ShadingFollowsTheMeshShader) {
    ember::SceneLook look;
    look.ambient = {0.2f, 0.2f, 0.2f, 1};
    look.lightColor = {1, 1, 1, 1};
    look.lightDirection = {0, -1, 0};
    const ember::Material lit{{0.5f, 0.25f, 0.1f, 1}, {0, 0, 0, 1}, 0, false};
    // Left out, the normal faces up into the light, which travels down: 0.5 * (0.2 + 1) = 0.6 in
    // red. Facing down, the surface gets no direct light and keeps 0.5 * 0.2 = 0.1.
    const ember::Color up = ShadedColour(lit, look), down = ShadedColour(lit, look, {0, -1, 0});
    EXPECT_NEAR(up.r, 0.6f, 1e-5f);   // ambient plus full light
    EXPECT_NEAR(down.r, 0.1f, 1e-5f); // ambient alone
    // A bright emissive colour is scaled down as a whole, so its hue survives.
    const ember::Material glow{{1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, 2, true};
    // The emission alone is 2 * (1, 0.5, 0) = (2, 1, 0). Cut channel by channel it would turn into
    // (1, 1, 0), a yellow; divided by its largest channel it stays (1, 0.5, 0).
    const ember::Color g = ShadedColour(glow, look);
    EXPECT_FLOAT_EQ(g.r, 1.0f);
    EXPECT_FLOAT_EQ(g.g, 0.5f);
}

// A missing file is reported with its path first; json::parse then throws on the empty stream, so
// no caller goes on with an empty document.
json ReadJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return json::parse(in);
}

// The first material of the first object found by name (a prefix when `prefix`).
std::string MaterialOf(const json& objects, const std::string& name, bool prefix) {
    // Depth first, an object before its children. A matching name without a MeshRenderer does not
    // end the search, and an object with a "prefab" key is not matched itself, though its children
    // still are.
    for (const json& o : objects) {
        const std::string n = o.value("name", "");
        // rfind from position 0 can match only at the very start, which makes it the prefix test.
        if (!o.contains("prefab") && (prefix ? n.rfind(name, 0) == 0 : n == name))
            for (const json& c : o.value("components", json::array()))
                if (c.value("type", "") == "MeshRenderer") return c.at("materials").at(0).get<std::string>();
        if (const std::string m = MaterialOf(o.value("children", json::array()), name, prefix); !m.empty()) return m;
    }
    return "";
}

// The skin's flame material, wherever the fire chooser sits (on an object or in a
// prefab instance's overrides).
std::string FireMaterials(const json& node, int skin) {
    // at() throws when the list has no entry for the skin, so a short list cannot pass as another
    // flame.
    if (node.is_object() && node.contains("_fireMaterials")) return node.at("_fireMaterials").at(skin).get<std::string>();
    if (node.is_structured())
        for (const json& child : node)
            if (const std::string m = FireMaterials(child, skin); !m.empty()) return m;
    return "";
}

std::string Cell(ember::Color a, ember::Color b) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f (%.1f:1)", static_cast<double>(ColourDifference(a, b)),
                  static_cast<double>(LuminanceContrast(a, b)));
    return text;
}

std::string Hex(ember::Color c) {
    char text[8];
    // Clamping keeps each channel to two digits, as the buffer holds just the '#', six digits and
    // the ending zero. 0.5 gives 127.5, rounded to 128 and written as 80.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

TEST(ColourContrastTest, EveryLevelsFlameAndLanternsClearTheFloor) {
    const std::string assets = EMBERLANE_ASSETS;
    ember::MaterialLibrary materials;
    materials.LoadFile(assets + "/materials.json");
    const json lantern = ReadJson(assets + "/prefabs/lantern.json");
    const char* colours[] = {"Red", "Green", "Blue"};
    std::string lanternMaterial[3];
    // The lantern materials come from the Off group, by exact child name. A colour that is not
    // found stays empty and goes on to the Has check in the level loop.
    for (const json& group : lantern.at("root").at("children"))
        if (group.at("name") == "Off")
            for (int i = 0; i < 3; ++i) lanternMaterial[i] = MaterialOf(group.at("children"), colours[i], false);

    std::ostringstream table;
    table << "| Level | Road | Fog | Flame red | Flame green | Flame blue | Lantern red | Lantern green | Lantern blue |\n"
          << "|---|---|---|---|---|---|---|---|---|\n";
    const json build = ReadJson(assets + "/build.json");
    ember::test::TestEngine t;
    float lowest = 1000;
    std::string lowestWhat;
    // Starts at 1, so the first scene in build.json gets no row and no check.
    for (std::size_t level = 1; level < build.at("scenes").size(); ++level) {
        const std::string file = assets + "/" + build.at("scenes").at(level).get<std::string>();
        const json scene = ReadJson(file);
        ember::SceneLoader loader(t.Scene(), assets);
        const ember::SceneLook look = loader.LoadFile(file).look;
        const std::string road = MaterialOf(scene.at("objects"), "Road", true);
        ASSERT_FALSE(road.empty()) << file << ": no object named Road...";
        const ember::Color roadColour = ShadedColour(materials.Get(road), look);
        // With fog switched off, the background colour is what a flame is seen against.
        const ember::Color fog = look.fog ? look.fogColor : look.background;
        table << "| " << scene.at("name").get<std::string>() << " | " << road << " " << Hex(roadColour) << " | "
              << Hex(fog) << " |";
        // Flames first, then lanterns, in the order of the table's header: position alone ties a
        // name to its column.
        std::string names[6];
        for (int i = 0; i < 3; ++i) names[i] = FireMaterials(scene.at("objects"), i);
        for (int i = 0; i < 3; ++i) names[3 + i] = lanternMaterial[i];
        for (const std::string& name : names) {
            ASSERT_TRUE(materials.Has(name)) << file << ": material " << name;
            const ember::Color c = ShadedColour(materials.Get(name), look);
            table << " " << Cell(c, roadColour) << " / " << Cell(c, fog) << " |";
            for (const auto& [against, what] : {std::pair{roadColour, "road"}, std::pair{fog, "fog"}}) {
                const float d = ColourDifference(c, against);
                // A failure here does not stop the loop, so one run names every pair below the
                // floor and still completes the table.
                EXPECT_GE(d, kFloor) << file << ": " << name << " against the " << what;
                if (d < lowest) lowest = d, lowestWhat = scene.at("name").get<std::string>() + ", " + name + " on the " + what;
            }
        }
        table << "\n";
    }
    table << "\nLowest: " << std::lround(lowest) << " (" << lowestWhat << "); floor " << kFloor << ".\n";

    const std::string doc = std::string(EMBERLANE_ASSETS) + "/../docs/colours.md";
    if (const char* write = std::getenv("EMBERLANE_WRITE_COLOURS"); write && std::string(write) == "1") {
        std::ifstream in(doc);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto from = text.find("<!-- table -->"), to = text.find("<!-- end of table -->");
        // Both markers must be found before the file is opened for writing, which empties it. They
        // are written back around the new table, so the next rewrite finds them again.
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << doc;
        text = text.substr(0, from) + "<!-- table -->\n" + table.str() + text.substr(to);
        std::ofstream(doc) << text;
    }
    // Read afresh even after a rewrite; the temporary ofstream above has closed by then, so the
    // new text is in the file.
    std::ifstream in(doc);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(table.str()), std::string::npos)
        << doc << " does not show what the assets give; EMBERLANE_WRITE_COLOURS=1 rewrites it:\n"
        << table.str();
}

} // namespace
} // namespace emberlane::render
