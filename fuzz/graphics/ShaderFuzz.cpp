// Feeds arbitrary bytes to the ".shader" reader; a bad one may only fail
// with std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/graphics/Shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto shader =
            host::Shader::Read("fuzz/Fuzz.shader", std::string(reinterpret_cast<const char*>(data), size));
        for (const auto& p : shader->Properties()) (void)shader->FindPropertyIndex(p.name);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
