#pragma once
// Story tables packed into real bundles on a device, read through the
// data-table manager, and a Lua state with the story's and the content's
// script names, for asking what the scripts ask.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentBindings.h"
#include "content/LocalDataManager.h"
#include "content/ResManagerFixture.h"
#include "content/TableFixture.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "story/StoryBindings.h"
#include "story/StoryLineDataHelper.h"

namespace storytest {

// One table written both ways the content ships it: CSV (a type line, a
// name line, the rows) and typed binary.
struct Sheet {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;  // type ("INT" or "STRING"), name
    std::vector<std::vector<std::string>> rows;

    std::string Csv() const {
        std::string out;
        for (size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i].first;
        out += "\n";
        for (size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + columns[i].second;
        out += "\n";
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
            out += "\n";
        }
        return out;
    }
    std::string Binary() const {
        tabletest::TableBytes b;
        b.Int32(static_cast<int32_t>(rows.size() + 2)).Int32(static_cast<int32_t>(columns.size()));
        for (const auto& c : columns)
            b.Byte(
                tabletest::Code(c.first == "INT" ? tabletest::FILETYPE::INT : tabletest::FILETYPE::STRING));
        for (const auto& c : columns) b.String(c.second);
        for (const auto& row : rows)
            for (size_t i = 0; i < row.size(); ++i) {
                if (columns[i].first == "INT")
                    b.Int32(std::stoi(row[i]));
                else
                    b.String(row[i]);
            }
        return b.Data();
    }
};

// A story table with the columns the story reads; each row gives actionId,
// levelId, childs, desc, img, isEndless and the five unlock conditions.
struct StoryRow {
    int actionId;
    int levelId;
    std::string childs, desc;
    int img;
    std::string isEndless;
    std::vector<std::string> unlock = {"", "", "", "", ""};
};

inline Sheet StorySheet(int storyID, const std::vector<StoryRow>& rows) {
    Sheet s{"serverstorylines_" + std::to_string(storyID),
            {{"INT", "actionId"},
             {"INT", "chapterId"},
             {"INT", "levelId"},
             {"STRING", "childs"},
             {"STRING", "desc"},
             {"INT", "img"},
             {"STRING", "otherData1"},
             {"STRING", "otherData2"},
             {"STRING", "otherData3"},
             {"STRING", "otherData4"},
             {"STRING", "otherData5"},
             {"STRING", "isEndless"}},
            {}};
    for (const auto& r : rows) {
        std::vector<std::string> cells = {
            std::to_string(r.actionId), "1", std::to_string(r.levelId), r.childs, r.desc,
            std::to_string(r.img)};
        cells.insert(cells.end(), r.unlock.begin(), r.unlock.end());
        cells.push_back(r.isEndless);
        s.rows.push_back(std::move(cells));
    }
    return s;
}

inline Sheet FirstActionSheet(int storyID, int first) {
    return {"firststorylineids_" + std::to_string(storyID),
            {{"INT", "id"}, {"INT", "firstStoryLineActionId"}},
            {{"1", std::to_string(first)}}};
}

class StoryFixture : public contenttest::ResManagerFixture {
protected:
    void TearDown() override {
        Lumara::StoryLineDataHelper::Instance()->Clear();
        lua.reset();
        FrameWork::LocalDataManager::SetInstance(nullptr);
        data.reset();
        ResManagerFixture::TearDown();
    }

    // Packs the sheets as CSV and binary (and the `extra` files), starts the
    // resource and table managers, and makes the Lua state.
    void StartTables(const std::vector<Sheet>& sheets, bool useBinary, const Files& extra = {}) {
        Files files = extra;
        for (const auto& s : sheets) {
            files.emplace_back("csv/" + s.name + ".csv", s.Csv());
            files.emplace_back("csv/" + s.name + ".bytes", s.Binary());
        }
        Start(StandardPackage(), files);
        config->useBinary = useBinary;
        data = Host().CreateObject("App")->AddComponent<FrameWork::LocalDataManager>();
        FrameWork::LocalDataManager::SetInstance(data.get());
        auto run = Run([this] { return data->Init(); });
        ASSERT_EQ(run.error, "");
        lua = std::make_unique<luab::State>();
        FrameWork::RegisterContentBindings(*lua);
        Lumara::RegisterStoryBindings(*lua);
        lua->DoString("H = StoryLineDataHelper.Instance");
    }

    // The first value of a Lua expression.
    luab::Value Eval(const std::string& expression) { return lua->DoString("return " + expression).at(0); }
    std::string EvalText(const std::string& expression) {
        return Eval("tostring(" + expression + ")").AsString();
    }
    // The error a Lua chunk raises, or "" when it runs.
    std::string ErrorOf(const std::string& code) {
        return Eval("select(2, pcall(function() " + code + " end)) or ''").AsString();
    }
    // Loads of that table file from its bundle.
    size_t Loads(const std::string& file) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("asset.load"))
            n += r.detail.find("/" + file + ":") != std::string::npos;
        return n;
    }

    std::shared_ptr<FrameWork::LocalDataManager> data;
    std::unique_ptr<luab::State> lua;
};

}  // namespace storytest
