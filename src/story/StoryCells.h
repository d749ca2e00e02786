#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "content/TableData.h"
#include "story/StorylineData.h"

namespace Lumara {

// How the story code reads a table cell whatever its declared type: a text
// cell as it stands (or parsed as an integer), any other cell as the table
// service renders it (or as its integer); a missing cell as empty or 0.
inline std::string CellText(const FrameWork::TableData& cell) {
    if (const std::string* text = cell.String()) return *text;
    return cell.ToString();
}
inline std::string CellText(const std::shared_ptr<FrameWork::TableData>& cell) {
    return cell ? CellText(*cell) : std::string();
}
inline int32_t CellInt(const FrameWork::TableData& cell) {
    if (const std::string* text = cell.String()) return StorylineData::ParseInt(*text);
    return cell.Int();
}
inline int32_t CellInt(const std::shared_ptr<FrameWork::TableData>& cell) {
    return cell ? CellInt(*cell) : 0;
}

}  // namespace Lumara
