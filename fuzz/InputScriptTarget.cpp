#include "fuzz/FuzzTargets.hpp"

#include "engine/platform/InputScript.hpp"

#include <string_view>

namespace emberlane::fuzz {

void ParseAndPlayInputScript(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ember::InputEvent> events;
    try {
        events = ember::ParseInputScript(text, "fuzz.txt");
    } catch (const ember::InputScriptError&) {
        return;
    }
    // Sampled at each event's own time and one frame after, not on a clock: a script's
    // times may be far apart, and the frames in between change nothing.
    ember::ScriptedInput input(events);
    for (const ember::InputEvent& e : events) {
        input.Sample(e.time);
        (void)input.Pointer();
        input.Sample(e.time + 1.0 / 60.0);
    }
    input.Sample(input.EndTime() + 1.0);
}

} // namespace emberlane::fuzz
