/*
 * Asks each component of a loaded scene for its needs and turns the unmet ones into problem lines.
 * The components call back into a Collector, which remembers who is being asked so that it can
 * name the object, the type and the place the value was written.
 */
#include "app/core/SceneNeedsCheck.hpp"

#include "engine/scene/Component.hpp"
#include "engine/scene/SceneNeeds.hpp"

namespace emberlane {

namespace {

// Holds references to the caller's scene, file name, build list and problem list, so it must not
// outlive them.
class Collector final : public ember::SceneNeeds {
public:
    Collector(const std::string& file, const ember::LoadedScene& scene, const ember::BuildList& builds,
              std::vector<std::string>& problems)
        : file_(file), objects_(scene.objects), written_(scene.fieldWrittenAt), builds_(builds), problems_(problems) {}

    // where_ and component_ are set before VisitNeeds because the callbacks made during the visit
    // read them.
    void Ask(const ember::GameObject& object, const ember::Component& component) {
        where_ = file_ + ": object \"" + object.Path() + "\", " + std::string(component.TypeName());
        component_ = &component;
        component.VisitNeeds(*this);
    }

    const ember::BuildList& Builds() const override { return builds_; }
    void Problem(std::string_view field, const std::string& what) override {
        problems_.push_back(where_ + (field.empty() ? "" : ", " + std::string(field)) + ": " + what + WrittenAt(field));
    }

protected:
    // One matching object anywhere in the scene is enough; otherwise each component that asks adds
    // its own line.
    void NeedOne(std::string_view typeName, bool (*present)(const ember::GameObject&), std::string_view why) override {
        for (const auto& o : objects_)
            if (present(*o)) return;
        problems_.push_back(where_ + ": needs a " + std::string(typeName) + " in the scene " + std::string(why));
    }

private:
    // " (at FILE: /json/pointer)" for a field whose value a file wrote; a field path
    // such as "_instruments/2" points inside that value.
    std::string WrittenAt(std::string_view field) const {
        // "_instruments/2" is looked up as "_instruments", and the "/2" is put back after the
        // pointer found.
        const std::size_t slash = field.find('/');
        const std::string name(field.substr(0, slash));
        auto it = written_.find({component_, name});
        if (it == written_.end()) return {};
        // Written in the file being checked: the pointer alone; in a prefab: its file too.
        std::string at = it->second;
        // With file_ "a.json", "a.json: /x/3" loses 6 + 2 characters and becomes "/x/3".
        if (at.rfind(file_ + ": ", 0) == 0) at.erase(0, file_.size() + 2);
        return " (at " + at + (slash == std::string_view::npos ? "" : std::string(field.substr(slash))) + ")";
    }

    const std::string& file_;
    const std::vector<std::unique_ptr<ember::GameObject>>& objects_;
    const std::map<std::pair<const ember::Component*, std::string>, std::string>& written_;
    const ember::Component* component_ = nullptr;
    const ember::BuildList& builds_;
    std::vector<std::string>& problems_;
    std::string where_;
};

} // namespace

std::vector<std::string> CheckSceneNeeds(const std::string& file, const ember::LoadedScene& scene,
                                         const ember::BuildList& builds) {
    std::vector<std::string> problems;
    Collector collector(file, scene, builds, problems);
    // Problems come out in the scene's object order, then in component order, so the same scene
    // gives the same list.
    for (const auto& object : scene.objects)
        for (const auto& c : object->Components()) collector.Ask(*object, *c);
    return problems;
}

} // namespace emberlane
