/*
 * Holds typed preferences in a map and exchanges them with a JSON file in which each key maps to a
 * type tag "t" and a value "v". Reload fills the map from the file and Save writes the whole map
 * back, so changes made between the two live in memory alone. The getters answer from the map
 * without touching the file. Changes and saves are also noted in the recorder when there is one.
 */
#include "platform/host/Preferences.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/host/JsonFields.h"
#include "platform/host/Recorder.h"

namespace host {

Preferences::Preferences(std::string file, Recorder* recorder, WarningHandler warn)
    : m_file(std::move(file)), m_recorder(recorder), m_warn(std::move(warn)) {
    // Runs after the initializers because it uses the file name, the recorder and the warning
    // handler.
    Reload();
}

namespace {

// One stored entry, or nothing when its shape is not one this store writes.
std::optional<std::variant<std::string, int, float>> ReadEntry(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto t = entry.find("t");
    auto v = entry.find("v");
    if (t == entry.end() || v == entry.end() || !t->is_string()) return std::nullopt;
    const auto& type = t->get_ref<const std::string&>();
    try {
        if (type == "s" && v->is_string()) return v->get<std::string>();
        // IntegerField throws for a number outside int, so {"t": "i", "v": 3000000000} ends in the
        // catch below and counts as no entry.
        if (type == "i" && v->is_number_integer()) return IntegerField<int>(*v, "v");
        // A whole number is accepted too, since a float may be written without a fraction.
        if (type == "f" && v->is_number()) return FloatField(*v, "v");
    } catch (const std::invalid_argument&) {
        // out of the range of the value's type
    }
    return std::nullopt;
}

}  // namespace

void Preferences::Reload() {
    // Clearing first drops unsaved changes, even when the file turns out to be missing.
    m_values.clear();
    if (m_file.empty()) return;
    std::error_code ec;
    // A missing file is the normal first start and gives no warning.
    if (!std::filesystem::exists(m_file, ec)) return;
    nlohmann::json doc;
    {
        // The inner scope closes the stream before the rename below, as some platforms refuse to
        // rename an open file. If the file cannot be opened, doc stays null and is handled like a
        // corrupt one.
        std::ifstream in(m_file, std::ios::binary);
        if (in) doc = nlohmann::json::parse(in, nullptr, false);
    }
    if (!doc.is_object()) {
        // Kept for inspection rather than overwritten by the next save; start-up
        // goes on with an empty store.
        std::string aside = m_file + ".corrupt";
        std::filesystem::rename(m_file, aside, ec);
        if (m_recorder) m_recorder->Add("pref.corrupt", m_file);
        if (m_warn)
            m_warn(ec ? "The preference file '" + m_file + "' is unreadable and could not be moved aside (" +
                            ec.message() + "); the preferences start empty."
                      : "The preference file '" + m_file + "' is unreadable; it was moved to '" + aside +
                            "' and the preferences start empty.");
        return;
    }
    for (auto& [key, entry] : doc.items())
        if (auto value = ReadEntry(entry)) m_values[key] = std::move(*value);
}

bool Preferences::HasKey(const std::string& key) const {
    return m_values.count(key) > 0;
}

void Preferences::DeleteKey(const std::string& key) {
    // Erasing an absent key does nothing, but the request is still recorded.
    m_values.erase(key);
    if (m_recorder) m_recorder->Add("pref.delete", key);
}

void Preferences::DeleteAll() {
    m_values.clear();
    if (m_recorder) m_recorder->Add("pref.deleteAll", "");
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    // The stored type must match exactly: a value set by SetInt makes GetString and GetFloat
    // return their fallback, with no conversion.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    m_values[key] = value;
    if (m_recorder) m_recorder->Add("pref.set", key, value);
}

void Preferences::SetInt(const std::string& key, int value) {
    m_values[key] = value;
    if (m_recorder) m_recorder->Add("pref.set", key, std::to_string(value));
}

void Preferences::SetFloat(const std::string& key, float value) {
    m_values[key] = value;
    // The record shows six decimals, while the map keeps the exact float.
    if (m_recorder) m_recorder->Add("pref.set", key, std::to_string(value));
}

bool Preferences::Save() {
    // Recorded before the attempt, so the journal counts failed saves too.
    if (m_recorder) m_recorder->Add("pref.save", m_file);
    if (m_file.empty()) return false;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : m_values) {
        if (auto* s = std::get_if<std::string>(&value))
            doc[key] = {{"t", "s"}, {"v", *s}};
        else if (auto* i = std::get_if<int>(&value))
            doc[key] = {{"t", "i"}, {"v", *i}};
        else
            doc[key] = {{"t", "f"}, {"v", std::get<float>(value)}};
    }
    std::error_code ec;
    // An error here is not checked, because opening the temporary file then fails and reports it.
    std::filesystem::path target(m_file);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Placed beside the target, so the rename stays within one directory.
    std::string temp = m_file + ".tmp";
    {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return false;
        std::string text = doc.dump();
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // The call stands left of && so that flush and close run even after an earlier failure;
        // otherwise the file would stay open.
        ok = std::fflush(f) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (beforeRename) beforeRename();
    // Replaces an existing target in one step. On failure the old file stays and the temporary one
    // is removed.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace host
