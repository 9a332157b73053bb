#pragma once
// The untyped payload of a message: empty, a 32-bit float, a 32-bit integer, a bool,
// or a reference to an engine object. Numbers and bools convert into each other the
// way a general-purpose conversion would (float to int rounds half to even); an object
// is read back by a checked cast that yields nothing for an object of another class.
#include "engine/scene/Ref.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace ember {

class Payload {
public:
    enum class Kind { Empty, Float, Int, Bool, Object };

    Payload() = default;
    static Payload Float(float v) { Payload p; p.kind_ = Kind::Float; p.f_ = v; return p; }
    static Payload Int(int32_t v) { Payload p; p.kind_ = Kind::Int; p.i_ = v; return p; }
    static Payload Bool(bool v) { Payload p; p.kind_ = Kind::Bool; p.b_ = v; return p; }
    static Payload Object(RefTarget& target) { Payload p; p.kind_ = Kind::Object; p.obj_ = Ref<RefTarget>(target); return p; }

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }

    float ToFloat() const {
        switch (kind_) {
        case Kind::Float: return f_;
        case Kind::Int: return static_cast<float>(i_);
        case Kind::Bool: return b_ ? 1.0f : 0.0f;
        default: return 0.0f;
        }
    }
    int32_t ToInt() const {
        switch (kind_) {
        case Kind::Float: return static_cast<int32_t>(std::nearbyint(f_)); // default rounding: half to even
        case Kind::Int: return i_;
        case Kind::Bool: return b_ ? 1 : 0;
        default: return 0;
        }
    }
    bool ToBool() const {
        switch (kind_) {
        case Kind::Float: return f_ != 0.0f;
        case Kind::Int: return i_ != 0;
        case Kind::Bool: return b_;
        default: return false;
        }
    }
    // The object, if it is alive and of class T (a derived class counts).
    // A receiver may read it after the object is gone: the Ref then reads as empty
    // without touching the freed object.
    template <class T>
    T* As() const {
        if (kind_ != Kind::Object) return nullptr;
        return dynamic_cast<T*>(obj_.Get());
    }
    // The object while it is alive, else null.
    RefTarget* Object() const { return kind_ == Kind::Object ? obj_.Get() : nullptr; }

private:
    Kind kind_ = Kind::Empty;
    union {
        float f_ = 0;
        int32_t i_;
        bool b_;
    };
    Ref<RefTarget> obj_;
};

} // namespace ember
