/*
 * Converts asset fields to and from JSON. Write records a live asset in a process-wide table under
 * its instance id and emits that id; Read accepts null, a path loaded through the context, or such
 * an id looked up in the table. An id therefore resolves only after a Write in the same process
 * and while the asset lives.
 */
#include "platform/graphics/AssetFields.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace host {

namespace {
struct Written {
    // Guards byId, whose weak pointers let assets be freed while listed.
    std::mutex mutex;
    std::map<int, std::weak_ptr<Asset>> byId;
};

Written& TheWritten() {
    static Written written;
    return written;
}
}  // namespace

std::shared_ptr<Asset> AssetFields::Read(const nlohmann::json& value, AssetKind kind, FieldContext& context) {
    if (value.is_null()) return nullptr;
    if (value.is_string()) {
        auto asset = context.LoadAsset(value.get<std::string>(), kind);
        if (asset->Kind() != kind)
            throw std::runtime_error("Failed to build: '" + value.get<std::string>() + "' is no " +
                                     AssetKindName(kind) + ".");
        return asset;
    }
    if (value.is_object() && value.contains("instance") && value["instance"].is_number_integer()) {
        auto& written = TheWritten();
        std::lock_guard lock(written.mutex);
        auto it = written.byId.find(value["instance"].get<int>());
        auto asset = it == written.byId.end() ? nullptr : it->second.lock();
        // A destroyed asset can still be held elsewhere, so the lock succeeding is not enough.
        if (!asset || asset->IsDestroyed() || asset->Kind() != kind)
            throw std::runtime_error("Failed to build: no live " + std::string(AssetKindName(kind)) +
                                     " of instance id " + std::to_string(value["instance"].get<int>()) + ".");
        return asset;
    }
    throw std::runtime_error(std::string("Failed to build: a ") + AssetKindName(kind) +
                             " field must name an entry path.");
}

nlohmann::json AssetFields::Write(const std::shared_ptr<Asset>& asset, bool ownCopy) {
    // A destroyed asset is written as null and so reads back as no asset.
    if (!asset || asset->IsDestroyed()) return nullptr;
    auto& written = TheWritten();
    std::lock_guard lock(written.mutex);
    // Dropping expired entries on each write keeps the table from growing with dead assets.
    std::erase_if(written.byId, [](const auto& item) { return item.second.expired(); });
    written.byId[asset->GetInstanceID()] = asset;
    nlohmann::json out{{"instance", asset->GetInstanceID()}};
    if (ownCopy) out["copy"] = true;
    return out;
}

}  // namespace host
