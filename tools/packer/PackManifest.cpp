/*
 * Reads the pack manifest from JSON into a PackManifest and fills in what it leaves out. Load
 * finds and parses the file, FromJson checks and copies each section through the small typed
 * readers, and Complete adds the default package and items last. The readers are handed the path
 * of the value they check, such as "packages[0].version", so an error names the exact place.
 * Absent keys keep the defaults of the structs.
 */
#include "PackManifest.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace FrameWork::Tools {

namespace {

using nlohmann::json;

[[noreturn]] void Wrong(const std::string& key, const std::string& expected) {
    throw std::invalid_argument(
        fmt::format("Failed to read the pack manifest: '{}' must be {}.", key, expected));
}

// Unknown keys are refused because a misspelt one would otherwise be ignored and its default used
// without notice. `where` is empty for the top level, which drops the leading dot from the
// reported key.
void CheckKeys(const json& object, const std::string& where, const std::set<std::string>& known) {
    if (!object.is_object()) Wrong(where, "an object");
    for (const auto& [key, value] : object.items())
        if (!known.count(key))
            throw std::invalid_argument(fmt::format("Failed to read the pack manifest: unknown key '{}{}'.",
                                                    where.empty() ? "" : where + ".", key));
}

std::string String(const json& value, const std::string& key) {
    if (!value.is_string()) Wrong(key, "a string");
    return value.get<std::string>();
}

// The value is read as 64 bits first so that the range can be checked before narrowing: 3000000000
// is refused instead of turning negative. A number written as 1.0 is not an integer here.
int32_t Int(const json& value, const std::string& key) {
    if (!value.is_number_integer()) Wrong(key, "an integer");
    auto n = value.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) Wrong(key, "a 32-bit integer");
    return static_cast<int32_t>(n);
}

bool Bool(const json& value, const std::string& key) {
    if (!value.is_boolean()) Wrong(key, "a boolean");
    return value.get<bool>();
}

// Elements are checked under the array's own key, so an error names the array and not the position
// within it.
std::vector<std::string> Strings(const json& value, const std::string& key) {
    if (!value.is_array()) Wrong(key, "an array of strings");
    std::vector<std::string> out;
    for (const auto& v : value) out.push_back(String(v, key));
    return out;
}

std::map<std::string, std::vector<std::string>> StringLists(const json& value, const std::string& key) {
    if (!value.is_object()) Wrong(key, "an object of string arrays");
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [name, list] : value.items()) out[name] = Strings(list, key + "." + name);
    return out;
}

// Each key is tested with contains first, because operator[] on a const JSON object must not be
// used with a missing key.
PackManifest::Package ReadPackage(const json& data, const std::string& where) {
    CheckKeys(data, where,
              {"path", "version", "builtin", "ignoreMapping", "perFile", "bundles", "dependencies", "cache"});
    PackManifest::Package package;
    if (data.contains("path")) package.path = String(data["path"], where + ".path");
    if (data.contains("version")) package.version = Int(data["version"], where + ".version");
    if (data.contains("builtin")) package.builtin = Bool(data["builtin"], where + ".builtin");
    if (data.contains("ignoreMapping"))
        package.ignoreMapping = Bool(data["ignoreMapping"], where + ".ignoreMapping");
    if (data.contains("perFile")) package.perFile = Strings(data["perFile"], where + ".perFile");
    if (data.contains("bundles")) package.bundles = StringLists(data["bundles"], where + ".bundles");
    if (data.contains("dependencies"))
        package.dependencies = StringLists(data["dependencies"], where + ".dependencies");
    if (data.contains("cache")) {
        if (!data["cache"].is_object()) Wrong(where + ".cache", "an object of numbers");
        for (const auto& [name, flags] : data["cache"].items()) {
            int32_t value = Int(flags, where + ".cache." + name);
            // Checked before the cast to unsigned, which would turn -1 into 4294967295. Accepted
            // values thus run from 0 to 2147483647.
            if (value < 0) Wrong(where + ".cache." + name, "a flag value of 0 or more");
            package.cache[name] = static_cast<uint32_t>(value);
        }
    }
    return package;
}

PackManifest::Item ReadItem(const json& data, const std::string& where) {
    CheckKeys(data, where, {"id", "paths", "dependencies"});
    PackManifest::Item item;
    if (data.contains("id")) item.id = Int(data["id"], where + ".id");
    if (data.contains("paths")) item.paths = Strings(data["paths"], where + ".paths");
    if (data.contains("dependencies")) {
        if (!data["dependencies"].is_array()) Wrong(where + ".dependencies", "an array of integers");
        for (const auto& id : data["dependencies"])
            item.dependencies.push_back(Int(id, where + ".dependencies"));
    }
    return item;
}

}  // namespace

PackManifest PackManifest::FromJson(const json& data) {
    CheckKeys(data, "",
              {"config", "coreVersion", "resourceVersion", "packageConfigVersion", "targetPlatform",
               "routing", "packages", "items"});
    PackManifest manifest;
    if (data.contains("config")) {
        // Only the outer type is checked. The fields stay raw JSON, which MakeConfig later merges
        // over the configuration file.
        if (!data["config"].is_object()) Wrong("config", "an object");
        manifest.config = data["config"];
    }
    if (data.contains("coreVersion")) manifest.coreVersion = String(data["coreVersion"], "coreVersion");
    if (data.contains("resourceVersion"))
        manifest.resourceVersion = String(data["resourceVersion"], "resourceVersion");
    if (data.contains("packageConfigVersion"))
        manifest.packageConfigVersion = Int(data["packageConfigVersion"], "packageConfigVersion");
    if (data.contains("targetPlatform"))
        manifest.targetPlatform = Int(data["targetPlatform"], "targetPlatform");
    if (data.contains("routing")) {
        std::string routing = String(data["routing"], "routing");
        // The comparison is exact, so "local" is refused. Without the key the struct's default
        // routing stays.
        if (routing == "Local")
            manifest.routing = RountingType::Local;
        else if (routing == "Update")
            manifest.routing = RountingType::Update;
        else
            Wrong("routing", "\"Local\" or \"Update\"");
    }
    if (data.contains("packages")) {
        if (!data["packages"].is_array()) Wrong("packages", "an array");
        for (size_t i = 0; i < data["packages"].size(); ++i)
            manifest.packages.push_back(ReadPackage(data["packages"][i], fmt::format("packages[{}]", i)));
    }
    if (data.contains("items")) {
        if (!data["items"].is_array()) Wrong("items", "an array");
        for (size_t i = 0; i < data["items"].size(); ++i)
            manifest.items.push_back(ReadItem(data["items"][i], fmt::format("items[{}]", i)));
    }
    // Has to follow both lists, because default items are made from the packages read above.
    manifest.Complete();
    return manifest;
}

// A folder without a manifest is valid and gives the defaults, while a manifest that exists but
// cannot be read or parsed raises.
PackManifest PackManifest::Load(const std::string& sourceFolder) {
    std::filesystem::path file = std::filesystem::path(sourceFolder) / FileName;
    std::error_code ec;
    // The error code form does not throw; a path that cannot be examined counts as having no
    // manifest.
    if (!std::filesystem::is_regular_file(file, ec)) {
        PackManifest manifest;
        manifest.Complete();
        return manifest;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Failed to read '" + file.string() + "': it cannot be opened.");
    json data;
    try {
        // Only the parsing is wrapped, so that syntax errors name the file. FromJson runs outside
        // the block and its own messages pass through unchanged.
        data = json::parse(in);
    } catch (const json::exception& e) {
        throw std::invalid_argument("Failed to read '" + file.string() + "': " + e.what());
    }
    return FromJson(data);
}

// Packages are filled first, as the items depend on them. Two packages and no items give item 0
// with the first path and item 1 with the second. If the manifest lists any item, none are added,
// even for packages that no item mentions.
void PackManifest::Complete() {
    if (packages.empty()) packages.emplace_back();
    if (items.empty()) {
        for (size_t i = 0; i < packages.size(); ++i) {
            Item item;
            item.id = static_cast<int32_t>(i);
            item.paths.push_back(packages[i].path);
            items.push_back(std::move(item));
        }
    }
}

}  // namespace FrameWork::Tools
