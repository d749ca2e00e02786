// The CPU raster on a portrait frame.
// Render: a 1,080 x 1,920 camera render (clear, 500 textured alpha-blended
// 64 x 64 UI quads) and its read-back into a picture, against a plain loop
// alpha-blending the same pixel count with one colour into a frame of the
// same storage plus a memcpy of that frame. Aim: within 3x, and a frame
// under 33 ms (one frame at 30 fps).
// Blit: 1,080 x 1,920 to 540 x 960 against stbir_resize_uint8 on the same
// picture. Aim: within 2x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "PortraitPicture.h"
#include "framework/BenchRatio.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"

namespace {

// Holds two independent comparisons: drawing and reading back a frame of quads against a bare
// blending loop, and halving a picture against a library resizer. Scenes, textures and output
// buffers are made before the timed loops. The benchmarks that go through the host clear the
// render log on every pass, since it would otherwise gather entries for the whole run. main picks
// the four times out by benchmark name, so renaming a function means changing its string there
// too.
constexpr int kWidth = benchsupport::kPortraitWidth, kHeight = benchsupport::kPortraitHeight, kQuads = 500,
              kSide = 64;

// Red follows x, green follows y, and alpha runs along the diagonal from 0 at (0, 0) to 126 / 126
// = 1 at (63, 63), so the blending meets clear, partly clear and solid pixels.
std::shared_ptr<host::Texture> QuadPicture() {
    auto picture = std::make_shared<host::Texture>(kSide, kSide, host::TextureFormat::RGBA32, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture->SetPixel(x, y, {x / 63.0f, y / 63.0f, 0.5f, (x + y) / 126.0f});
    return picture;
}

void BM_RenderUiFrameAndReadBack(benchmark::State& state) {
    host::Host h;
    host::GraphicsModule::Install(h);
    auto camera = h.CreateObject("Camera")->AddComponent<host::Camera>();
    // The camera looks at the middle of the frame, (540, 960), and its orthographic size is half
    // the frame's height. One world unit then matches one pixel, and the quads below can be placed
    // in pixel coordinates.
    camera->transform().SetPosition({kWidth / 2.0f, kHeight / 2.0f, -10});
    camera->orthographic = true;
    camera->orthographicSize = kHeight / 2.0f;
    camera->clearFlags = host::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
    camera->targetTexture = std::make_shared<host::RenderTexture>(kWidth, kHeight, 24);
    auto material = std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "ui");
    material->SetTexture("_MainTex", QuadPicture());
    std::mt19937 random(11);
    // The ranges include both ends. The largest corner is (1016, 1856), and adding 64 gives
    // exactly 1080 and 1920, so no quad leaves the frame. The plain loop uses the same limits,
    // where they also keep its writes inside the buffer.
    std::uniform_int_distribution<int> x(0, kWidth - kSide), y(0, kHeight - kSide);
    for (int i = 0; i < kQuads; ++i) {
        auto object = h.CreateObject("quad");
        const glm::vec2 at(x(random), y(random));
        auto mesh = std::make_shared<host::Mesh>("quad");
        // The corners go bottom left, top left, top right, bottom right. The UVs follow the same
        // order, and the two triangles share the diagonal from corner 0 to corner 2.
        mesh->SetVertices({{at.x, at.y, 0},
                           {at.x, at.y + kSide, 0},
                           {at.x + kSide, at.y + kSide, 0},
                           {at.x + kSide, at.y, 0}});
        mesh->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->SetColors(std::vector<glm::vec4>(4, glm::vec4(1, 1, 1, 0.8f)));
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        object->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
    }
    host::Texture picture(kWidth, kHeight, host::TextureFormat::RGBA32, false);
    for (auto _ : state) {
        camera->Render();
        // ReadPixels is given no source; it reads from the active render texture, so the camera's
        // target has to be made active after rendering and before the read. It is released again
        // so that the next pass starts with none active.
        host::RenderTexture::SetActive(camera->targetTexture);
        host::Graphics::ReadPixels(picture, host::Rect{0, 0, kWidth, kHeight}, 0, 0);
        host::RenderTexture::SetActive(nullptr);
        host::RenderLog::Current().Clear();
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    // The counts are running totals, so dividing by the number of renders gives averages that do
    // not depend on how many iterations ran. 500 quads of two triangles submit 1,000 triangles a
    // render, the figure to hold the second counter against.
    const auto& counts = host::Raster::Counts();
    state.counters["pixels/frame"] =
        static_cast<double>(counts.pixelsWritten) / static_cast<double>(counts.rendersRasterised);
    state.counters["triangles/frame"] =
        static_cast<double>(counts.trianglesDrawn) / static_cast<double>(counts.rendersRasterised);
}
BENCHMARK(BM_RenderUiFrameAndReadBack)->Unit(benchmark::kMillisecond);

void BM_PlainBlendLoopAndMemcpy(benchmark::State& state) {
    // 1,080 x 1,920 pixels of four floats make about 33 MB, all of which the memcpy moves on each
    // pass.
    std::vector<glm::vec4> frame(static_cast<size_t>(kWidth) * kHeight, glm::vec4(0, 0, 0, 1));
    std::vector<glm::vec4> copy(frame.size());
    const glm::vec4 color(0.5f, 0.25f, 1.0f, 0.8f);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(0, kWidth - kSide), y(0, kHeight - kSide);
    std::vector<glm::ivec2> places;
    for (int i = 0; i < kQuads; ++i) places.push_back({x(random), y(random)});
    for (auto _ : state) {
        for (const auto& at : places)
            for (int row = 0; row < kSide; ++row) {
                // Finds the first pixel of a row in the flat frame: for a quad at (10, 2), row 1
                // starts at 3 * 1080 + 10 = 3250.
                glm::vec4* p = frame.data() + static_cast<size_t>(at.y + row) * kWidth + at.x;
                // Mixes the colour in by its alpha of 0.8: over black, red becomes 0.5 * 0.8 + 0 *
                // 0.2 = 0.4. The frame is not reset between passes, which leaves the amount of
                // work the same.
                for (int col = 0; col < kSide; ++col) p[col] = color * color.a + p[col] * (1.0f - color.a);
            }
        std::memcpy(copy.data(), frame.data(), frame.size() * sizeof(glm::vec4));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PlainBlendLoopAndMemcpy)->Unit(benchmark::kMillisecond);

void BM_BlitHalfSize(benchmark::State& state) {
    host::Host h;
    host::GraphicsModule::Install(h);
    auto destination = std::make_shared<host::RenderTexture>(kWidth / 2, kHeight / 2, 0);
    // The picture is built on the first call, so fetching it here keeps that work out of the timed
    // loop.
    const auto& picture = benchsupport::PortraitPicture();
    for (auto _ : state) {
        host::Graphics::Blit(picture, destination);
        host::RenderLog::Current().Clear();
        benchmark::DoNotOptimize(destination->Colors().data());
    }
}
BENCHMARK(BM_BlitHalfSize)->Unit(benchmark::kMillisecond);

void BM_StbResizeHalfSize(benchmark::State& state) {
    std::vector<uint8_t> out(static_cast<size_t>(kWidth / 2) * (kHeight / 2) * 4);
    for (auto _ : state) {
        // The two zero strides tell the resizer that the rows are packed without gaps, and 4 is
        // the number of channels. The output is 540 x 960 x 4 = 2,073,600 bytes, the size out was
        // given.
        stbir_resize_uint8(benchsupport::PortraitPicture()->Pixels().data(), kWidth, kHeight, 0, out.data(),
                           kWidth / 2, kHeight / 2, 0, 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StbResizeHalfSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.Time("BM_RenderUiFrameAndReadBack");
    const double blend = reporter.Time("BM_PlainBlendLoopAndMemcpy");
    const double blit = reporter.Time("BM_BlitHalfSize"), stb = reporter.Time("BM_StbResizeHalfSize");
    // As with the Blit ratio below, a baseline with no measured time yields 0 instead of a
    // division by zero.
    benchsupport::ReportRatio("UI frame render and read-back / plain blend loop and memcpy",
                              blend > 0 ? frame / blend : 0, 3);
    benchsupport::ReportBudget("UI frame render and read-back", frame, 33, " ms");
    benchsupport::ReportRatio("half-size Blit / stbir_resize_uint8", stb > 0 ? blit / stb : 0, 2);
    benchmark::Shutdown();
    return 0;
}
