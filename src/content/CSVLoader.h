#pragma once
#include <memory>
#include <optional>
#include <string>

#include "content/LocalDataManager.h"

// The label templates' and the localisation dictionary's way to the tables:
// null whenever no data-table manager is published (before the start-up made
// it, or after the quit).
class CSVLoader {
public:
    static std::shared_ptr<FrameWork::Table> LoadTable(const std::string& filename);
    static std::optional<FrameWork::LocalDataManager::Dictionary> LoadDic(const std::string& filename);
};
