/*
 * Keeps a table of 32 layer names and answers lookups both ways. The constructor fills in the
 * defaults, Read then overwrites single slots, and NameToLayer is the one search that Read and
 * GetMask both build on. Read refuses a name another layer holds, so a lookup by name has one
 * answer.
 */
#include "platform/host/Layers.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace host {

namespace {

// A name long enough for any layer the game names; a longer one is a broken file.
constexpr size_t kMaxNameBytes = 128;

// Takes one or two digits without a leading zero: "7" and "31" pass, "07", "32" and "-1" do not.
// The end check refuses trailing characters such as "1x".
bool ParseIndex(const std::string& key, int& index) {
    if (key.empty() || key.size() > 2) return false;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    return ec == std::errc() && end == key.data() + key.size() && index >= 0 && index < Layers::kCount &&
           (key.size() == 1 || key[0] != '0');
}

}  // namespace

Layers::Layers() {
    m_names[0] = "Default";
    m_names[8] = "Sivrel";
    m_names[9] = "Sivrel_NoEvent";
    m_names[10] = "Transparent";
}

void Layers::Read(std::string_view text, const std::function<void(const std::string&)>& warn) {
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        warn("Failed to read 'layers.json': it is not a JSON object.");
        return;
    }
    // Entries apply one at a time in key text order, "10" before "2", so {"10": "", "2":
    // "Transparent"} frees the name before layer 2 takes it.
    for (const auto& [key, value] : doc.items()) {
        int index = -1;
        if (!ParseIndex(key, index)) {
            warn("Failed to read layer '" + key.substr(0, kMaxNameBytes) +
                 "' of 'layers.json': a layer is 0 to 31.");
            continue;
        }
        if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxNameBytes ||
            value.get_ref<const std::string&>().find('\0') != std::string::npos) {
            warn("Failed to read layer " + key + " of 'layers.json': the name is not a short text.");
            continue;
        }
        const auto& name = value.get_ref<const std::string&>();
        const int holder = name.empty() ? -1 : NameToLayer(name);
        // Repeating a layer's own name is no conflict.
        if (holder >= 0 && holder != index) {
            warn("Failed to read layer " + key + " of 'layers.json': layer " + std::to_string(holder) +
                 " is already named '" + name + "'.");
            continue;
        }
        m_names[index] = name;
    }
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed layers hold "", so without this an empty name would match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (m_names[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    CheckIndex(layer, "name layer");
    return m_names[layer];
}

int Layers::GetMask(const std::vector<std::string>& names) const {
    // Unsigned, so that shifting into bit 31 is well defined. "Default" and "Transparent" under
    // the default names give 1 | 1024 = 1025.
    unsigned mask = 0;
    for (const auto& name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

void Layers::CheckIndex(int layer, std::string_view what) {
    if (layer < 0 || layer >= kCount)
        throw std::out_of_range("Failed to " + std::string(what) + " " + std::to_string(layer) +
                                ": a layer is 0 to 31.");
}

}  // namespace host
