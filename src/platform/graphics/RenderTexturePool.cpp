/*
 * Hands out temporary render textures and takes them back for reuse. Take looks for a free entry
 * with exactly the same settings and makes a new texture only when there is none; GiveBack just
 * marks the entry free, so the pool keeps its reference and the pixels until Reset. Entries are
 * matched by pointer when returned.
 */
#include "platform/graphics/RenderTexturePool.h"

#include <stdexcept>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"

namespace host {

RenderTexturePool& RenderTexturePool::Instance() {
    static RenderTexturePool pool;
    return pool;
}

std::shared_ptr<RenderTexture> RenderTexturePool::Take(int width, int height, int depth,
                                                       RenderTextureFormat format,
                                                       RenderTextureReadWrite readWrite) {
    for (auto& entry : m_entries) {
        const auto& t = *entry.texture;
        // Formats are compared as enum values, so a free ARGB32 texture does not serve a request
        // for Default. Destroyed textures keep their entry but are passed over.
        if (entry.taken || t.IsDestroyed() || t.Width() != width || t.Height() != height ||
            t.Depth() != depth || t.Format() != format || t.ReadWrite() != readWrite)
            continue;
        entry.taken = true;
        // A reused texture starts with the settings a new one would have.
        entry.texture->filterMode = FilterMode::Bilinear;
        entry.texture->wrapMode = TextureWrapMode::Clamp;
        // A running total of takes that GiveBack does not lower; the number still out is m_taken
        // minus m_givenBack.
        ++m_taken;
        return entry.texture;
    }
    // Throws on bad settings before m_made, m_taken or the entry list change.
    auto texture = std::make_shared<RenderTexture>(width, height, depth, format, readWrite);
    texture->SetName("TempBuffer " + std::to_string(++m_made) + " " + std::to_string(width) + "x" +
                     std::to_string(height));
    m_entries.push_back({texture, true});
    ++m_taken;
    return texture;
}

void RenderTexturePool::GiveBack(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (auto& entry : m_entries) {
        // An entry already given back is skipped too, so returning the same texture twice ends in
        // the throw below.
        if (entry.texture != texture || !entry.taken) continue;
        entry.taken = false;
        WarnOfCamerasTargeting(*texture);
        ++m_givenBack;
        return;
    }
    throw std::invalid_argument("Failed to release the temporary render texture '" + texture->Name() +
                                "': it is not taken.");
}

void RenderTexturePool::WarnOfCamerasTargeting(const RenderTexture& texture) {
    Host* host = Host::CurrentOrNull();
    if (!host) return;
    // The texture may be handed to someone else next, while the camera keeps
    // drawing into it.
    for (const auto& camera : host->FindObjectsOfType<Camera>(true)) {
        // A camera can hold the texture as its colour target or as its depth target, and either
        // one counts.
        if (camera->targetTexture.get() != &texture && camera->DepthTarget().get() != &texture) continue;
        host->Log(LogType::Warning, "The temporary render texture '" + texture.Name() +
                                        "' is given back while the camera '" + camera->Object()->Name() +
                                        "' still targets it.");
    }
}

bool RenderTexturePool::IsTaken(const RenderTexture& texture) const {
    for (const auto& entry : m_entries)
        if (entry.texture.get() == &texture) return entry.taken;
    return false;
}

int RenderTexturePool::LiveCount() const {
    int live = 0;
    for (const auto& entry : m_entries) live += entry.texture->IsDestroyed() ? 0 : 1;
    return live;
}

void RenderTexturePool::Reset() {
    // Drops only the pool's references: a texture someone still holds lives on, but giving it back
    // afterwards throws because its entry is gone.
    m_entries.clear();
    m_taken = m_givenBack = m_made = 0;
}

}  // namespace host
