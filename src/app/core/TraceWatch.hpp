#pragma once
// Trace records of what the player sees of named objects (`emberlane sim --watch`):
//
//   --watch PATH[:what,...]
//
// PATH is a scene path ("Canvas/Fader", as GameObject::Path() gives it). Each frame
// in which one of the watched values changed, one record names the object and holds
// the values that changed:
//
//   {"frame":12,"time":0.24,"kind":"watch","path":"Canvas/Fader","alpha":0.4}
//
// What can be watched:
//   position, rotation, scale   the local transform: [x,y,z], rotation as Euler degrees
//   world                       the world position [x,y,z]
//   active                      the object's own active flag
//   text                        a text label's text (Text.text)
//   alpha                       an image's alpha (Image.color), else a label's
//   value                       a slider's value (Slider.value)
//   animator                    animator parameters, as they are set:
//                               "animator":{"Running":true,"Jump":"set"}; a trigger
//                               reads "set" or "reset", a bool its value
//   playing                     whether a particle effect is playing (ParticleEffect)
//   enabled                     a mesh renderer's enabled flag (MeshRenderer)
//   Type.field                  any serialized number, flag, text, vector, colour or
//                               choice of a component of that class on the object
// Without a list, everything the object has is watched (the transform, the flag and
// the label, image, slider, animator, particle effect and renderer it carries).
//
// The first record of an object, when it is found (at the start, after a scene load,
// once it is spawned), holds every watched value; "found":false says it is gone or not
// there. Values are written as the trace writes numbers, so two runs diff line by line.
#include "app/core/Trace.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace emberlane {

enum class WatchItem : int32_t { Position, Rotation, Scale, World, Active, Text, Alpha, Value, Animator, Playing, Enabled, Field };

struct WatchTarget {
    WatchItem item = WatchItem::Position;
    std::string component; // Field: the component class
    std::string field;     // Field: the serialized field
};

struct WatchSpec {
    std::string path;
    std::vector<WatchTarget> what; // empty: everything the object has
};

// Throws std::invalid_argument naming what is wrong (an unknown item, class or field).
WatchSpec ParseWatch(std::string_view text);

// Adds the watches' records to the trace; none at all when the list is empty.
void AddWatchProbes(Trace& trace, ember::Engine& engine, std::vector<WatchSpec> watches);

} // namespace emberlane
