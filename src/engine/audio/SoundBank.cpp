/*
 * Reads sound recipes from JSON and later fills each sound's buffer on demand. LoadFile hands its
 * text to LoadText, which hands parsed JSON to LoadJson, where a Reader walks the tree and gathers
 * problems before the bank is touched. After a load, Want only marks a sound, while RenderWanted,
 * RenderAhead and Samples all fill buffers through the private Render. That one path keeps each
 * sound's flags in step with the wanted_ and rendered_ counts. Nothing here locks, so calls that
 * change the same bank must not overlap.
 */
#include "engine/audio/SoundBank.hpp"

#include "engine/platform/GuardedFile.hpp"
#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/NearestName.hpp"
#include "engine/scene/SceneError.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ember::audio {

using nlohmann::json;

namespace {

// Gathers every problem of the file, so a designer fixes them in one pass.
struct Reader {
    std::string label;
    std::vector<std::string> problems;

    void Fail(const std::string& at, const std::string& what) { problems.push_back(label + ": " + at + ": " + what); }

    // An empty result means the problem is already recorded, so callers just keep their default
    // and read on. With openLow the lower bound itself is refused: for 0 to 4, a 0 fails and a 4
    // passes. The upper bound is always allowed.
    std::optional<float> Number(const json& v, const std::string& at, float lo, float hi, bool openLow = false) {
        const std::optional<float> f = JsonFloat(v);
        if (!f || !std::isfinite(*f)) {
            Fail(at, "expected a finite number, got " + DescribeJson(v));
            return std::nullopt;
        }
        if ((openLow ? *f <= lo : *f < lo) || *f > hi) {
            std::ostringstream range;
            range << "expected a number " << (openLow ? "above " : "from ") << lo << (openLow ? " up to " : " to ") << hi
                  << ", got " << DescribeJson(v);
            Fail(at, range.str());
            return std::nullopt;
        }
        return f;
    }

    std::optional<Layer> ReadLayer(const json& j, const std::string& at) {
        if (!j.is_object()) {
            Fail(at, "expected a layer object, got " + DescribeJson(j));
            return std::nullopt;
        }
        Layer l;
        // Problems from earlier layers are already in the list, so success is judged by whether
        // the count grows from here, not by whether the list is empty.
        const std::size_t before = problems.size();
        // shapeKnown is kept apart from hasShape so that a misspelt shape is reported once,
        // without a second complaint about a missing freq that a noise layer would not need.
        bool hasShape = false, shapeKnown = false, hasLength = false, hasFreq = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const std::string kat = at + "/" + JsonPointerToken(key);
            const json& v = it.value();
            auto set = [&](float& field, float lo, float hi, bool openLow = false) {
                if (auto f = Number(v, kat, lo, hi, openLow)) field = *f;
            };
            // The low bound is always open here: a lowpass of 0 is an error, and leaving the key
            // out is the way to have no filter.
            auto setOpt = [&](std::optional<float>& field, float lo, float hi) {
                if (auto f = Number(v, kat, lo, hi, true)) field = *f;
            };
            if (key == "shape") {
                hasShape = true;
                bool known = false;
                if (v.is_string())
                    for (std::size_t i = 0; i < kShapeNames.size(); ++i)
                        if (v.get<std::string>() == kShapeNames[i]) {
                            // The index in kShapeNames becomes the enum value, so both lists must
                            // keep the same order: "square" is found at 2, which is Shape::Square.
                            l.shape = static_cast<Shape>(i);
                            known = true;
                        }
                shapeKnown = known;
                if (!known) Fail(kat, "unknown shape " + DescribeJson(v) + " (sine, triangle, square, saw, noise)");
            } else if (key == "length") {
                hasLength = true;
                set(l.length, 0, 4, true);
            } else if (key == "freq") {
                hasFreq = true;
                set(l.freq, 0, 20000, true);
            } else if (key == "freqEnd") setOpt(l.freqEnd, 0, 20000);
            else if (key == "delay") set(l.delay, 0, 4);
            else if (key == "attack") set(l.attack, 0, 4);
            else if (key == "curve") set(l.curve, 0, 16, true);
            else if (key == "gain") set(l.gain, 0, 4);
            else if (key == "noise") set(l.noise, 0, 1);
            else if (key == "lowpass") setOpt(l.lowpass, 0, 24000);
            else if (key == "highpass") setOpt(l.highpass, 0, 24000);
            else
                Fail(kat, "unknown key \"" + key +
                              "\" (a layer has shape, freq, freqEnd, delay, length, attack, curve, gain, noise, "
                              "lowpass, highpass)");
        }
        if (!hasShape) Fail(at + "/shape", "missing");
        if (!hasLength) Fail(at + "/length", "missing");
        if (!hasFreq && shapeKnown && l.shape != Shape::Noise) Fail(at + "/freq", "missing (only a noise layer goes without)");
        if (problems.size() != before) return std::nullopt;
        return l;
    }

    std::optional<Recipe> ReadRecipe(const json& j, const std::string& at) {
        if (!j.is_object()) {
            Fail(at, "expected a sound object, got " + DescribeJson(j));
            return std::nullopt;
        }
        Recipe r;
        const std::size_t before = problems.size();
        bool hasLayers = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const std::string kat = at + "/" + JsonPointerToken(key);
            const json& v = it.value();
            if (key == "layers") {
                hasLayers = true;
                if (!v.is_array() || v.empty()) {
                    Fail(kat, "expected a list of at least one layer, got " + DescribeJson(v));
                    // hasLayers is already set, so an empty or mistyped list is not reported as
                    // missing too.
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (auto l = ReadLayer(v[i], kat + "/" + std::to_string(i))) r.layers.push_back(*l);
            } else if (key == "gain") {
                if (auto f = Number(v, kat, 0, 4)) r.gain = *f;
            } else if (key == "vary") {
                if (auto f = Number(v, kat, 0, 50)) r.vary = *f;
            } else if (key == "priority") {
                // The type test must come first, because get throws on a string or an object. A
                // number written 2.0 is stored as a float and is refused as well.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 10)
                    Fail(kat, "expected a whole number from 0 to 10, got " + DescribeJson(v));
                else
                    r.priority = v.get<int32_t>();
            } else {
                Fail(kat, "unknown key \"" + key + "\" (a sound has layers, gain, priority, vary)");
            }
        }
        if (!hasLayers) Fail(at + "/layers", "missing");
        // A layer that failed was left out of r.layers, but its problems raised the count, so a
        // recipe with only some of its layers is never returned.
        if (problems.size() != before) return std::nullopt;
        return r;
    }
};

// 32-bit FNV-1a over the name's bytes, wrapping on overflow. The seed depends on the name alone,
// so reordering or adding sounds leaves it unchanged. The cast to uint8_t matters where char is
// signed: a byte above 127 would otherwise extend its sign into the upper bits and give another
// seed.
uint32_t NameSeed(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

} // namespace

void SoundBank::LoadFile(const std::string& path) {
    LoadText(ReadGuardedFileOr<SceneError>(FileKind::SoundRecipes, path), path);
}

void SoundBank::LoadText(std::string_view text, const std::string& label) {
    LoadJson(ParseJsonDocument(text, label), label);
}

// Everything is built in locals and moved into the members at the end, so a throw on the way
// leaves the old sounds usable. A successful load frees the old buffers and renumbers the ids, so
// no voice may still be playing from an address taken before it.
void SoundBank::LoadJson(const json& doc, const std::string& label) {
    Reader reader{label, {}};
    std::vector<std::pair<std::string, Recipe>> recipes;
    if (!doc.is_object()) {
        reader.Fail("/", "expected an object with \"sounds\", got " + DescribeJson(doc));
    } else {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "sounds") reader.Fail("/" + JsonPointerToken(it.key()), "unknown key \"" + it.key() + "\"");
        // Looked up before indexing, since operator[] on a const json requires the key to exist.
        if (!doc.contains("sounds")) {
            reader.Fail("/sounds", "missing");
        } else if (!doc["sounds"].is_object()) {
            reader.Fail("/sounds", "expected an object of named sounds, got " + DescribeJson(doc["sounds"]));
        } else {
            const json& list = doc["sounds"];
            for (auto it = list.begin(); it != list.end(); ++it) {
                const std::string at = "/sounds/" + JsonPointerToken(it.key());
                if (it.key().empty()) reader.Fail(at, "a sound needs a non-empty name");
                else if (auto r = reader.ReadRecipe(it.value(), at)) recipes.emplace_back(it.key(), std::move(*r));
            }
        }
    }
    if (!reader.problems.empty()) throw SceneError(std::move(reader.problems));

    std::vector<Sound> sounds;
    std::map<std::string, SoundId, std::less<>> byName;
    // Ids are positions in this order. nlohmann::json keeps object keys sorted, so they follow the
    // names and not the file, and a new sound can shift the ids after it.
    for (auto& [name, recipe] : recipes) {
        Sound s;
        s.name = name;
        s.seed = NameSeed(name);
        s.length = RecipeLength(recipe);
        s.priority = recipe.priority;
        s.vary = recipe.vary;
        // A noise layer has no pitch to transpose from, so it is skipped. A sound made only of
        // noise keeps the default rootHz.
        for (const Layer& l : recipe.layers)
            if (l.shape != Shape::Noise) {
                s.rootHz = l.freq;
                break;
            }
        // Moved only now, because the length, priority, vary and root pitch above are read from
        // it.
        s.recipe = std::move(recipe);
        // Not zeroed here: the render writes every sample, and untouched pages cost nothing.
        s.samples.reset(new float[std::max<std::size_t>(s.length, 1)]);
        byName.emplace(name, static_cast<SoundId>(sounds.size()));
        // Moving a Sound hands over the pointer and not the array, so sample addresses survive the
        // vector's growth.
        sounds.push_back(std::move(s));
    }
    sounds_ = std::move(sounds);
    byName_ = std::move(byName);
    wanted_ = 0;
    rendered_ = 0;
}

// Safe to repeat: a rendered sound returns at once. Clearing the mark here, whichever caller came
// first, keeps wanted_ equal to the number of marked sounds.
void SoundBank::Render(Sound& s) {
    if (s.rendered) return;
    RenderRecipe(s.recipe, s.seed, s.samples.get());
    s.rendered = true;
    ++rendered_;
    if (s.wanted) {
        s.wanted = false;
        --wanted_;
    }
}

// The id indexes the vector unchecked, so kNoSound must be filtered out by the caller. Asking
// twice counts once.
void SoundBank::Want(SoundId id) {
    Sound& s = sounds_[static_cast<std::size_t>(id)];
    if (s.rendered || s.wanted) return;
    s.wanted = true;
    ++wanted_;
}

void SoundBank::RenderWanted() {
    for (Sound& s : sounds_) {
        if (wanted_ == 0) return;
        if (s.wanted) Render(s);
    }
}

// Sounds are rendered whole, so the budget can be overshot. With 10000 and three sounds of 6000,
// 6000 and 3000 layer samples, the first two are rendered (12000) and the call returns false; the
// next call renders the third and returns true.
bool SoundBank::RenderAhead(std::size_t layerSamples) {
    std::size_t done = 0;
    for (Sound& s : sounds_) {
        if (s.rendered) continue;
        // Tested after the rendered check, so a budget used up on the last unrendered sound still
        // ends in true.
        if (done >= layerSamples) return false;
        Render(s);
        // Counts each layer's own length, not the sound's, so overlapping layers each use up
        // budget.
        for (const Layer& l : s.recipe.layers) done += LayerLength(l);
    }
    return true;
}

std::span<const float> SoundBank::Samples(SoundId id) {
    Sound& s = sounds_[static_cast<std::size_t>(id)];
    Render(s);
    return {s.samples.get(), s.length};
}

SoundId SoundBank::Find(std::string_view name) const {
    // The map's std::less<> lets a string_view be looked up without building a std::string.
    auto it = byName_.find(name);
    return it == byName_.end() ? kNoSound : it->second;
}

std::optional<std::string> SoundBank::Check(std::string_view name) const {
    if (Find(name) != kNoSound) return std::nullopt;
    std::vector<std::string> known;
    for (const Sound& s : sounds_) known.push_back(s.name);
    return "unknown sound \"" + std::string(name) + "\"" + DidYouMean(name, known);
}

} // namespace ember::audio
