/*
 * Carries out blits on the CPU, reads the active target back into pictures and clears it. A blit
 * is first written into the render log and then drawn, either as a plain copy or by the pass
 * registered under the declared name of the material's shader. The registered passes, the set of
 * warned shader names and the culling flag are shared by the whole process, so they outlive any
 * single call. A pass has to be registered before the first blit that needs it.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <map>
#include <set>

#include "platform/graphics/Material.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/RasterSource.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"

namespace host {

namespace {

// Builds the part of the log entry that both Blit overloads share; the source is filled in by the
// caller. A null destination leaves the destination fields at their defaults.
RenderLogEntry BlitEntry(const std::shared_ptr<RenderTexture>& destination, const Material* material,
                         int pass) {
    RenderLogEntry entry;
    entry.kind = RenderLogEntry::Kind::Blit;
    if (destination) {
        destination->Colors();
        entry.destination = destination->Name();
        entry.destinationId = destination->GetInstanceID();
    }
    if (material) entry.TakeMaterial(*material);
    entry.pass = pass;
    return entry;
}

// One flag for the whole process, not one per camera. It stays set until changed, so code that
// sets it for one view has to put it back.
bool g_invertCulling = false;

// A static inside a function is built on first use, so passes can be registered even while other
// statics are still being initialised.
std::map<std::string, BlitPass>& Passes() {
    static std::map<std::string, BlitPass> passes;
    return passes;
}

std::set<std::string>& WarnedShaders() {
    static std::set<std::string> warned;
    return warned;
}

void Draw(const RasterSource& source, const std::shared_ptr<RenderTexture>& destination,
          const Material* material, int pass) {
    const auto target = destination ? destination : Raster::Screen();
    if (!material) {
        Raster::Copy(source, *target);
        return;
    }
    const std::string name = material->shader() ? material->shader()->DeclaredName() : std::string();
    const auto found = Passes().find(name);
    if (found == Passes().end()) {
        // The insert tests and marks the name in one step; its second value is true just for the
        // first blit through that name.
        if (WarnedShaders().insert(name).second)
            if (Host* current = Host::CurrentOrNull())
                current->Log(LogType::Warning, "Blit through the shader '" + name +
                                                   "' draws nothing: no CPU pass is registered for it; the "
                                                   "destination is left as it was.");
        return;
    }
    // Without the copy, a pass that replaces its own entry would destroy the function while it
    // runs.
    const BlitPass run = found->second;  // the pass may register passes
    // Compares the address of the pixels, so source and target are recognised as one texture
    // whichever handles they came through.
    if (source.Storage() == static_cast<const void*>(target->Colors().data())) {
        // A pass reading what it writes would smear: it reads a copy.
        RenderTexture copy(target->Width(), target->Height(), 0, target->Format(), target->ReadWrite());
        // The constructor is not given the sampling settings, so they are carried over by hand.
        copy.filterMode = target->filterMode;
        copy.wrapMode = target->wrapMode;
        copy.Colors() = target->Colors();
        run(RasterSource(copy), *target, *material, pass);
    } else {
        run(source, *target, *material, pass);
    }
    // Only a registered pass gets here; the plain copy and the missing pass have returned above.
    Raster::QuantizeAll(*target);
}

// The sum is made in long long, so int inputs cannot overflow it. With size 15, start 10 and
// length 5 fit exactly, while start 11 ends at 16 and does not.
bool Within(long long start, long long length, long long size) {
    return start >= 0 && length >= 0 && start + length <= size;
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source,
                    const std::shared_ptr<RenderTexture>& destination, const Material* material, int pass) {
    auto entry = BlitEntry(destination, material, pass);
    if (source) {
        source->Colors();
        entry.source = source->Name();
        entry.sourceId = source->GetInstanceID();
    }
    // Added before drawing, so a pass that blits in turn adds its entry after this one. A null
    // source without a material is logged and draws nothing.
    RenderLog::Current().Add(std::move(entry));
    if (source)
        Draw(RasterSource(*source), destination, material, pass);
    else if (material)
        Draw(RasterSource::White(), destination, material, pass);
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const Material* material, int pass) {
    auto entry = BlitEntry(destination, material, pass);
    if (source) {
        entry.source = source->Name();
        entry.sourceId = source->GetInstanceID();
    }
    RenderLog::Current().Add(std::move(entry));
    if (source)
        Draw(RasterSource(*source), destination, material, pass);
    else if (material)
        Draw(RasterSource::White(), destination, material, pass);
}

void Graphics::RegisterPass(const std::string& shaderName, BlitPass pass) {
    Passes()[shaderName] = std::move(pass);
}

void Graphics::ResetWarnings() {
    WarnedShaders().clear();
}

void Graphics::ReadPixels(Texture& picture, const Rect& rect, int x, int y) {
    auto target = RenderTexture::Active();
    const std::string what = "Failed to read pixels into '" + picture.Name() + "': ";
    if (!target) throw std::logic_error(what + "there is no active render target.");
    if (picture.IsDestroyed()) throw std::logic_error(what + "the picture is destroyed.");
    // The limit also keeps the casts below defined, as converting a float too large for long long
    // is not.
    for (float v : {rect.x, rect.y, rect.width, rect.height})
        if (!std::isfinite(v) || std::fabs(v) > 1e9f)
            throw std::out_of_range(what + "the rectangle is not finite.");
    // The casts drop the fraction, so an x of 10.9 reads from column 10.
    const auto rx = static_cast<long long>(rect.x), ry = static_cast<long long>(rect.y);
    const auto rw = static_cast<long long>(rect.width), rh = static_cast<long long>(rect.height);
    if (!Within(rx, rw, target->Width()) || !Within(ry, rh, target->Height()))
        throw std::out_of_range(what + "the rectangle is outside the " + std::to_string(target->Width()) +
                                " x " + std::to_string(target->Height()) + " target.");
    if (!Within(x, rw, picture.Width()) || !Within(y, rh, picture.Height()))
        throw std::out_of_range(what + "the rectangle does not fit the picture at (" + std::to_string(x) +
                                ", " + std::to_string(y) + ").");
    const auto& colors = target->Colors();
    const int tw = target->Width();
    // All checks are done by now, so no refusal can leave the picture half written. In a target
    // 100 wide, a rectangle at (10, 20) starts its first row at 20 * 100 + 10 = 2010 and its
    // second at 2110.
    for (long long row = 0; row < rh; ++row)
        picture.SetPixelRow(x, static_cast<int>(y + row),
                            colors.data() + static_cast<size_t>((ry + row) * tw + rx), static_cast<int>(rw));
}

void Graphics::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth) {
    if (auto target = RenderTexture::Active())
        Raster::Clear(*target, {0, 0, target->Width(), target->Height()}, clearDepth, clearColor, color,
                      depth);
}

bool Graphics::InvertCulling() {
    return g_invertCulling;
}

void Graphics::SetInvertCulling(bool invert) {
    g_invertCulling = invert;
}

}  // namespace host
