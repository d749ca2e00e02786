// Building a 2,000-row story with 500 picture actions over a 500-row picture
// table: the two tables' CSV parse plus the graph build, against the two
// parses alone. The tables are parsed from memory here (the bundle read is
// the table service's and is the same on both sides).
#include <cstdio>
#include <memory>
#include <string>

#include "content/Table.h"
#include "framework/BenchRatio.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "story/StorylineData.h"

namespace {

// The two sizes are tied: every fourth row names a picture, so 2000 / 4 = 500 rows do, and
// BM_BuildStory fails its run if the build asks for any other number. Change both together.
constexpr int kRows = 2000;
constexpr int kPictures = 500;

// Built on the first call and kept in a static, so later iterations parse the same text without
// paying for its assembly.
const std::string& StoryCsv() {
    static const std::string text = [] {
        std::string s =
            "INT,INT,INT,STRING,STRING,INT,STRING,STRING,STRING,STRING,STRING,STRING\n"
            "actionId,chapterId,levelId,childs,desc,img,otherData1,otherData2,otherData3,otherData4,"
            "otherData5,"
            "isEndless\n";
        for (int id = 1; id <= kRows; ++id) {
            // Links past the end become 0, which no row uses as its id: row 1999 gets next 2000
            // and skip 0, and row 2000 gets 0 for both.
            const int next = id + 1 <= kRows ? id + 1 : 0;
            const int skip = id + 2 <= kRows ? id + 2 : 0;
            const int img = id % 4 == 0 ? id / 4 : 0;  // 500 picture actions
            // Row 4 comes out as "4,1,0,5|6|0,go on|skip ahead|stop
            // here,1,,level>3,,,,false|false|true". The childs, desc and isEndless cells hold
            // three parts each, and the empty cells keep the twelve columns aligned.
            s += std::to_string(id) + ",1," + std::to_string(id / 100) + "," + std::to_string(next) + "|" +
                 std::to_string(skip) + "|0,go on|skip ahead|stop here," + std::to_string(img) +
                 ",,level>3,,,,false|false|true\n";
        }
        return s;
    }();
    return text;
}

const std::string& PictureCsv() {
    static const std::string text = [] {
        std::string s = "INT,STRING\nid,Path\n";
        for (int id = 1; id <= kPictures; ++id)
            s += std::to_string(id) + ",CG/picture_" + std::to_string(id) + "\n";
        return s;
    }();
    return text;
}

std::shared_ptr<FrameWork::Table> Parse(const std::string& text, const char* name) {
    auto table = std::make_shared<FrameWork::Table>();
    table->Name = name;
    table->LoadTable(text, std::string(name) + ".csv");
    return table;
}

// Both parses stay inside the timed loop because the baseline times the same two, so the ratio
// shows what the graph build adds.
void BM_BuildStory(benchmark::State& state) {
    for (auto _ : state) {
        auto story = Parse(StoryCsv(), "serverstorylines_1");
        auto pictures = Parse(PictureCsv(), "res_img");
        int pictureLoads = 0;
        Lumara::StorylineData data(1);
        data.Build(
            *story,
            [&](int32_t id) {
                // Runs once for each picture the build requests; the count is checked after the
                // build.
                ++pictureLoads;
                return *pictures->query(id)->Get("Path")->String();
            },
            1);
        benchmark::DoNotOptimize(data.Root());
        if (pictureLoads != kPictures) state.SkipWithError("wrong picture count");
    }
}
BENCHMARK(BM_BuildStory)->Unit(benchmark::kMillisecond);

void BM_ParseBothTables(benchmark::State& state) {
    for (auto _ : state) {
        auto story = Parse(StoryCsv(), "serverstorylines_1");
        auto pictures = Parse(PictureCsv(), "res_img");
        benchmark::DoNotOptimize(story.get());
        benchmark::DoNotOptimize(pictures.get());
    }
}
BENCHMARK(BM_ParseBothTables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto config = std::make_shared<FrameWork::FrameWorkConfig>();
    // The tables here are CSV text, so binary reading is switched off before anything is parsed.
    config->useBinary = false;
    FrameWork::GameConfig::InitGameConfig(config);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.Time("BM_BuildStory"), parse = reporter.Time("BM_ParseBothTables");
    // A parse time of zero gives a ratio of 0 instead of a division by zero.
    benchsupport::ReportRatio("story build / two table parses", parse > 0 ? build / parse : 0, 3);
    benchsupport::ReportBudget("story build", build, 100, " ms");
    benchmark::Shutdown();
    return 0;
}
