// Two hot paths of the text engine:
// - WrapText of 10,000 mixed characters (Latin words, CJK runs, colour and
//   link tags) at width 600 against a plain loop summing the same
//   characters' advances from the same glyph cache; aim: within 3x;
// - ProcessText and the fill of 100 labels of 200 characters in a 28 px
//   TrueType font against the same glyph lookups in a plain loop; aim:
//   within 4x and under 3 ms a frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/BenchRatio.h"
#include "uikit/BenchFont.h"
#include "platform/host/Host.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

namespace {

using uikit::TextLayout;

using benchsupport::TestFont;

// Words, CJK runs and tags in turn until 10,000 characters.
std::u16string MixedText() {
    const char16_t* pieces[] = {u"hello ",           u"[ff0000]world[-] ",
                                u"你好世界你好",     u"[url=http://a]link[/url] ",
                                u"some words here ", u"世界"};
    std::u16string text;
    for (size_t i = 0; text.size() < 10000; ++i) text += pieces[i % 6];
    text.resize(10000);
    return text;
}

void UseTestFont() {
    TextLayout::Reset();
    TextLayout::settings.bitmapFont = TestFont();
    TextLayout::settings.fontSize = 20;
    TextLayout::settings.regionWidth = 600;
}

void BM_WrapText10k(benchmark::State& state) {
    UseTestFont();
    const auto text = MixedText();
    std::u16string out;
    for (auto _ : state) {
        TextLayout::WrapText(text, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WrapText10k)->Unit(benchmark::kMicrosecond);

// Sums the advances of the characters WrapText measures, tags skipped the
// same way.
float SumAdvances(const std::u16string& plain) {
    float width = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < plain.size();) {
        size_t units = 1;
        char32_t cp = uikit::CodePointAt(plain, i, units);
        width += TextLayout::GetGlyph(cp, prev, 20).advance;
        prev = cp;
        i += units;
    }
    return width;
}

void BM_AdvanceLoop10k(benchmark::State& state) {
    UseTestFont();
    const auto plain = uikit::StripMarkup(MixedText());
    for (auto _ : state) benchmark::DoNotOptimize(SumAdvances(plain));
}
BENCHMARK(BM_AdvanceLoop10k)->Unit(benchmark::kMicrosecond);

constexpr int kLabels = 100;

std::u16string LabelText(int n) {
    std::u16string text;
    const char16_t* words[] = {u"quick ", u"brown ", u"fox ", u"jumps ", u"over ", u"lazy ", u"dogs "};
    for (int i = n; text.size() < 200; ++i) text += words[i % 7];
    text.resize(200);
    return text;
}

void BM_ProcessAndFill100Labels(benchmark::State& state) {
    host::Host h;
    TextLayout::Reset();
    auto font = h.GetBuiltinFont("Arial.ttf");
    std::vector<std::shared_ptr<uikit::UILabel>> labels;
    for (int i = 0; i < kLabels; ++i) {
        auto label = h.CreateObject("Label" + std::to_string(i))->AddComponent<uikit::UILabel>();
        label->SetTrueTypeFont(font);
        label->SetFontSize(28);
        label->SetOverflowMethod(static_cast<int>(uikit::Overflow::ResizeHeight));
        label->SetWidth(400);
        label->SetText16(LabelText(i));
        labels.push_back(label);
    }
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
    for (auto& label : labels)
        label->OnFill(verts, uvs, cols);  // glyphs rasterised once, as in a running game
    for (auto _ : state) {
        for (auto& label : labels) {
            verts.clear();
            uvs.clear();
            cols.clear();
            label->ProcessText();
            label->OnFill(verts, uvs, cols);
        }
        benchmark::DoNotOptimize(verts.data());
    }
}
BENCHMARK(BM_ProcessAndFill100Labels)->Unit(benchmark::kMicrosecond);

// Processing measures every character twice (wrap, printed size) and the
// fill prints it once: three lookups a character.
void BM_GlyphLookups100Labels(benchmark::State& state) {
    host::Host h;
    TextLayout::Reset();
    TextLayout::settings.trueTypeFont = h.GetBuiltinFont("Arial.ttf");
    TextLayout::settings.fontSize = 28;
    std::vector<std::u16string> texts;
    for (int i = 0; i < kLabels; ++i) texts.push_back(LabelText(i));
    for (auto _ : state) {
        float sum = 0;
        for (const auto& text : texts)
            for (int pass = 0; pass < 3; ++pass) {
                char32_t prev = 0;
                for (char16_t c : text) {
                    auto g = TextLayout::GetGlyph(c, prev, 28);
                    sum += g.advance + g.v1.y;
                    prev = c;
                }
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlyphLookups100Labels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double wrap = reporter.Time("BM_WrapText10k"), sum = reporter.Time("BM_AdvanceLoop10k");
    const double labels = reporter.Time("BM_ProcessAndFill100Labels"),
                 lookups = reporter.Time("BM_GlyphLookups100Labels");
    benchsupport::ReportRatio("WrapText 10,000 characters / advance loop", sum > 0 ? wrap / sum : 0, 3);
    benchsupport::ReportRatio("ProcessText and fill of 100 labels / glyph lookups",
                              lookups > 0 ? labels / lookups : 0, 4);
    benchsupport::ReportBudget("ProcessText and fill of 100 labels a frame", labels / 1000.0, 3, " ms");
    benchmark::Shutdown();
    return 0;
}
