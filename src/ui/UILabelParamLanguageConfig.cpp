/*
 * Reads a language's label parameter table into UILabelParam objects that are found by name. Load
 * picks the file extension, has RawGetTable fetch and parse the asset, empties the map and passes
 * the table to LoadRows. There RowCells reads a row's columns and checks their declared types, and
 * ParseColor and ParseVector2 turn text cells into values. Each finished parameter goes into
 * mParamMap, where GetParam looks it up.
 */
#include "ui/UILabelParamLanguageConfig.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "content/ResManager.h"
#include "content/Table.h"
#include "content/TableRecord.h"
#include "framework/GameConfig.h"
#include "platform/host/Asset.h"

namespace FrameWork {

namespace {

// Gives the asset's use back to the facade on every way out.
class AssetRelease {
public:
    AssetRelease(ResManager& res, std::string path) : m_res(res), m_path(std::move(path)) {}
    // A copy would give the same use back twice.
    AssetRelease(const AssetRelease&) = delete;
    AssetRelease& operator=(const AssetRelease&) = delete;
    ~AssetRelease() { m_res.UnLoadAsset(m_path); }

private:
    ResManager& m_res;
    std::string m_path;
};

// The casts to unsigned char matter because isspace is undefined for negative char values, which
// bytes outside ASCII can have.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Trims first because from_chars does not skip leading blanks, and then demands that the whole
// text is used up: " 1.5 " parses, "1.5x" does not. The output may already be written when the
// result is false.
bool ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 15;
}

// The twelve columns of a parameter row.
enum Column {
    // These values index both kColumnNames and RowCells::m_values, so a new column needs its name
    // at the same position and must stand before kColumns.
    kName,
    kFontSize,
    kFontStyle,
    kApplyGradient,
    kGradientTop,
    kGradientBottom,
    kEffectStyle,
    kEffectColor,
    kEffectDistance,
    kSpacingX,
    kSpacingY,
    kFontColor,
    kColumns
};
constexpr std::string_view kColumnNames[kColumns] = {
    "Name",        "FontSize",    "UIFontStyle",    "ApplyGradient", "GradientTop", "GradientBottom",
    "EffectStyle", "EffectColor", "EffectDistance", "SpacingX",      "SpacingY",    "FontColor"};

// The values of one row's columns, read in one pass over the row and not
// taken as cell objects: the table is let go once its rows are read.
class RowCells {
public:
    // The table name is kept by reference and must outlive this object; the row is only used
    // during construction.
    RowCells(const TableRecord& row, const std::string& table) : m_table(table) {
        row.Read(kColumnNames, m_values);
    }

    // The value of a column that must exist with that declared type.
    const TableData& Cell(Column column, Table::FILETYPE type) const {
        // An absent column and one of another type are reported alike, so the accessors below can
        // read the value without checking again.
        const auto& cell = m_values[column];
        if (!cell || cell->Key() != static_cast<uint8_t>(type))
            throw std::runtime_error("Label parameter table '" + m_table + "': column '" +
                                     std::string(kColumnNames[column]) +
                                     "' is missing or not of its declared type.");
        return *cell;
    }
    const std::string& Text(Column column) const {
        // Static, so that the reference returned for a null string stays valid after the call.
        static const std::string kEmpty;
        const std::string* text = Cell(column, Table::FILETYPE::STRING).String();
        return text ? *text : kEmpty;
    }
    int Int(Column column) const { return Cell(column, Table::FILETYPE::INT).Int(); }
    glm::vec4 Colour(Column column) const {
        try {
            return UILabelParamLanguageConfig::ParseColor(Text(column));
        } catch (const std::invalid_argument& e) {
            // ParseColor knows neither table nor column, so its error is rethrown here with both.
            // Errors from Cell are of another type and pass through unchanged.
            throw std::runtime_error("Label parameter table '" + m_table + "': column '" +
                                     std::string(kColumnNames[column]) + "': " + e.what());
        }
    }

private:
    const std::string& m_table;
    std::optional<TableData> m_values[kColumns];
};

}  // namespace

// "(3,-2)" is stripped to "3,-2", split at the comma and read as (3, -2). A third number is
// ignored: "(1,2,9)" gives (1, 2).
glm::vec2 UILabelParamLanguageConfig::ParseVector2(std::string_view str) {
    while (!str.empty() && (str.front() == '(' || str.front() == ')')) str.remove_prefix(1);
    while (!str.empty() && (str.back() == '(' || str.back() == ')')) str.remove_suffix(1);
    const size_t comma = str.find(',');
    if (comma == std::string_view::npos) return glm::vec2(0.0f);
    std::string_view second = str.substr(comma + 1);
    second = second.substr(0, second.find(','));
    glm::vec2 out;
    if (!ParseFloat(str.substr(0, comma), out.x) || !ParseFloat(second, out.y)) return glm::vec2(0.0f);
    return out;
}

// Each pair becomes a byte divided by 255. For "FF8000FF" the second pair is 8 * 16 + 0 = 128,
// about 0.502, and the whole colour is (1, 0.502, 0, 1).
glm::vec4 UILabelParamLanguageConfig::ParseColor(std::string_view str) {
    if (str.size() < 8)
        throw std::invalid_argument("colour text '" + std::string(str) + "' has fewer than eight characters");
    glm::vec4 out;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(HexValue(str[2 * i]) * 16 + HexValue(str[2 * i + 1])) / 255.0f;
    return out;
}

std::shared_ptr<Table> UILabelParamLanguageConfig::RawGetTable(const std::string& filename) {
    ResManager* res = ResManager::Instance();
    if (!res) return nullptr;
    const std::string path = FolderName + filename;
    auto asset = res->Load<host::TextAsset>(path);
    // Made before the null check, so the use is given back even when the load returned nothing.
    AssetRelease release(*res, path);
    if (!asset) return nullptr;
    auto table = std::make_shared<Table>();
    table->Name = filename;
    bool loaded = false;
    try {
        loaded = table->LoadTable(*asset, filename);
    } catch (...) {
        // The parse may throw, so the asset is destroyed here as well; the release follows while
        // the stack unwinds.
        asset->Destroy();
        throw;
    }
    asset->Destroy();
    return loaded ? table : nullptr;
}

void UILabelParamLanguageConfig::Load(const std::string& fileName) {
    const FrameWorkConfig* config = GameConfig::Config();
    const std::string extension = config ? config->tableExtension() : ".csv";
    const auto table = RawGetTable(fileName + extension);
    // Cleared only after the fetch: if RawGetTable throws, the old parameters remain, but if it
    // returns null they are gone before the error is thrown.
    mParamMap.clear();
    if (!table)
        throw std::runtime_error("Label parameter table '" + fileName + "' is missing or could not be read.");
    LoadRows(*table, fileName);
}

void UILabelParamLanguageConfig::LoadRows(const Table& table, const std::string& fileName) {
    if (!table.values()) throw std::runtime_error("Label parameter table '" + fileName + "' has no rows.");
    for (const auto& row : *table.values()) {
        // Null rows are skipped and do not count as an error.
        if (!row) continue;
        const RowCells cells(*row, fileName);
        auto param = std::make_shared<UILabelParam>();
        param->mName = cells.Text(kName);
        param->mFontSize = cells.Int(kFontSize);
        // The number in the table is taken directly as the enum value; the effect style below is
        // read the same way.
        param->mFontStyle = static_cast<host::FontStyle>(cells.Int(kFontStyle));
        param->mApplyGradient = cells.Cell(kApplyGradient, Table::FILETYPE::BOOL).Bool();
        param->mGradientTop = cells.Colour(kGradientTop);
        param->mGradientBottom = cells.Colour(kGradientBottom);
        param->mEffectStyle = static_cast<uikit::TextEffect>(cells.Int(kEffectStyle));
        param->mEffectColor = cells.Colour(kEffectColor);
        param->mEffectDistance = ParseVector2(cells.Text(kEffectDistance));
        param->mSpacingX = cells.Int(kSpacingX);
        param->mSpacingY = cells.Int(kSpacingY);
        param->mColor = cells.Colour(kFontColor);
        // Stored last, so a row that throws halfway never reaches the map. Reading the name beside
        // std::move is fine, because the pointer is only moved inside the assignment, after the
        // key was evaluated.
        mParamMap[param->mName] = std::move(param);
    }
}

std::shared_ptr<UILabelParam> UILabelParamLanguageConfig::GetParam(const std::string& paramName) const {
    const auto it = mParamMap.find(paramName);
    // The caller shares the stored object, so a change made through the pointer shows in later
    // lookups.
    return it == mParamMap.end() ? nullptr : it->second;
}

}  // namespace FrameWork
