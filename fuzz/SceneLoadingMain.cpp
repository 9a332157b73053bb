// libFuzzer entry: scene and prefab loading.
#include "fuzz/FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    emberlane::fuzz::LoadSceneAndPrefab(data, size);
    return 0;
}
