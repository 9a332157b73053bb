#pragma once
// The UI elements of each scene that may take the pointer (images, texts and buttons),
// in scene order with what kind each is, so the pointer finds the element under it
// without walking every object and casting every component. An element joins when it
// becomes part of a scene's objects and leaves when it is destroyed; whether it is
// active, enabled and a raycast target is asked at each hit test.
#include <cstdint>
#include <vector>

namespace ember {

class Component;
class Scene;

class PointerTargets {
public:
    enum class Kind : uint8_t { Image, Text, Button };
    struct Entry {
        Component* element;
        Kind kind;
    };

    static void Join(Component& element, Kind kind);
    static void Leave(Component& element);
    static const std::vector<Entry>& Of(const Scene& scene);
};

} // namespace ember
