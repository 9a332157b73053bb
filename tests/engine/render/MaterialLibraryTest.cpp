// Named materials: the shipped palette loads and covers every name the assets use, bad
// files are rejected with the file, the JSON path and the problem, and renderers pick
// up a replaced material list or a reloaded library.
#include "engine/render/MaterialLibrary.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/SceneError.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

using ember::Material;
using ember::MaterialLibrary;
using ember::MeshRenderer;
using ::testing::HasSubstr;

namespace {

// Loads palettes into a local MaterialLibrary and reads them back by name, then goes through
// MaterialLibrary::Global() to see what a MeshRenderer makes of its name list. A load that fails
// throws ember::SceneError, and the tests match parts of its message. The global library is shared
// by the whole process, so MeshRendererTest empties it before and after each test and fills it
// with three known materials in between. Renderers hold names and look materials up through
// MaterialAt, which is why the tests can swap names or palettes between two calls.
const std::string kAssets = EMBERLANE_ASSETS;

// Walks the whole document and collects the strings of each array stored under "materials"; such
// an array is not searched any deeper. A "materials" value that is not an array is walked like any
// other, so {"materials": ["Red", 3]} adds just "Red", while an object there adds nothing by its
// own keys.
void CollectMaterialNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "materials" && it.value().is_array()) {
                for (const auto& n : it.value())
                    if (n.is_string()) out.insert(n.get<std::string>());
            } else {
                CollectMaterialNames(it.value(), out);
            }
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectMaterialNames(e, out);
    }
}

TEST(MaterialLibraryTest, ShippedPaletteLoadsAndCoversEveryNameTheAssetsUse) {
    MaterialLibrary library;
    library.LoadFile(kAssets + "/materials.json");
    // Only the order of the two strengths is fixed, so both can be retuned as long as the lit
    // lantern stays above the unlit one.
    EXPECT_GT(library.Get("LanternRed").emissionStrength, library.Get("LanternRedOff").emissionStrength);
    EXPECT_TRUE(library.Get("LanternRed").IsEmissive());
    EXPECT_FALSE(library.Get("Track").IsEmissive());

    std::set<std::string> used;
    for (const char* folder : {"/prefabs", "/scenes"}) {
        // recursive_directory_iterator throws on a folder that does not exist, so an absent one
        // has to be skipped first.
        if (!std::filesystem::exists(kAssets + folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets + folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            // With exceptions turned off, text that does not parse gives a discarded value, which
            // is neither object nor array and so adds no names.
            CollectMaterialNames(nlohmann::json::parse(in, nullptr, false), used);
        }
    }
    for (const std::string& name : used) EXPECT_EQ(library.Check(name), std::nullopt) << name;
}

TEST(MaterialLibraryTest, ReadsEveryKeyOfAMaterial) {
    MaterialLibrary library;
    library.LoadText(R"({"materials": {"Glow": {"color": "#ff000080", "emission": "#00ff00",
                        "emissionStrength": 1.5, "unlit": true}}})", "m.json");
    const Material& m = library.Get("Glow");
    // Eight hex digits carry alpha in the last pair: 0x80 is 128, giving 128/255. The six-digit
    // emission below gets alpha 1.
    EXPECT_EQ(m.color, (ember::Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(m.emission, (ember::Color{0, 1, 0, 1}));
    EXPECT_EQ(m.emissionStrength, 1.5f);
    EXPECT_TRUE(m.unlit);
    EXPECT_TRUE(m.IsTransparent());
}

TEST(MaterialLibraryTest, RejectsBadFilesWithFilePathAndProblemAndKeepsWhatItHad) {
    // `path` is a JSON pointer to the offending value, and `problem` is a fragment of the message
    // that follows it.
    struct Case {
        const char* json;
        const char* path;
        const char* problem;
    };
    // A slash inside a name is written ~1 in a JSON pointer, hence /materials/a~1b/color. The
    // cut-off text is 15 characters long, so its end is reported as byte 16. The two large numbers
    // fail differently: 1e400 does not even fit a double, while 1e300 does but is far above the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"materials": {"A": {"color": "#12345"}}})", "/materials/A/color", "expected a colour"},
        {R"({"materials": {"A": {"color": "#gg0000"}}})", "/materials/A/color", "expected a colour"},
        {R"({"materials": {"A": {"color": [1, 0, 0]}}})", "/materials/A/color", "expected a colour"},
        {R"({"materials": {"A": {"emissionStrength": "lots"}}})", "/materials/A/emissionStrength", "expected a number"},
        {R"({"materials": {"A": {"emissionStrength": -1}}})", "/materials/A/emissionStrength", "0 or more"},
        {R"({"materials": {"A": {"unlit": 1}}})", "/materials/A/unlit", "expected true or false"},
        {R"({"materials": {"A": {"colour": "#ffffff"}}})", "/materials/A/colour", "unknown key \"colour\""},
        {R"({"materials": {"A": "#ffffff"}})", "/materials/A", "expected a material object"},
        {R"({"materials": {"a/b": {"color": 3}}})", "/materials/a~1b/color", "expected a colour"},
        {R"({"materials": []})", "/materials", "expected an object of named materials"},
        {R"({"palette": {}})", "/palette", "unknown key"},
        {R"({})", "/materials", "missing"},
        {R"({"materials": {)", "/materials", "malformed JSON at byte 16"},
        {R"({"materials": {"A": {"emissionStrength": 1e400}}})", "/materials/A/emissionStrength", "number overflow"},
        {R"({"materials": {"A": {"emissionStrength": 1e300}}})", "/materials/A/emissionStrength", "expected a number"},
    };
    for (const Case& c : cases) {
        MaterialLibrary library;
        library.Set("Kept", Material{});
        // Read after Set, so that only the load under test could still move it.
        const uint64_t generation = library.Generation();
        try {
            library.LoadText(c.json, "levels/mats.json");
            // Reached only if nothing was thrown. ADD_FAILURE does not leave the test, so the
            // checks below and the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ember::SceneError& e) {
            // The closing ": " pins the end of the path; without it an expected "/materials" would
            // also match a message about "/materials/A".
            EXPECT_THAT(e.what(), HasSubstr(std::string("levels/mats.json: ") + c.path + ": ")) << c.json;
            EXPECT_THAT(e.what(), HasSubstr(c.problem)) << c.json;
        }
        EXPECT_TRUE(library.Has("Kept")) << c.json;
        // Still one entry: nothing from the rejected text, such as "A", was added next to "Kept".
        EXPECT_EQ(library.Size(), 1u) << c.json;
        EXPECT_EQ(library.Generation(), generation) << c.json;
    }
}

TEST(MaterialLibraryTest, MissingFileNamesTheFile) {
    MaterialLibrary library;
    try {
        library.LoadFile("/nonexistent/materials.json");
        ADD_FAILURE();
    } catch (const ember::SceneError& e) {
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent/materials.json"));
    }
}

class MeshRendererTest : public ::testing::Test {
protected:
    // Runs after `t` is constructed, and TearDown runs before `t` is destroyed, so the engine
    // exists both before the palette is filled and after it is cleared.
    void SetUp() override {
        MaterialLibrary::Global().Clear();
        MaterialLibrary::Global().LoadText(R"({"materials": {
            "Unlit": {"color": "#404040"},
            "Red": {"color": "#ff0000", "emission": "#ff0000", "emissionStrength": 1},
            "Green": {"color": "#00ff00"}}})", "test");
    }
    void TearDown() override { MaterialLibrary::Global().Clear(); }
    ember::test::TestEngine t;
};

TEST_F(MeshRendererTest, SetMaterialsReplacesTheWholeListAndResolvesAgain) {
    MeshRenderer& mr = t.Scene().CreateObject("Lamp").AddComponent<MeshRenderer>();
    mr.SetMaterials({"Unlit", "Unlit"});
    // 0x40 is 64. Asking for the slot here also makes the renderer resolve the old list, so the
    // checks after the next SetMaterials would catch a stale result.
    EXPECT_EQ(mr.MaterialAt(1).color, (ember::Color{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1}));

    // Longer than the list before it and with "Red" twice: repeated names keep their own slots.
    mr.SetMaterials({"Red", "Green", "Red"});
    EXPECT_EQ(mr.Materials(), (std::vector<std::string>{"Red", "Green", "Red"}));
    EXPECT_EQ(mr.MaterialAt(0).color, (ember::Color{1, 0, 0, 1}));
    EXPECT_EQ(mr.MaterialAt(1).color, (ember::Color{0, 1, 0, 1}));
    EXPECT_EQ(mr.MaterialAt(9).color, mr.MaterialAt(0).color); // past the end: slot 0

    // An edit through the public field is seen as well, even at the same length.
    mr.materials[0] = "Green";
    EXPECT_EQ(mr.MaterialAt(0).color, (ember::Color{0, 1, 0, 1}));

    // A reload of the library reaches renderers that resolved before it.
    MaterialLibrary::Global().LoadText(R"({"materials": {"Green": {"color": "#0000ff"}}})", "test2");
    EXPECT_EQ(mr.MaterialAt(1).color, (ember::Color{0, 0, 1, 1}));
    // Loading replaces the palette instead of merging into it. Comparing addresses shows that the
    // slot yields the fallback object itself, not just a material of the same colour.
    EXPECT_EQ(&mr.MaterialAt(2), &MaterialLibrary::Fallback()); // "Red" is gone
}

TEST_F(MeshRendererTest, UnknownNamesDrawMagentaAndAreReported) {
    MeshRenderer& mr = t.Scene().CreateObject("Rock").AddComponent<MeshRenderer>();
    mr.SetMaterials({"Stoen"});
    EXPECT_EQ(&mr.MaterialAt(0), &MaterialLibrary::Fallback());
    EXPECT_EQ(MaterialLibrary::Fallback().color, (ember::Color{1, 0, 1, 1}));
    EXPECT_EQ(MaterialLibrary::Global().Check("Stoen"), "unknown material \"Stoen\"");
    EXPECT_EQ(MaterialLibrary::Global().Check("Red"), std::nullopt);
    // An empty name counts as a problem too, not as "no material wanted".
    EXPECT_TRUE(MaterialLibrary::Global().Check("").has_value());

    MeshRenderer& empty = t.Scene().CreateObject("Bare").AddComponent<MeshRenderer>();
    // With no names there is no slot 0 to fall back on either, so even index 0 must give the
    // fallback.
    EXPECT_EQ(&empty.MaterialAt(0), &MaterialLibrary::Fallback());
}

TEST_F(MeshRendererTest, LoadsFromASceneAndSwitchesOff) {
    t.LoadScene(R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshRenderer", "mesh": "Cone", "materials": ["Red"], "castGlow": true, "size": [1, 2, 1]}]}]})");
    auto& mr = t.Find<MeshRenderer>("Box");
    EXPECT_EQ(mr.mesh, ember::MeshKind::Cone);
    EXPECT_TRUE(mr.castGlow);
    EXPECT_TRUE(mr.IsVisible());
    // Only the component is switched off; its object stays active, and that is enough to hide it.
    mr.SetEnabled(false);
    EXPECT_FALSE(mr.IsVisible());
}

} // namespace
