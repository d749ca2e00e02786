// Feeds arbitrary bytes to the ".mesh" reader, then combines what it read
// with itself; a bad one may only fail with std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/graphics/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<host::Mesh> mesh;
    try {
        mesh = host::Mesh::Read("fuzz/fuzz.mesh", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::vector<host::CombineInstance> entries;
    for (int s = 0; s < mesh->SubMeshCount() && s < 8; ++s) entries.push_back({mesh, s, glm::mat4(2.0f)});
    host::Mesh out("out");
    out.SetIndexFormat(host::IndexFormat::UInt32);
    try {
        out.CombineMeshes(entries, false, true);
        out.CombineMeshes(entries, true, false);
    } catch (const std::invalid_argument&) {
        // Mixed topologies may not merge.
    }
    return 0;
}
