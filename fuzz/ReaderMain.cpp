// libFuzzer entry for one of the small readers, chosen when it is built:
// EMBERLANE_FUZZ_BODY names its body in fuzz/FuzzTargets.hpp.
#include "fuzz/FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    emberlane::fuzz::EMBERLANE_FUZZ_BODY(data, size);
    return 0;
}
