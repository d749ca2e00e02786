// The layer table reading "layers.json" of arbitrary bytes: it never throws,
// every name it keeps is found at its own index, and no name is held twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/Layers.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Layers layers;
    int warnings = 0;
    layers.Read(std::string_view(reinterpret_cast<const char*>(data), size), [&](const std::string& text) {
        Check(!text.empty());
        ++warnings;
    });
    for (int i = 0; i < host::Layers::kCount; ++i) {
        const std::string& name = layers.LayerToName(i);
        if (name.empty()) continue;
        Check(layers.NameToLayer(name) == i);
        Check(layers.GetMask({name}) == static_cast<int>(1u << i));
    }
    return 0;
}
