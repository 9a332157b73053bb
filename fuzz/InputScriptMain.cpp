// libFuzzer entry: input scripts.
#include "fuzz/FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    emberlane::fuzz::ParseAndPlayInputScript(data, size);
    return 0;
}
