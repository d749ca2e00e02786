// The text engine's additions against the toolkit's own walks of the same
// text:
// - FitPunctuationWrapText of 10,000 mixed CJK, Latin and punctuation
//   characters at width 600 against WrapText; aim: at most 1.5x;
// - CalculateEllipsText of 2,000 characters in a region that holds them
//   (the longest walk: nothing is cut) against CalculatePrintedSize of the
//   same text; aim: at most 1.3x.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/BenchRatio.h"
#include "uikit/BenchFont.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/UIFont.h"

namespace {

using uikit::TextLayout;

using benchsupport::TestFont;

std::u16string MixedText(size_t length) {
    const char16_t* pieces[] = {u"hello, ", u"你好世界。", u"some words here! ", u"“世界”你好，",
                                u"[ff0000]red[-] "};
    std::u16string text;
    for (size_t i = 0; text.size() < length; ++i) text += pieces[i % 5];
    text.resize(length);
    return text;
}

void UseTestFont(float width, float height) {
    TextLayout::Reset();
    TextLayout::settings.bitmapFont = TestFont();
    TextLayout::settings.fontSize = 20;
    TextLayout::settings.regionWidth = width;
    TextLayout::settings.regionHeight = height;
}

void BM_FitPunctuationWrap10k(benchmark::State& state) {
    UseTestFont(600, 1000000);
    const auto text = MixedText(10000);
    std::u16string out;
    for (auto _ : state) {
        TextLayout::FitPunctuationWrapText(text, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FitPunctuationWrap10k)->Unit(benchmark::kMicrosecond);

void BM_ToolkitWrap10k(benchmark::State& state) {
    UseTestFont(600, 1000000);
    const auto text = MixedText(10000);
    std::u16string out;
    for (auto _ : state) {
        TextLayout::WrapText(text, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ToolkitWrap10k)->Unit(benchmark::kMicrosecond);

// 2,000 characters of about 13 px on 600 px lines make some 45 lines; the
// region holds 60.
void BM_EllipsText2k(benchmark::State& state) {
    UseTestFont(600, 20 * 60);
    const auto text = MixedText(2000);
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::CalculateEllipsText(text, u'.'));
}
BENCHMARK(BM_EllipsText2k)->Unit(benchmark::kMicrosecond);

void BM_PrintedSize2k(benchmark::State& state) {
    UseTestFont(600, 20 * 60);
    const auto text = MixedText(2000);
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::CalculatePrintedSize(text));
}
BENCHMARK(BM_PrintedSize2k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fit = reporter.Time("BM_FitPunctuationWrap10k"), wrap = reporter.Time("BM_ToolkitWrap10k");
    const double ellips = reporter.Time("BM_EllipsText2k"), printed = reporter.Time("BM_PrintedSize2k");
    benchsupport::ReportRatio("FitPunctuationWrapText 10,000 characters / WrapText",
                              wrap > 0 ? fit / wrap : 0, 1.5);
    benchsupport::ReportRatio("CalculateEllipsText 2,000 characters / printed size",
                              printed > 0 ? ellips / printed : 0, 1.3);
    benchmark::Shutdown();
    return 0;
}
