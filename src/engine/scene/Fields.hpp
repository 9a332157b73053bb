#pragma once
// Each component declares its serialized fields once, in declaration order:
//
//   void VisitFields(FieldVisitor& v) override {
//       v("_fireAdding", _fireAdding);
//       v("_bumper", _bumper);
//   }
//
// The scene loader, the trace and the level checker all walk that one declaration.
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Ref.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace ember {

class GameObject;

// Names of an enumeration's values, for scene files: EnumNames<LightColor>::names.
template <class E>
struct EnumNames; // specialise with: static constexpr std::array<std::string_view, N> names

struct EnumSlot {
    int32_t* value;
    std::span<const std::string_view> names; // index = value
};

// A list of enumeration values, erased to the names and how to fill the list.
struct EnumListSlot {
    std::span<const std::string_view> names;
    void (*clear)(void* list);
    void (*append)(void* list, int32_t value);
    std::size_t (*size)(const void* list);
    int32_t (*at)(const void* list, std::size_t i);
    void* list;
};

// A reference field, erased to what the loader needs: which objects it accepts and
// how to store one.
struct RefSlot {
    std::string_view typeName;
    RefTarget* (*pick)(GameObject& object); // the target on that object, or null
    void (*assign)(void* slot, RefTarget* target);
    RefTarget* (*read)(const void* slot);
    void* slot;
};
struct RefListSlot {
    std::string_view typeName;
    RefTarget* (*pick)(GameObject& object);
    void (*append)(void* list, RefTarget* target);
    void (*clear)(void* list);
    std::size_t (*size)(const void* list);
    RefTarget* (*at)(const void* list, std::size_t i);
    void* list;
};

using FieldRef = std::variant<float*, int32_t*, bool*, std::string*, Vec3*, Color*, AnimationCurve*,
                              std::vector<float>*, std::vector<Color>*, std::vector<std::string>*,
                              EnumSlot, EnumListSlot, RefSlot, RefListSlot>;

namespace detail {
template <class T>
RefTarget* PickOn(GameObject& object);
template <class T>
std::string_view TypeNameOf();
} // namespace detail

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(std::string_view name, FieldRef field) = 0;

    template <class T>
    void operator()(std::string_view name, T& field) {
        if constexpr (std::is_enum_v<T>) {
            static_assert(sizeof(T) == sizeof(int32_t), "serialized enums are 32-bit");
            Visit(name, EnumSlot{reinterpret_cast<int32_t*>(&field), EnumNames<T>::names});
        } else {
            Visit(name, FieldRef(&field));
        }
    }

    template <class E>
        requires std::is_enum_v<E>
    void operator()(std::string_view name, std::vector<E>& field) {
        Visit(name, EnumListSlot{EnumNames<E>::names, [](void* l) { static_cast<std::vector<E>*>(l)->clear(); },
                                 [](void* l, int32_t v) { static_cast<std::vector<E>*>(l)->push_back(static_cast<E>(v)); },
                                 [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); },
                                 [](const void* l, std::size_t i) {
                                     return static_cast<int32_t>((*static_cast<const std::vector<E>*>(l))[i]);
                                 },
                                 &field});
    }

    template <class T>
    void operator()(std::string_view name, Ref<T>& field) {
        Visit(name, RefSlot{detail::TypeNameOf<T>(), &detail::PickOn<T>,
                            [](void* s, RefTarget* t) { *static_cast<Ref<T>*>(s) = Ref<T>(dynamic_cast<T*>(t)); },
                            [](const void* s) -> RefTarget* { return static_cast<const Ref<T>*>(s)->Get(); },
                            &field});
    }

    template <class T>
    void operator()(std::string_view name, std::vector<Ref<T>>& field) {
        Visit(name, RefListSlot{detail::TypeNameOf<T>(), &detail::PickOn<T>,
                                [](void* l, RefTarget* t) {
                                    static_cast<std::vector<Ref<T>>*>(l)->push_back(Ref<T>(dynamic_cast<T*>(t)));
                                },
                                [](void* l) { static_cast<std::vector<Ref<T>>*>(l)->clear(); },
                                [](const void* l) { return static_cast<const std::vector<Ref<T>>*>(l)->size(); },
                                [](const void* l, std::size_t i) -> RefTarget* {
                                    return (*static_cast<const std::vector<Ref<T>>*>(l))[i].Get();
                                },
                                &field});
    }
};

} // namespace ember
