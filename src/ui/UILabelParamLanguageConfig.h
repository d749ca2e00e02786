#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "ui/UILabelParam.h"

namespace FrameWork {

class Table;

// The label parameters of one language, read from its parameter table
// "uilabelparam/<name><table extension>" through the resource facade.
// Main thread only.
class UILabelParamLanguageConfig {
public:
    static constexpr const char* FolderName = "uilabelparam/";

    explicit UILabelParamLanguageConfig(int languageID) : mLanguageID(languageID) {}

    // Empties the map, then stores every row under its name (a later row
    // wins). A missing or unreadable table, a missing column, a column of
    // another declared type or a short colour text throws
    // std::runtime_error naming the table (and the column); the rows read
    // before it stay.
    void Load(const std::string& fileName);
    // The rows of a parsed table into the map, with the failures of Load.
    void LoadRows(const Table& table, const std::string& fileName);
    // The parsed table asset (the name carries its extension), or null when
    // it is missing, does not parse or there is no resource facade. The
    // asset is given back to the facade and unloaded whatever the outcome.
    static std::shared_ptr<Table> RawGetTable(const std::string& filename);
    // "(x,y)": every leading and trailing parenthesis stripped, then the
    // first two comma-separated numbers; (0, 0) when either is missing or
    // not a number.
    static glm::vec2 ParseVector2(std::string_view str);
    // "RRGGBBAA" in hexadecimal pairs, a non-hexadecimal character counting
    // as 15, characters after the eighth ignored. Fewer than eight
    // characters throws std::invalid_argument.
    static glm::vec4 ParseColor(std::string_view str);

    std::shared_ptr<UILabelParam> GetParam(const std::string& paramName) const;

    int mLanguageID;
    std::map<std::string, std::shared_ptr<UILabelParam>> mParamMap;
    // The authoring tools' list; loading leaves it alone.
    std::vector<std::shared_ptr<UILabelParam>> mLabelParam;
};

}  // namespace FrameWork
