#pragma once
// Maps build indexes to scene files. Index 0 is the transfer scene; level scenes
// follow. Read from assets/build.json: {"scenes": ["scenes/transfer.json", ...]}.
#include <string>
#include <vector>

namespace ember {

class BuildList {
public:
    BuildList() = default;
    BuildList(std::string assetRoot, std::vector<std::string> scenes)
        : root_(std::move(assetRoot)), scenes_(std::move(scenes)) {}

    // Throws SceneError naming the file and the entry at fault.
    static BuildList Load(const std::string& buildFile);
    // The same from the file's text, already read; buildFile names it and anchors the scenes.
    static BuildList Parse(const std::string& text, const std::string& buildFile);

    int Count() const { return static_cast<int>(scenes_.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    // The scene file's full path.
    std::string PathOf(int index) const;
    // The scene file as build.json names it ("scenes/level2.json"), for messages.
    std::string RelativePathOf(int index) const { return Has(index) ? scenes_[static_cast<std::size_t>(index)] : std::string(); }
    const std::string& AssetRoot() const { return root_; }
    // "indexes 0 to 3", "indexes only 0" or "is empty", for messages about build indexes.
    std::string DescribeIndexes() const {
        if (scenes_.empty()) return "is empty";
        if (scenes_.size() == 1) return "indexes only 0";
        return "indexes 0 to " + std::to_string(scenes_.size() - 1);
    }

private:
    std::string root_;
    std::vector<std::string> scenes_;
};

} // namespace ember
