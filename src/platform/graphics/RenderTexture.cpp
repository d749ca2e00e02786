/*
 * Stores a render target's pixels in plain vectors and tracks which target is active. Reads,
 * clears and activation go through Colors, which calls Create, so released storage comes back by
 * itself, while a destroyed texture throws std::logic_error. Release drops only the storage and
 * can be undone; Destroy is final. The active target and the format switches sit in one
 * process-wide device record, and a separate counter follows the textures not yet destroyed.
 */
#include "platform/graphics/RenderTexture.h"

#include <stdexcept>

#include "platform/host/InstanceId.h"

namespace host {

namespace {

// Goes down once per texture, either in Destroy or in the destructor, with m_destroyed telling
// which.
int g_liveRenderTextures = 0;

struct Device {
    std::shared_ptr<RenderTexture> active;
    bool halfSupported = true;
    bool hdrSupported = true;
    bool redHalfSupported = true;
};

// A function-local static, so it is built on first use whatever the order of static
// initialisation.
Device& TheDevice() {
    static Device device;
    return device;
}

void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > Texture::kMaxSide || height > Texture::kMaxSide)
        throw std::invalid_argument("Failed to size the render texture " + std::to_string(width) + " x " +
                                    std::to_string(height) + ": each side must be from 1 to 8192.");
}

// An enum cast from a script's number can hold any value; 1, for example, matches no case and
// falls through to false.
bool IsKnown(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::ARGB32:
        case RenderTextureFormat::ARGBHalf:
        case RenderTextureFormat::Default:
        case RenderTextureFormat::DefaultHDR:
        case RenderTextureFormat::RHalf:
            return true;
    }
    return false;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : m_instanceId(NewInstanceId()),
      m_width(width),
      m_height(height),
      m_depth(depth),
      m_format(format),
      m_readWrite(readWrite) {
    CheckSize(width, height);
    if (depth != 0 && depth != 16 && depth != 24)
        throw std::invalid_argument("Failed to make a render texture: depth bits " + std::to_string(depth) +
                                    " are not 0, 16 or 24.");
    if (!IsKnown(format)) throw std::invalid_argument("Failed to make a render texture: unknown format.");
    if (readWrite != RenderTextureReadWrite::Default && readWrite != RenderTextureReadWrite::Linear)
        throw std::invalid_argument("Failed to make a render texture: unknown colour space.");
    // Counted only after every check has passed: when a constructor throws, the destructor does
    // not run and could not take the count back.
    ++g_liveRenderTextures;
}

RenderTexture::~RenderTexture() {
    if (!m_destroyed) --g_liveRenderTextures;
}

int RenderTexture::LiveCount() {
    return g_liveRenderTextures;
}

void RenderTexture::SetSize(int width, int height) {
    CheckSize(width, height);
    // The same size keeps the storage and its pixels; a real change frees both, and the next use
    // allocates at the new size.
    if (width == m_width && height == m_height) return;
    Release();
    m_width = width;
    m_height = height;
}

bool RenderTexture::Create() {
    if (m_destroyed) return false;
    if (m_created) return true;
    m_colors.assign(static_cast<size_t>(m_width) * m_height, glm::vec4(0.0f));
    // Without depth bits m_depths stays empty; otherwise each pixel starts at 1.0, the same value
    // Clear uses by default.
    if (m_depth > 0) m_depths.assign(static_cast<size_t>(m_width) * m_height, 1.0f);
    m_created = true;
    ++m_createCount;
    return true;
}

void RenderTexture::Release() {
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<glm::vec4>().swap(m_colors);
    std::vector<float>().swap(m_depths);
    m_created = false;
}

void RenderTexture::Destroy() {
    if (m_destroyed) return;
    Release();
    m_destroyed = true;
    --g_liveRenderTextures;
    auto& device = TheDevice();
    // This may drop the last reference to this object, so it stays the final step and no member is
    // touched after it.
    if (device.active.get() == this) device.active.reset();
}

std::vector<glm::vec4>& RenderTexture::Colors() {
    if (!Create())
        throw std::logic_error("Failed to use the render texture '" + m_name + "': it is destroyed.");
    return m_colors;
}

std::vector<float>& RenderTexture::Depths() {
    // Called for its effect: it creates the storage or throws when the texture is destroyed.
    Colors();
    return m_depths;
}

size_t RenderTexture::IndexOf(int x, int y, const char* operation) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range(std::string("Failed to ") + operation + " '" + m_name + "': pixel (" +
                                std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(m_width) + " x " + std::to_string(m_height) + " target.");
    // Rows follow each other from row 0, so in a target 4 wide pixel (1, 2) is at 2 * 4 + 1 = 9.
    return static_cast<size_t>(y) * m_width + x;
}

glm::vec4 RenderTexture::GetColor(int x, int y) {
    // Checked before Colors, so a bad pixel throws without creating storage.
    size_t i = IndexOf(x, y, "read a colour of");
    return Colors()[i];
}

float RenderTexture::GetDepth(int x, int y) {
    size_t i = IndexOf(x, y, "read a depth of");
    Colors();
    return m_depth > 0 ? m_depths[i] : 1.0f;
}

void RenderTexture::Clear(bool clearDepth, bool clearColor, const glm::vec4& color, float depth) {
    // Storage is created even when both flags are false. Filling depths does nothing for a texture
    // without depth bits.
    auto& colors = Colors();
    if (clearColor) std::fill(colors.begin(), colors.end(), color);
    if (clearDepth) std::fill(m_depths.begin(), m_depths.end(), depth);
}

std::shared_ptr<RenderTexture> RenderTexture::Active() {
    return TheDevice().active;
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) {
    // Creates the storage up front; a destroyed target throws here, before the current active one
    // is replaced.
    if (target) target->Colors();
    TheDevice().active = std::move(target);
}

bool RenderTexture::SupportsFormat(RenderTextureFormat format) {
    const auto& device = TheDevice();
    switch (format) {
        case RenderTextureFormat::ARGBHalf:
            return device.halfSupported;
        case RenderTextureFormat::DefaultHDR:
            return device.hdrSupported;
        case RenderTextureFormat::RHalf:
            return device.redHalfSupported;
        // ARGB32 and Default have no switch and answer true; a number outside the enum answers
        // false.
        default:
            return IsKnown(format);
    }
}

void RenderTexture::SetFormatSupported(RenderTextureFormat format, bool supported) {
    auto& device = TheDevice();
    switch (format) {
        case RenderTextureFormat::ARGBHalf:
            device.halfSupported = supported;
            break;
        case RenderTextureFormat::DefaultHDR:
            device.hdrSupported = supported;
            break;
        case RenderTextureFormat::RHalf:
            device.redHalfSupported = supported;
            break;
        default:
            break;
    }
}

void RenderTexture::ResetDevice() {
    TheDevice() = Device{};
}

}  // namespace host
