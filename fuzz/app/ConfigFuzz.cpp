// The configuration readers on one JSON document: the framework record, the
// logger settings and a language text set. Each either reads the document or
// throws std::invalid_argument (or a JSON type error); nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/BuildLanagueConfig.h"
#include "framework/FrameWorkConfig.h"
#include "framework/LogerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    try {
        auto config = FrameWork::FrameWorkConfig::FromJson(doc);
        (void)config.ToString();
        (void)config.CSVFolderName();
        (void)config.rootConfig();
    } catch (const std::invalid_argument&) {
    } catch (const nlohmann::json::exception&) {
    }
    try {
        (void)FrameWork::LogerConfig::FromJson(doc);
    } catch (const std::invalid_argument&) {
    } catch (const nlohmann::json::exception&) {
    }
    try {
        auto language = Lumara::BuildLanagueConfig::FromJson(doc);
        (void)language->GetValue("tips");
    } catch (const std::invalid_argument&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
