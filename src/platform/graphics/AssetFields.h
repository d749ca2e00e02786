#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"
#include "platform/host/ComponentRegistry.h"

namespace host {

// Template fields naming meshes and materials. A description names an asset
// by entry path of its bundle ("meshes/body.mesh"); a clone's description,
// written from a live object, names the very asset by instance id
// ({"instance": 1234}) so the clone shares it instead of loading it again.
class AssetFields {
public:
    // Null for a JSON null; throws std::runtime_error naming the path when
    // the asset is missing or of another kind.
    static std::shared_ptr<Asset> Read(const nlohmann::json& value, AssetKind kind, FieldContext& context);
    template <class T>
    static std::shared_ptr<T> Read(const nlohmann::json& value, FieldContext& context) {
        return std::static_pointer_cast<T>(Read(value, T::StaticKind, context));
    }
    // `ownCopy`: the writer holds its own copy, so the clone makes one too
    // (see WantsCopy) rather than share what the original destroys.
    static nlohmann::json Write(const std::shared_ptr<Asset>& asset, bool ownCopy = false);
    static bool WantsCopy(const nlohmann::json& value) {
        return value.is_object() && value.contains("copy") && value["copy"].is_boolean() &&
               value["copy"].get<bool>();
    }
};

}  // namespace host
