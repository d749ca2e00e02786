#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/RenderTexture.h"

namespace host {

// Temporary render textures: taken by size, depth, format and colour space,
// given back by whoever took them, and handed out again to the next take
// with the same settings. Process-wide, main thread only.
class RenderTexturePool {
public:
    static RenderTexturePool& Instance();

    // Bad settings throw std::invalid_argument and count nothing.
    std::shared_ptr<RenderTexture> Take(int width, int height, int depth = 0,
                                        RenderTextureFormat format = RenderTextureFormat::Default,
                                        RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    // Throws std::invalid_argument when `texture` is not taken from here;
    // null is ignored. A texture that a camera still targets is given back
    // with a warning naming the camera.
    void GiveBack(const std::shared_ptr<RenderTexture>& texture);
    bool IsTaken(const RenderTexture& texture) const;

    int TakenCount() const { return m_taken; }
    int GivenBackCount() const { return m_givenBack; }
    // Textures the pool made that still exist, taken or waiting.
    int LiveCount() const;
    // Forgets every texture and count (a new host).
    void Reset();

private:
    static void WarnOfCamerasTargeting(const RenderTexture& texture);
    struct Entry {
        std::shared_ptr<RenderTexture> texture;
        bool taken = false;
    };
    std::vector<Entry> m_entries;
    int m_taken = 0;
    int m_givenBack = 0;
    int m_made = 0;
};

}  // namespace host
