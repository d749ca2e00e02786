/*
 * Forwards table requests to the published manager, asking for the instance on each call instead
 * of keeping a pointer that could outlive it.
 */
#include "content/CSVLoader.h"

std::shared_ptr<FrameWork::Table> CSVLoader::LoadTable(const std::string& filename) {
    auto* manager = FrameWork::LocalDataManager::Instance();
    return manager ? manager->GetTable(filename) : nullptr;
}

std::optional<FrameWork::LocalDataManager::Dictionary> CSVLoader::LoadDic(const std::string& filename) {
    auto* manager = FrameWork::LocalDataManager::Instance();
    if (!manager) return std::nullopt;
    return manager->GetDicTable(filename);
}
