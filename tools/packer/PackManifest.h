#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/RountingType.h"

namespace FrameWork::Tools {

// What to pack, read from "pack.json" in the content folder (every key is
// optional; an unknown key is an error, so a typo does not pass unnoticed):
//
//   {
//     "config": { <FrameWorkConfig fields, e.g. "VersionDataFileName"> },
//     "coreVersion": "1.0.8",          // default: the configuration's PackVersion
//     "resourceVersion": "1",
//     "packageConfigVersion": 1,
//     "targetPlatform": 0,
//     "routing": "Local",              // or "Update": bundles of the download folder
//     "packages": [{
//       "path": "/",                   // "/" main package, "/dlc1" a split package
//       "version": 0, "builtin": true, "ignoreMapping": false,
//       "perFile": ["UI/Icons"],       // directories with one bundle per file
//       "bundles": {"ui/common.bndl": ["UI/Common", "UI/Fonts"]},
//       "dependencies": {"ui/icons/hero.bndl": ["ui/common.bndl"]},
//       "cache": {"ui/common.bndl": 273}
//     }],
//     "items": [{"id": 0, "paths": ["/"], "dependencies": []}]
//   }
//
// Without "packages" the whole folder is the main package; without "items"
// each package gets an item of its own, numbered in package order.
struct PackManifest {
    struct Package {
        std::string path = "/";
        int32_t version = 0;
        bool builtin = true;
        bool ignoreMapping = false;
        std::vector<std::string> perFile;
        std::map<std::string, std::vector<std::string>> bundles;
        std::map<std::string, std::vector<std::string>> dependencies;
        std::map<std::string, uint32_t> cache;
    };
    struct Item {
        int32_t id = 0;
        std::vector<std::string> paths;
        std::vector<int32_t> dependencies;
    };

    static constexpr const char* FileName = "pack.json";

    nlohmann::json config = nlohmann::json::object();
    std::optional<std::string> coreVersion;
    std::string resourceVersion = "1";
    int32_t packageConfigVersion = 1;
    int32_t targetPlatform = 0;
    RountingType routing = RountingType::Local;
    std::vector<Package> packages;
    std::vector<Item> items;

    // Raises std::invalid_argument naming the key that is wrong.
    static PackManifest FromJson(const nlohmann::json& data);
    // The manifest of `sourceFolder`, or the defaults when it has none.
    static PackManifest Load(const std::string& sourceFolder);
    // Fills the defaults for absent packages and items.
    void Complete();
};

}  // namespace FrameWork::Tools
