#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Asset.h"

namespace host {

// Codes as the scripts and the effects' data number them.
enum class RenderTextureFormat { ARGB32 = 0, ARGBHalf = 2, Default = 7, DefaultHDR = 9, RHalf = 15 };
enum class RenderTextureReadWrite { Default = 0, Linear = 1 };

// A render target. Its storage (colours as floats, depth when it has depth
// bits) exists between Create and Release; every use (made active, cleared,
// blitted, read) creates it again when released. Bad sizes and depth bits
// throw std::invalid_argument and change nothing.
class RenderTexture {
public:
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    // Render textures made and not yet destroyed, process-wide.
    static int LiveCount();

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int GetInstanceID() const { return m_instanceId; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Releases the storage first when it is created.
    void SetSize(int width, int height);
    int Depth() const { return m_depth; }
    RenderTextureFormat Format() const { return m_format; }
    RenderTextureReadWrite ReadWrite() const { return m_readWrite; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;

    // True once the storage exists (cleared to transparent black).
    bool Create();
    // Frees the storage; size, settings and name stay.
    void Release();
    bool IsCreated() const { return m_created; }
    // How often the storage was made, so tests see re-creation on use.
    int CreateCount() const { return m_createCount; }
    void Destroy();
    bool IsDestroyed() const { return m_destroyed; }

    // The storage, made on first use. Row 0 is the bottom row.
    std::vector<glm::vec4>& Colors();
    // The depth buffer, one value a pixel; empty without depth bits.
    std::vector<float>& Depths();
    glm::vec4 GetColor(int x, int y);
    float GetDepth(int x, int y);
    void Clear(bool clearDepth, bool clearColor, const glm::vec4& color, float depth = 1.0f);

    // The target that clears and reads go to; null is the screen.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

    // Which formats this device renders to; tests switch them off. Four
    // 8-bit channels and the default always work.
    static bool SupportsFormat(RenderTextureFormat format);
    static void SetFormatSupported(RenderTextureFormat format, bool supported);
    // Active target none, every format supported.
    static void ResetDevice();

private:
    size_t IndexOf(int x, int y, const char* operation) const;

    std::string m_name;
    int m_instanceId;
    int m_width;
    int m_height;
    int m_depth;
    RenderTextureFormat m_format;
    RenderTextureReadWrite m_readWrite;
    bool m_created = false;
    bool m_destroyed = false;
    int m_createCount = 0;
    std::vector<glm::vec4> m_colors;
    std::vector<float> m_depths;
};

}  // namespace host
