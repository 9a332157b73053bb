/*
 * Asks each component of a loaded scene what it relies on and turns unmet needs into report lines.
 * CheckSceneNeeds walks the objects and calls Ask, which passes the collector to the component;
 * the component calls back into it, and the findings land in the one list that is returned. Ask
 * must set the location text before those callbacks run, since each line starts with it.
 */
#include "app/core/SceneNeedsCheck.hpp"

#include "engine/scene/Component.hpp"
#include "engine/scene/SceneNeeds.hpp"

namespace emberlane {

namespace {

class Collector final : public ember::SceneNeeds {
public:
    // The arguments are kept as references, so they must outlive the collector.
    Collector(const std::string& file, const std::vector<std::unique_ptr<ember::GameObject>>& objects,
              const ember::BuildList& builds, std::vector<std::string>& problems)
        : file_(file), objects_(objects), builds_(builds), problems_(problems) {}

    void Ask(const ember::GameObject& object, const ember::Component& component) {
        where_ = file_ + ": object \"" + object.Path() + "\", " + std::string(component.TypeName());
        component.VisitNeeds(*this);
    }

    const ember::BuildList& Builds() const override { return builds_; }
    // An empty field name leaves out its comma as well, so the line goes straight from the type to
    // the message.
    void Problem(std::string_view field, const std::string& what) override {
        problems_.push_back(where_ + (field.empty() ? "" : ", " + std::string(field)) + ": " + what);
    }

protected:
    // One match anywhere in the scene is enough, and the search stops there. An empty scene fails
    // each such need. The type name serves only the message; the test itself is the function
    // passed in.
    void NeedOne(std::string_view typeName, bool (*present)(const ember::GameObject&), std::string_view why) override {
        for (const auto& o : objects_)
            if (present(*o)) return;
        problems_.push_back(where_ + ": needs a " + std::string(typeName) + " in the scene " + std::string(why));
    }

private:
    const std::string& file_;
    const std::vector<std::unique_ptr<ember::GameObject>>& objects_;
    const ember::BuildList& builds_;
    std::vector<std::string>& problems_;
    std::string where_;
};

} // namespace

std::vector<std::string> CheckSceneNeeds(const std::string& file,
                                         const std::vector<std::unique_ptr<ember::GameObject>>& objects,
                                         const ember::BuildList& builds) {
    std::vector<std::string> problems;
    Collector collector(file, objects, builds, problems);
    for (const auto& object : objects)
        for (const auto& c : object->Components()) collector.Ask(*object, *c);
    return problems;
}

} // namespace emberlane
