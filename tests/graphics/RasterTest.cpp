// The CPU raster: what cameras, blits and read-backs put into their targets,
// checked pixel by pixel on small scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraNotices.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/RasterSource.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Shader.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

using host::Camera;
using host::Graphics;
using host::Raster;
using host::RenderTexture;
using host::Texture;

// One step of an 8-bit channel, with a little slack for float rounding. A stored 0.5 becomes 128 /
// 255, about 0.502, and still passes.
constexpr float kByte = 1.0f / 255.0f + 1e-6f;
const glm::vec4 kBlack(0, 0, 0, 1), kWhite(1, 1, 1, 1), kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1);
// The tests use this name, with queue 3000, where they expect blending; with " 1" or " 2" appended
// it names the clipped variants.
const std::string kUi = host::Shader::FallbackName;

// Only the name and the queue differ between callers. The property list is empty, so what a
// material holds here is what a test sets on it.
std::shared_ptr<host::Shader> ShaderNamed(const std::string& name, int queue) {
    return std::make_shared<host::Shader>(name, "", name, queue, 100, 1, std::vector<host::ShaderProperty>{});
}

// The picture of a target, read back as the scripts read it.
std::shared_ptr<Texture> ReadBack(const std::shared_ptr<RenderTexture>& target) {
    auto picture =
        std::make_shared<Texture>(target->Width(), target->Height(), host::TextureFormat::RGBA32, false);
    // ReadPixels reads from the active target, which is shared state. The one found here is put
    // back afterwards, so calling this helper doesn't redirect a test's later calls.
    auto before = RenderTexture::Active();
    RenderTexture::SetActive(target);
    // The rectangle is exactly the target's size, because a rectangle reaching outside the active
    // target is refused with an exception.
    Graphics::ReadPixels(
        *picture, host::Rect{0, 0, static_cast<float>(target->Width()), static_cast<float>(target->Height())},
        0, 0);
    RenderTexture::SetActive(before);
    return picture;
}

// Compares channel by channel with a tolerance of one 8-bit step; exact comparisons in the tests
// use EXPECT_EQ instead.
void ExpectNear(const glm::vec4& got, const glm::vec4& want, const std::string& where) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], kByte) << where << " channel " << k;
}

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        d.Host().App().screenWidth = 64;
        d.Host().App().screenHeight = 48;
    }

    // A camera whose target shows world x from `left` and y from `bottom`,
    // one unit a pixel, looking along +z.
    std::shared_ptr<Camera> PixelCamera(int width, int height, glm::vec4 clear, float left = 0,
                                        float bottom = 0) {
        auto camera = d.Host().CreateObject("Camera")->AddComponent<Camera>();
        // The camera stands over the middle of the area it shows. With a 400 x 400 target and left
        // and bottom at -100 that is (100, 100), so the picture covers -100 to 300 both ways.
        camera->transform().SetPosition({left + width / 2.0f, bottom + height / 2.0f, -10});
        camera->orthographic = true;
        // The orthographic size is half the visible height, so a height of 16 pixels shows 16
        // units. This is what makes a world coordinate equal a pixel coordinate, up to the offset.
        camera->orthographicSize = height / 2.0f;
        // From z = -10 these planes show z from -9.5 to 90, which takes in all the depths the
        // tests use.
        camera->nearClipPlane = 0.5f;
        camera->farClipPlane = 100;
        camera->clearFlags = host::CameraClearFlags::SolidColor;
        camera->backgroundColor = clear;
        camera->targetTexture = std::make_shared<RenderTexture>(width, height, 24);
        return camera;
    }

    // A rectangle facing the camera (clockwise as it sees it), coloured
    // through its material's "_Color", texture coordinates 0..1.
    std::shared_ptr<host::MeshRenderer> Quad(const std::string& name, glm::vec2 from, glm::vec2 to, float z,
                                             glm::vec4 color, const std::string& shader = "Default",
                                             int queue = 2000) {
        auto object = d.Host().CreateObject(name);
        auto mesh = std::make_shared<host::Mesh>(name);
        // Corners run bottom left, top left, top right, bottom right, and both triangles share the
        // diagonal from the first to the third. The depth z is in the mesh and not in the
        // transform, so moving the object adds to it.
        mesh->SetVertices({{from.x, from.y, z}, {from.x, to.y, z}, {to.x, to.y, z}, {to.x, from.y, z}});
        mesh->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        auto renderer = object->AddComponent<host::MeshRenderer>();
        // The shader's name and queue decide how the quad is drawn: the defaults give an opaque
        // one, kUi with 3000 a blended one.
        auto material = std::make_shared<host::Material>(ShaderNamed(shader, queue), name);
        material->SetColor(color);
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    testsupport::HostDriver d{"raster"};
};

// Each pixel of the halved picture has its centre where four source texels meet: pixel 0 samples
// at 1.0, midway between the centres 0.5 and 1.5. Two of the four are black and two white, so the
// mean is 0.5. Picking the nearest texel would give pure black or white.
TEST_F(RasterTest, BlitScalesBilinearlySoACheckerHalvedIsGrey) {
    auto checker = std::make_shared<Texture>(4, 4, host::TextureFormat::RGBA32, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) checker->SetPixel(x, y, (x + y) % 2 ? kWhite : kBlack);
    auto checkerTarget = std::make_shared<RenderTexture>(4, 4, 0);
    Graphics::Blit(checker, checkerTarget);
    // Runs once from a plain picture and once from a render texture, since Blit accepts both as
    // its source and must filter them alike.
    for (bool fromPicture : {true, false}) {
        auto half = std::make_shared<RenderTexture>(2, 2, 0);
        if (fromPicture)
            Graphics::Blit(checker, half);
        else
            Graphics::Blit(checkerTarget, half);
        auto picture = ReadBack(half);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                ExpectNear(picture->GetPixel(x, y), {0.5f, 0.5f, 0.5f, 1},
                           fromPicture ? "picture" : "texture");
    }
    // Doubling clamps at the edges, and a copy onto itself changes nothing.
    auto twice = std::make_shared<RenderTexture>(8, 8, 0);
    // Pixel 0 samples at 0.25, before the first texel's centre at 0.5, and pixel 7 at 3.75, beyond
    // the last centre at 3.5. Clamping leaves the pure corner texels: (0, 0) is black and (3, 0)
    // is white.
    Graphics::Blit(checkerTarget, twice);
    EXPECT_EQ(twice->GetColor(0, 0), kBlack);
    EXPECT_EQ(twice->GetColor(7, 0), kWhite);
    // A copy of the pixels, not a reference; otherwise the comparison below would test the target
    // against itself.
    const auto before = checkerTarget->Colors();
    Graphics::Blit(checkerTarget, checkerTarget);
    EXPECT_EQ(checkerTarget->Colors(), before);
}

TEST_F(RasterTest, TargetsKeepTheirFormatsPrecision) {
    struct Case {
        host::RenderTextureFormat format;
        glm::vec4 clear;
        glm::vec4 kept;
    };
    for (const auto& c :
         {Case{host::RenderTextureFormat::Default, {0.3f, 2.0f, -1.0f, 1}, {77 / 255.0f, 1, 0, 1}},
          Case{host::RenderTextureFormat::ARGB32, {0.3f, 0.5f, 0, 1}, {77 / 255.0f, 128 / 255.0f, 0, 1}},
          Case{host::RenderTextureFormat::DefaultHDR, {0.3f, 2.0f, 0, 1}, {0.3f, 2.0f, 0, 1}},
          Case{host::RenderTextureFormat::ARGBHalf, {0.3f, 0.5f, 0, 1}, {0.3f, 0.5f, 0, 1}}}) {
        auto camera = PixelCamera(4, 4, c.clear);
        camera->targetTexture = std::make_shared<RenderTexture>(4, 4, 24, c.format);
        camera->Render();
        // Compared exactly: a tolerance of one step would hide the rounding this test is about.
        EXPECT_EQ(camera->targetTexture->GetColor(2, 2), c.kept) << static_cast<int>(c.format);
    }
}

// Half red over black gives 0.5. If the pixels on the shared diagonal belonged to both triangles
// they would be blended twice and come out as 0.75.
TEST_F(RasterTest, HalfTransparentUiQuadBlendsOverTheClearColour) {
    auto camera = PixelCamera(16, 16, kBlack);
    Quad("Sprite", {4, 4}, {12, 12}, 0, {1, 0, 0, 0.5f}, kUi, 3000);
    camera->Render();
    auto picture = ReadBack(camera->targetTexture);
    const glm::vec4 centre = picture->GetPixel(8, 8);
    EXPECT_NEAR(centre.r, 0.5f, kByte);
    EXPECT_NEAR(centre.g, 0.0f, kByte);
    EXPECT_NEAR(centre.b, 0.0f, kByte);
    // Both triangles of the quad own their pixels once: no seam is blended twice.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) ASSERT_EQ(picture->GetPixel(x, y), centre) << x << "," << y;
    // Edges are half open: a quad from 4 to 12 fills pixels 4 to 11, so 3 and 12 keep the clear
    // colour.
    EXPECT_EQ(picture->GetPixel(3, 8), kBlack);
    EXPECT_EQ(picture->GetPixel(12, 8), kBlack);
}

// A clip vector holds an offset in xy and a scale in zw, and a point is kept where position *
// scale + offset lies between -1 and 1. For the first one, 0 * 0.01 - 1 = -1 and 200 * 0.01 - 1 =
// 1. For the second, x gives 100 * 0.01 - 2 = -1 and 300 * 0.01 - 2 = 1. The two-level variant
// keeps the overlap, x 100 to 200 and y 0 to 100.
TEST_F(RasterTest, ClippedDrawCallsChangeNothingOutsideTheirClipRectangles) {
    // The rectangle (0, 0)-(200, 200): centre 100, half size 100.
    const glm::vec4 panel(-1, -1, 0.01f, 0.01f);
    // A second one, (100, 0)-(300, 100), for the two-level variant.
    const glm::vec4 inner(-2, -1, 0.01f, 0.02f);
    struct Case {
        std::string shader;
        glm::vec2 moved;  // the draw call's object; the clip follows its mesh
        glm::ivec4 kept;  // pixels expected drawn, x0, y0, x1, y1 in world units
    };
    for (const auto& c :
         {Case{kUi + " 1", {0, 0}, {0, 0, 200, 200}}, Case{kUi + " 1", {50, 0}, {50, 0, 250, 200}},
          Case{kUi + " 2", {0, 0}, {100, 0, 200, 100}}}) {
        auto camera = PixelCamera(400, 400, kBlack, -100, -100);
        // A sprite twice the clip region's size.
        auto sprite = Quad("Sprite", {-100, -100}, {300, 300}, 0, kGreen, c.shader, 3000);
        // The clip is measured in mesh coordinates, so moving the sprite by 50 moves the kept area
        // from 0..200 to 50..250.
        sprite->transform().SetPosition({c.moved, 0});
        // Both vectors are set in every case. The " 1" variant must ignore the second, or its kept
        // area would shrink to the overlap.
        sprite->SharedMaterial()->SetVector("_ClipRange0", panel);
        sprite->SharedMaterial()->SetVector("_ClipRange1", inner);
        camera->Render();
        const auto& colors = camera->targetTexture->Colors();
        // Counting both kinds catches errors in either direction: "wrong" finds pixels drawn
        // outside the clip, "drawn" finds pixels missing inside it. The full counts are 200 * 200
        // = 40000 and, for two levels, 100 * 100 = 10000.
        int drawn = 0, wrong = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                // The camera's left and bottom are -100, so pixel 0 is world -100.
                const int wx = x - 100, wy = y - 100;
                const bool inside = wx >= c.kept.x && wx < c.kept.z && wy >= c.kept.y && wy < c.kept.w;
                const glm::vec4 got = colors[static_cast<size_t>(y) * 400 + x];
                if (inside)
                    drawn += got == kGreen;
                else
                    wrong += got != kBlack;
            }
        EXPECT_EQ(wrong, 0) << c.shader << " moved " << c.moved.x;
        EXPECT_EQ(drawn, (c.kept.z - c.kept.x) * (c.kept.w - c.kept.y)) << c.shader << " moved " << c.moved.x;
        // Every camera draws whatever is in the scene, so a sprite left over from one case would
        // show up in the next.
        d.Host().DestroyImmediate(sprite->Object());
        d.Host().DestroyImmediate(camera->Object());
        d.PumpFrames(1);
    }
}

// An opaque pixel doesn't depend on what was there before, so rendering over two backgrounds
// reveals coverage: equal columns are covered and differing ones are not. The card spans x 100 to
// 301, which is columns 100 to 300, and reaches past the top and bottom of the 8 rows.
TEST_F(RasterTest, OpaqueQuadOverBlackAndOverWhiteDiffersExactlyOutsideItsColumns) {
    auto camera = PixelCamera(1080, 8, kBlack);
    Quad("Card", {100, -10}, {301, 20}, 0, {0.2f, 0.6f, 0.4f, 1});
    camera->Render();
    auto overBlack = ReadBack(camera->targetTexture);
    camera->backgroundColor = kWhite;
    camera->Render();
    auto overWhite = ReadBack(camera->targetTexture);
    for (int x = 0; x < 1080; ++x) {
        bool same = true;
        // A column counts as covered only if all 8 rows agree, so a single hole in the card makes
        // it fail.
        for (int y = 0; y < 8; ++y) same = same && overBlack->GetPixel(x, y) == overWhite->GetPixel(x, y);
        EXPECT_EQ(same, x >= 100 && x <= 300) << "column " << x;
    }
}

// The camera looks along +z from -10, so z = 1 is nearer than z = 5. The quads overlap from 6 to
// 10 and are created in both orders; without a depth test the later one would win at (8, 8).
TEST_F(RasterTest, NearerOpaqueQuadHidesTheFartherInEitherOrder) {
    for (bool nearFirst : {true, false}) {
        auto camera = PixelCamera(16, 16, kBlack);
        std::vector<std::shared_ptr<host::MeshRenderer>> quads;
        if (nearFirst) quads.push_back(Quad("Near", {2, 2}, {10, 10}, 1, kRed));
        quads.push_back(Quad("Far", {6, 6}, {14, 14}, 5, kGreen));
        if (!nearFirst) quads.push_back(Quad("Near", {2, 2}, {10, 10}, 1, kRed));
        camera->Render();
        const auto& target = camera->targetTexture;
        EXPECT_EQ(target->GetColor(8, 8), kRed) << nearFirst;
        EXPECT_EQ(target->GetColor(12, 12), kGreen) << nearFirst;
        EXPECT_EQ(target->GetColor(4, 4), kRed) << nearFirst;
        // Smaller depth is nearer: the first pixel holds the near quad's depth, the second the far
        // quad's.
        EXPECT_LT(target->GetDepth(8, 8), target->GetDepth(12, 12));
        // A blended quad behind the near one shows only beside it.
        auto glass = Quad("Glass", {0, 0}, {4, 4}, 3, {0, 0, 1, 1}, kUi, 3000);
        // The glass lies at z = 3 over pixels 0 to 3, and the near quad starts at 2. At (3, 3) the
        // near quad's depth rejects it, though its queue draws it later; at (1, 1) nothing is in
        // front. Its alpha is 1, so it shows as pure blue.
        camera->Render();
        EXPECT_EQ(target->GetColor(3, 3), kRed) << nearFirst;
        EXPECT_EQ(target->GetColor(1, 1), glm::vec4(0, 0, 1, 1)) << nearFirst;
        quads.push_back(glass);
        for (auto& q : quads) d.Host().DestroyImmediate(q->Object());
        d.Host().DestroyImmediate(camera->Object());
        d.PumpFrames(1);
    }
}

// In all four cases the result depends on the inverted flag alone. Mirroring reverses the winding
// on the screen, and the raster has to make up for that, or mirrored objects would vanish.
TEST_F(RasterTest, BackFacesAreCulledAndInvertedCullingDrawsThemInstead) {
    struct Case {
        bool mirrored;
        bool invert;
        bool drawn;
    };
    // A mirrored object turns its faces over on the screen and is drawn as
    // its mirror image, faces as they were.
    for (const auto& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, true},
                          Case{true, true, false}}) {
        auto camera = PixelCamera(16, 16, kBlack);
        auto quad = Quad("Quad", {2, 2}, {10, 10}, 0, kRed);
        // Mirrored in x about x = 6, the quad covers the same pixels turned over.
        if (c.mirrored) {
            // The mesh has x from 2 to 10 and the transform maps x to 12 - x, so 2 goes to 10 and
            // 10 to 2.
            quad->transform().SetPosition({12, 0, 0});
            quad->transform().localScale = {-1, 1, 1};
        }
        // The flag is global to Graphics and not tied to a camera. It is reset straight after the
        // render so that the next case and later tests start with normal culling.
        Graphics::SetInvertCulling(c.invert);
        camera->Render();
        Graphics::SetInvertCulling(false);
        EXPECT_EQ(camera->targetTexture->GetColor(6, 6) == kRed, c.drawn)
            << "mirrored " << c.mirrored << " inverted " << c.invert;
        d.Host().DestroyImmediate(quad->Object());
        d.Host().DestroyImmediate(camera->Object());
        d.PumpFrames(1);
    }
}

TEST_F(RasterTest, SkinnedStripDrawsWhereItsBonesAreNowAndItsShapesMoveIt) {
    auto camera = PixelCamera(240, 240, kBlack, -20, -120);
    auto root = d.Host().CreateObject("Root");
    auto elbow = d.Host().CreateObject("Elbow");
    elbow->transform().SetPosition({100, 0, 0});
    // A strip from x 0 to 200, 20 high, in two halves of one bone each.
    auto mesh = std::make_shared<host::Mesh>("Strip");
    std::vector<glm::vec3> vertices;
    std::vector<host::BoneWeight> weights;
    std::vector<int> triangles;
    // Five columns of two vertices, at x 0, 50, 100, 150 and 200. The column at 100 still belongs
    // to bone 0, so once the elbow turns, the piece from 100 to 150 is stretched between the two
    // bones.
    for (int i = 0; i <= 4; ++i) {
        const float x = i * 50.0f;
        vertices.push_back({x, -10, 0});
        vertices.push_back({x, 10, 0});
        host::BoneWeight w;
        w.boneIndex = {x <= 100 ? 0 : 1, 0, 0, 0};
        w.weight = {1, 0, 0, 0};
        weights.push_back(w);
        weights.push_back(w);
        if (i > 0) {
            // Index of the previous column's lower vertex. The two triangles then run lower left,
            // upper left, upper right and lower left, upper right, lower right: clockwise, as in
            // Quad.
            const int a = 2 * (i - 1);
            triangles.insert(triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetBoneWeights(weights);
    // A bind pose undoes its bone's original place. The elbow stands at x = 100, so its pose moves
    // by -100, and pose and bone cancel out until the bone turns.
    mesh->SetBindPoses({glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(-100, 0, 0))});
    mesh->SetTriangles(triangles);
    // One offset per vertex, 40 units up, reached in full at weight 100.
    std::vector<glm::vec3> up(vertices.size(), glm::vec3(0, 40, 0));
    mesh->AddBlendShapeFrame("Raise", 100, up);
    auto object = d.Host().CreateObject("Arm");
    auto skin = object->AddComponent<host::SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetBones({root, elbow});
    skin->SetSharedMaterial(std::make_shared<host::Material>(ShaderNamed("Game/Skin", 2000)));
    skin->SharedMaterial()->SetColor(kRed);

    // Turns world coordinates into pixels: the camera's left is -20 and its bottom -120, so world
    // (0, 0) is pixel (20, 120).
    const auto at = [&](int wx, int wy) { return camera->targetTexture->GetColor(wx + 20, wy + 120); };
    camera->Render();
    EXPECT_EQ(at(150, 0), kRed);  // the bind pose, before turning
    // A quarter turn about z takes an offset (x, y) from the elbow to (-y, x). The columns at 150
    // and 200 thus move to heights 50 and 100 around x = 100, and the point (100, 60) lies between
    // them.
    elbow->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    camera->Render();
    EXPECT_EQ(at(50, 0), kRed);     // the first half stays
    EXPECT_EQ(at(100, 60), kRed);   // the turned half points up from the elbow
    EXPECT_EQ(at(150, 0), kBlack);  // nothing where the bind pose lay
    // Half the shape's weight moves everything up by half its 40.
    skin->SetBlendShapeWeight(0, 50);
    // At weight 50 the offset is 20, so the unturned half covers y 10 to 30 instead of -10 to 10.
    // The probe at 25 is newly covered and the one at -5 newly bare.
    camera->Render();
    EXPECT_EQ(at(50, 25), kRed);
    EXPECT_EQ(at(50, -5), kBlack);
}

// Guards perspective-correct texture coordinates. The quad's side edges land near pixels 93 and
// 197, whose middle is about 145, while its true centre lands near 124. Interpolating linearly on
// the screen would put the red texel around 145 and leave green at the probed point.
TEST_F(RasterTest, PerspectiveQuadSamplesItsCentreTexelAtItsCentresScreenPoint) {
    // A 5 x 5 picture, point filtered, its centre texel alone red.
    auto picture = std::make_shared<Texture>(5, 5, host::TextureFormat::RGBA32, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) picture->SetPixel(x, y, x == 2 && y == 2 ? kRed : kGreen);
    // Point filtering keeps the red texel pure; bilinear filtering could mix green into it.
    picture->filterMode = host::FilterMode::Point;
    auto camera = d.Host().CreateObject("Eye")->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->aspect = 1;
    camera->clearFlags = host::CameraClearFlags::SolidColor;
    camera->backgroundColor = kBlack;
    camera->targetTexture = std::make_shared<RenderTexture>(200, 200, 24);
    // Steeply turned away, so its far half shrinks on the screen.
    auto quad = Quad("Floor", {-1, -1}, {1, 1}, 0, kWhite);
    quad->transform().SetPosition({0.3f, 0, 2.2f});
    quad->transform().SetRotation(glm::angleAxis(glm::radians(65.0f), glm::vec3(0, 1, 0)));
    quad->SharedMaterial()->SetTexture("_MainTex", picture);
    camera->Render();
    // The mesh is centred on its own origin, so the object's position is also the middle of the
    // texture, at (0.5, 0.5).
    const glm::vec3 centre = camera->WorldToScreenPoint(quad->transform().Position());
    const auto& target = camera->targetTexture;
    EXPECT_EQ(target->GetColor(static_cast<int>(centre.x), static_cast<int>(centre.y)), kRed)
        << centre.x << "," << centre.y;
}

// A hook that copies the camera's image on, as image effects do.
class CopyHook : public host::Component, public host::CameraNotices {
public:
    // Starts at a value that an 8-bit target can't hold, so a hook that never ran can't pass for
    // one that saw a colour.
    glm::vec4 seen{-1.0f};
    bool HasImageHook() const override { return true; }
    void OnRenderImage(Camera&, const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>& destination) override {
        // The middle pixel, (8, 8) for the 16 x 16 targets used here, which lies inside the card.
        seen = source->GetColor(source->Width() / 2, source->Height() / 2);
        // The picture goes on only because the hook copies it; without this line neither the next
        // hook nor the final target would receive it.
        Graphics::Blit(source, destination);
    }
};

TEST_F(RasterTest, ImageChainSeesTheDrawnPictureAndGivesItsTemporariesBack) {
    auto camera = PixelCamera(16, 16, kBlack);
    auto first = camera->Object()->AddComponent<CopyHook>();
    auto second = camera->Object()->AddComponent<CopyHook>();
    Quad("Card", {4, 4}, {12, 12}, 0, kRed);
    auto& pool = host::RenderTexturePool::Instance();
    // The pool is shared and its counters only add up, so the test compares differences from here.
    const int taken = pool.TakenCount(), given = pool.GivenBackCount();
    camera->Render();
    EXPECT_EQ(first->seen, kRed);
    EXPECT_EQ(second->seen, kRed);
    EXPECT_EQ(camera->targetTexture->GetColor(8, 8), kRed);
    EXPECT_EQ(camera->targetTexture->GetColor(1, 1), kBlack);
    // Two hooks account for two temporaries: one for the drawn picture and one between the first
    // hook and the second, whose result goes to the camera's own target. Equal differences mean
    // that none stays taken.
    EXPECT_EQ(pool.TakenCount() - taken, 2);
    EXPECT_EQ(pool.GivenBackCount() - given, 2);
}

TEST_F(RasterTest, ScreenRendersRasteriseOnlyWhenTheScreenIsRead) {
    auto camera = PixelCamera(16, 16, kBlack);
    // Without a target texture the camera renders to the screen.
    camera->targetTexture = nullptr;
    Quad("Card", {4, 4}, {12, 12}, 0, kRed);
    // The counters are cumulative, so later checks are made against this copy.
    const auto before = Raster::Counts();
    camera->Render();
    EXPECT_EQ(Raster::Counts().pixelsWritten, before.pixelsWritten);
    EXPECT_EQ(Raster::Counts().rendersRasterised, before.rendersRasterised);
    EXPECT_EQ(Raster::Counts().trianglesDrawn, before.trianglesDrawn);
    // An image hook reads the picture: it is drawn, and copied to the screen.
    auto hook = camera->Object()->AddComponent<CopyHook>();
    // One more render is rasterised, with two more triangles, which are the two halves of the
    // card.
    camera->Render();
    EXPECT_EQ(Raster::Counts().rendersRasterised, before.rendersRasterised + 1);
    EXPECT_EQ(Raster::Counts().trianglesDrawn, before.trianglesDrawn + 2);
    EXPECT_EQ(hook->seen, kRed);
}

// Uses its own driver instead of the fixture, because screenPixels has to be in the settings
// before the host is built.
TEST(RasterScreenTest, ScreenPixelsSettingDrawsTheScreenTheSameEachTime) {
    auto settings = testsupport::HostDriver::DefaultSettings(testsupport::MakeTempDir("raster-screen"));
    settings.screenPixels = true;
    testsupport::HostDriver d(settings);
    d.Host().App().screenWidth = 32;
    d.Host().App().screenHeight = 24;
    auto camera = d.Host().CreateObject("Camera")->AddComponent<Camera>();
    camera->transform().SetPosition({0, 0, -10});
    camera->fieldOfView = 50;
    camera->clearFlags = host::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    auto object = d.Host().CreateObject("Blob");
    auto mesh = std::make_shared<host::Mesh>("Blob");
    // The corners differ in depth and colour and the object is also turned, so depth,
    // interpolation and perspective all take part in the picture that must repeat exactly.
    mesh->SetVertices({{-3, -2, 0}, {0, 3, 1}, {3, -1, -1}, {1, -3, 2}});
    mesh->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
    object->AddComponent<host::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<host::Material>(ShaderNamed("Game/Blob", 2000)));
    object->transform().SetRotation(glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 2, 0))));

    const auto before = Raster::Counts().rendersRasterised;
    // A pumped frame renders the camera by itself, so the count rises by one without an explicit
    // Render().
    d.PumpFrames(1);
    EXPECT_EQ(Raster::Counts().rendersRasterised, before + 1);
    auto screen = Raster::Screen();
    EXPECT_EQ(screen->Width(), 32);
    EXPECT_EQ(screen->Height(), 24);
    // A copy of the first picture, which the second render must match bit for bit. The screen
    // pointer is kept, so the same texture is read both times.
    const auto first = screen->Colors();
    int shaded = 0;
    for (const auto& c : first) shaded += c != glm::vec4(0.1f, 0.2f, 0.3f, 1) ? 1 : 0;
    EXPECT_GT(shaded, 50);
    camera->Render();
    EXPECT_EQ(screen->Colors(), first);
}

// A material without a registered pass leaves the destination as it was, here green, instead of
// falling back to a plain copy, which would have turned it red. Two blits with different pass
// numbers still give a single warning, since it is counted per shader and not per pass.
TEST_F(RasterTest, BlitThroughAMaterialRunsItsRegisteredPassOrWarnsOnceAndLeavesTheDestination) {
    auto source = std::make_shared<RenderTexture>(4, 2, 0);
    source->Clear(false, true, kRed);
    auto destination = std::make_shared<RenderTexture>(2, 2, 0);
    destination->Clear(false, true, kGreen);
    host::Material unknown(ShaderNamed("Hidden/NotOnTheCpu", 3000));
    Graphics::Blit(source, destination, &unknown, 0);
    Graphics::Blit(source, destination, &unknown, 1);
    EXPECT_EQ(destination->GetColor(1, 1), kGreen);
    size_t warnings = 0;
    for (const auto& log : d.Logs())
        warnings += log.text.find("Hidden/NotOnTheCpu") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(host::RenderLog::Current().Entries().size(), 2u);  // still recorded

    struct Seen {
        int width = 0;
        glm::vec4 texel{0.0f};
        RenderTexture* destination = nullptr;
        const host::Material* material = nullptr;
        // Starts at -2, which differs both from the 2 passed below and from the -1 that the render
        // log uses for blits without a material.
        int pass = -2;
    } seen;
    Graphics::RegisterPass("Test/HalfOfSource", [&](const host::RasterSource& s, RenderTexture& to,
                                                    const host::Material& m, int pass) {
        // Fetch takes texel coordinates: (3, 1) is the last texel of the 4 x 2 source.
        seen = {s.Width(), s.Fetch(3, 1), &to, &m, pass};
        for (auto& c : to.Colors()) c = s.Fetch(0, 0) * m.GetFloat("_Amount");
    });
    host::Material mine(ShaderNamed("Test/HalfOfSource", 3000));
    // The pass multiplies all four channels, so red and alpha both become 0.3. The 8-bit target
    // rounds 0.3 * 255 = 76.5 to 77, hence 77 / 255 in both places below.
    mine.SetFloat("_Amount", 0.3f);
    Graphics::Blit(source, destination, &mine, 2);
    EXPECT_EQ(seen.width, 4);
    EXPECT_EQ(seen.texel, kRed);
    EXPECT_EQ(seen.destination, destination.get());
    EXPECT_EQ(seen.material, &mine);
    EXPECT_EQ(seen.pass, 2);
    // What the pass wrote is kept as the 8-bit target keeps it.
    EXPECT_EQ(destination->GetColor(0, 0), glm::vec4(77 / 255.0f, 0, 0, 77 / 255.0f));
}

// The quad is white, so its own colour leaves the marker colour unchanged. The picture is drawn
// twice, yet the warning that names it may appear only once.
TEST_F(RasterTest, UnreadablePictureDrawsMagentaAndWarnsOnce) {
    auto camera = PixelCamera(8, 8, kBlack);
    auto quad = Quad("Card", {0, 0}, {8, 8}, 0, kWhite);
    auto picture = std::make_shared<Texture>(2, 2, host::TextureFormat::RGBA32, false);
    picture->SetName("Gone");
    // Destroying drops the picture's content while the shared pointer keeps the object alive, so
    // the material can still hold it and the log can still name it.
    picture->Destroy();
    quad->SharedMaterial()->SetTexture("_MainTex", picture);
    camera->Render();
    camera->Render();
    EXPECT_EQ(camera->targetTexture->GetColor(4, 4), host::RasterSource::kUnreadable);
    size_t warnings = 0;
    for (const auto& log : d.Logs()) warnings += log.text.find("'Gone'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(RasterTest, RenderIntoAReleasedTargetMakesItsStorageAgainAndADestroyedOneIsRefused) {
    auto camera = PixelCamera(8, 8, kBlack);
    Quad("Card", {0, 0}, {8, 8}, 0, kRed);
    camera->targetTexture->Release();
    // Read after Release(), so the one extra creation counted below belongs to the render.
    const int made = camera->targetTexture->CreateCount();
    camera->Render();
    EXPECT_EQ(camera->targetTexture->CreateCount(), made + 1);
    EXPECT_EQ(camera->targetTexture->GetColor(3, 3), kRed);
    // A destroyed one has nothing to draw into: an error, and the frame goes on.
    camera->targetTexture->Destroy();
    EXPECT_NO_THROW(camera->Render());
    EXPECT_TRUE(d.LogContains("its target texture is destroyed"));
}

}  // namespace
