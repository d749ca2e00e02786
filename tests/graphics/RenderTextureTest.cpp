/*
 * Checks render textures, the pool that lends them out and the log that records blits. A texture's
 * storage is separate from the object: it is made on first use, dropped by Release() or SetSize()
 * and made again on the next use, which CreateCount() follows. ClearRenderTarget and ReadPixels
 * work on the active target, which is shared state, so the tests set it before calling them. The
 * pool matches returned textures by size, depth, format and read-write mode, and refuses to take
 * back what it hasn't lent.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/RenderTexturePool.h"
#include "support/HostDriver.h"

namespace {

using host::Graphics;
using host::RenderTexture;
using host::RenderTextureFormat;
using host::RenderTexturePool;
using host::RenderTextureReadWrite;
using host::Texture;

class RenderTextureTest : public ::testing::Test {
protected:
    // Installing the graphics layer starts the pool, device and log afresh.
    testsupport::HostDriver d{"render-textures"};
    // Refers to the one shared pool, so it stays valid when a test builds a second driver. It is
    // declared after the driver, whose constructor has by then started the pool afresh.
    RenderTexturePool& pool = RenderTexturePool::Instance();
};

TEST_F(RenderTextureTest, BadSizesAndDepthsAreRefused) {
    // Each row has one bad value: a zero or negative side, a side that is too large, or a depth
    // that isn't supported. The first entry spells out std::tuple so that the type of the list can
    // be deduced; the others convert to it.
    for (auto [w, h, depth] : {std::tuple{0, 4, 0}, {4, -1, 0}, {8193, 4, 0}, {4, 4, 8}, {4, 4, 32}})
        EXPECT_THROW(RenderTexture(w, h, depth), std::invalid_argument) << w << " x " << h << " @" << depth;
    const int live = RenderTexture::LiveCount();
    EXPECT_THROW(pool.Take(0, 4), std::invalid_argument);
    // A refused request must not leave a trace: it isn't counted as taken, and no half-made
    // texture stays alive.
    EXPECT_EQ(pool.TakenCount(), 0);
    EXPECT_EQ(RenderTexture::LiveCount(), live);
    RenderTexture rt(8, 8, 24);
    // The size is checked before anything is assigned, so the old height of 8 survives the
    // exception.
    EXPECT_THROW(rt.SetSize(8, 9000), std::invalid_argument);
    EXPECT_EQ(rt.Height(), 8);
}

TEST_F(RenderTextureTest, ReleaseKeepsTheObjectAndUseCreatesTheStorageAgain) {
    auto rt = std::make_shared<RenderTexture>(64, 32, 16);
    rt->SetName("shot");
    EXPECT_FALSE(rt->IsCreated());
    RenderTexture::SetActive(rt);
    // The first use, and so the moment the storage is made. The reads that follow use the same
    // storage, which is why the count stays at 1.
    Graphics::ClearRenderTarget(true, true, glm::vec4(1, 0, 0, 1), 0.25f);
    EXPECT_EQ(rt->GetColor(3, 3), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(rt->GetDepth(3, 3), 0.25f);
    EXPECT_EQ(rt->CreateCount(), 1);

    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(rt->Width(), 64);
    EXPECT_EQ(rt->Height(), 32);
    EXPECT_EQ(rt->Name(), "shot");
    // The next use makes fresh storage: the old contents are gone.
    EXPECT_EQ(rt->GetColor(3, 3), glm::vec4(0));
    // Reading a single pixel was enough to make the storage again; it comes back zeroed, not with
    // the red from before.
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(rt->CreateCount(), 2);

    // A new size drops the storage like Release(), but doesn't make the new one yet. That happens
    // in the Colors() call below, which gives the third creation and 128 * 32 entries.
    rt->SetSize(128, 32);
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(rt->Width(), 128);
    EXPECT_EQ(rt->Colors().size(), 128u * 32u);
    EXPECT_EQ(rt->CreateCount(), 3);
}

TEST_F(RenderTextureTest, ClearFollowsItsFlags) {
    auto rt = std::make_shared<RenderTexture>(4, 4, 24);
    RenderTexture::SetActive(rt);
    // The flags are depth first, then colour. This call sets both to known values; each of the
    // next two passes a value for the part it doesn't clear, and that value must be ignored.
    Graphics::ClearRenderTarget(true, true, glm::vec4(0, 0, 0, 1), 0.5f);
    Graphics::ClearRenderTarget(false, true, glm::vec4(0, 1, 0, 1), 0.0f);
    EXPECT_EQ(rt->GetColor(0, 0), glm::vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(rt->GetDepth(0, 0), 0.5f);
    Graphics::ClearRenderTarget(true, false, glm::vec4(1), 0.75f);
    EXPECT_EQ(rt->GetColor(3, 3), glm::vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(rt->GetDepth(3, 3), 0.75f);
    // With no target (the screen) nothing is kept and nothing fails.
    RenderTexture::SetActive(nullptr);
    EXPECT_NO_THROW(Graphics::ClearRenderTarget(true, true, glm::vec4(1)));
    EXPECT_EQ(rt->GetColor(3, 3), glm::vec4(0, 1, 0, 1));
}

TEST_F(RenderTextureTest, PoolReusesGivenBackTexturesOfTheSameSettings) {
    const int live = RenderTexture::LiveCount();
    // TakenCount() counts calls and not textures currently out: three takes give 3, although the
    // third returned the same object as the first and only 2 textures exist.
    auto a = pool.Take(540, 960);
    auto b = pool.Take(540, 960);
    EXPECT_NE(a, b);
    pool.GiveBack(a);
    auto c = pool.Take(540, 960);
    EXPECT_EQ(c, a);
    EXPECT_EQ(pool.TakenCount(), 3);
    EXPECT_EQ(pool.GivenBackCount(), 1);
    EXPECT_EQ(pool.LiveCount(), 2);

    // b is free during the four takes below, each of which differs from it in one setting: format,
    // depth, height or read-write mode. If the pool ignored that setting, it would hand out b.
    pool.GiveBack(b);
    // Any other setting makes a new one; b waits for its own kind.
    for (auto other :
         {pool.Take(540, 960, 0, RenderTextureFormat::ARGBHalf), pool.Take(540, 960, 24), pool.Take(540, 961),
          pool.Take(540, 960, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Linear)}) {
        EXPECT_NE(other, b);
        EXPECT_NE(other, a);
    }
    // 2 from before plus 4 new ones. The test keeps no pointer to those four after the loop, so
    // the pool itself must be holding them.
    EXPECT_EQ(pool.LiveCount(), 6);
    EXPECT_EQ(RenderTexture::LiveCount(), live + 6);
    EXPECT_EQ(pool.Take(540, 960), b);
    // A destroyed one is neither live nor handed out again.
    pool.GiveBack(b);
    // b is free in the pool when it is destroyed, so the live count falls from 6 to 5 and the next
    // matching request has to make a new texture.
    b->Destroy();
    EXPECT_EQ(pool.LiveCount(), 5);
    EXPECT_EQ(RenderTexture::LiveCount(), live + 5);
    EXPECT_NE(pool.Take(540, 960), b);
    // The pool lets go of its references first, then the test of its own. a and c point to the
    // same texture, so both have to be reset before it is gone and the count returns to its
    // starting value.
    pool.Reset();
    a.reset();
    c.reset();
    b.reset();
    EXPECT_EQ(RenderTexture::LiveCount(), live);
}

// Covers the two ways a texture can be not taken: already given back, and never from the pool at
// all. Both must end in the same error.
TEST_F(RenderTextureTest, GivingBackWhatIsNotTakenFailsAndCountsStay) {
    auto a = pool.Take(16, 16);
    a->SetName("blur");
    pool.GiveBack(a);
    auto stranger = std::make_shared<RenderTexture>(16, 16, 0);
    stranger->SetName("mine");
    const struct {
        std::shared_ptr<RenderTexture> texture;
        const char* text;
    } cases[] = {
        {a, "Failed to release the temporary render texture 'blur': it is not taken."},
        {stranger, "Failed to release the temporary render texture 'mine': it is not taken."},
    };
    for (const auto& c : cases) {
        try {
            pool.GiveBack(c.texture);
            ADD_FAILURE() << "given back: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // Checked after each case, so a refusal that still changed a counter is traced to the
        // texture that caused it.
        EXPECT_EQ(pool.TakenCount(), 1);
        EXPECT_EQ(pool.GivenBackCount(), 1);
        EXPECT_EQ(pool.LiveCount(), 1);
    }
    EXPECT_FALSE(pool.IsTaken(*a));
}

TEST_F(RenderTextureTest, ReadPixelsCopiesInsideTheActiveTargetOnly) {
    auto rt = std::make_shared<RenderTexture>(512, 16, 0);
    RenderTexture::SetActive(rt);
    auto& colors = rt->Colors();
    // Row 2 gets a red ramp in which column x holds x / 511, so a colour read later tells which
    // column it came from. The other rows stay at zero.
    for (int x = 0; x < 512; ++x) colors[static_cast<size_t>(2 * 512 + x)] = glm::vec4(x / 511.0f, 0, 0, 1);
    Texture picture(20, 10, host::TextureFormat::RGBA32);
    // Row 2 of the target lands on row 1 of the picture, columns 100.. on 5..
    Graphics::ReadPixels(picture, host::Rect{100, 1, 10, 3}, 5, 0);
    // Source column 100 + i goes to picture column 5 + i, so the ten columns end at 109 and 14.
    // Column 4, just before them, must stay untouched.
    EXPECT_NEAR(picture.GetPixel(5, 1).r, 100 / 511.0f, 1.0f / 255);
    EXPECT_NEAR(picture.GetPixel(14, 1).r, 109 / 511.0f, 1.0f / 255);
    EXPECT_EQ(picture.GetPixel(4, 1), glm::vec4(0));
    // ReadPixels only fills the picture's pixels; applying them is left to the caller.
    EXPECT_EQ(picture.ApplyCount(), 0);

    const auto before = picture.Pixels();
    // The target is 512 x 16 and the picture 20 x 10. The first three rows leave the target: 600
    // is wider than 512, -1 is before its start, and 10 + 7 = 17 is above 16. The last three leave
    // the picture: 15 + 10 = 25 is beyond 20, -1 is below it, and 6 + 5 = 11 is above 10.
    for (auto [rect, x, y] : {std::tuple{host::Rect{0, 0, 600, 10}, 0, 0},
                              {host::Rect{-1, 0, 4, 4}, 0, 0},
                              {host::Rect{0, 10, 4, 7}, 0, 0},
                              {host::Rect{0, 0, 10, 5}, 15, 0},
                              {host::Rect{0, 0, 10, 5}, 0, -1},
                              {host::Rect{0, 0, 10, 5}, 0, 6}}) {
        EXPECT_THROW(Graphics::ReadPixels(picture, rect, x, y), std::out_of_range)
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " at " << x << "," << y;
    }
    RenderTexture::SetActive(nullptr);
    EXPECT_THROW(Graphics::ReadPixels(picture, host::Rect{0, 0, 4, 4}, 0, 0), std::logic_error);
    // Compared with the copy taken before the failures: a refused read must not have copied the
    // part that would have fitted.
    EXPECT_EQ(picture.Pixels(), before);
}

// The same material is changed between its two blits. An entry therefore has to copy the values at
// the time of the call; one that only referred to the material would show the last values in both
// places.
TEST_F(RenderTextureTest, BlitsAreLoggedInCallOrderWithTheMaterialsValuesThen) {
    auto& log = host::RenderLog::Current();
    auto work = pool.Take(8, 8);
    work->SetName("work");
    auto result = pool.Take(8, 8);
    result->SetName("result");
    auto picture = std::make_shared<Texture>(4, 4);
    picture->SetName("photo");
    host::Material blur(host::Shader::Find(host::Shader::FallbackName), "blur");

    Graphics::Blit(picture, result);
    blur.SetVector("offsets", glm::vec4(2.0f / 1080, 0, 0, 0));
    blur.SetFloat("ColorOffsets", 1);
    Graphics::Blit(result, work, &blur, 0);
    blur.SetVector("offsets", glm::vec4(0, 2.0f / 1920, 0, 0));
    blur.SetFloat("ColorOffsets", 0.6f);
    Graphics::Blit(work, result, &blur, 1);
    // A null destination stands for the screen, which the log records with an empty name and the
    // id 0.
    Graphics::Blit(result, nullptr);

    const auto& entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    const struct {
        std::string source, destination, material;
        int pass;
        glm::vec4 offsets;
        float colorOffsets;
    } expected[] = {
        {"photo", "result", "", -1, glm::vec4(0), 0},
        {"result", "work", "blur", 0, glm::vec4(2.0f / 1080, 0, 0, 0), 1},
        {"work", "result", "blur", 1, glm::vec4(0, 2.0f / 1920, 0, 0), 0.6f},
        {"result", "", "", -1, glm::vec4(0), 0},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].kind, host::RenderLogEntry::Kind::Blit);
        EXPECT_EQ(entries[i].source, expected[i].source);
        EXPECT_EQ(entries[i].destination, expected[i].destination);
        EXPECT_EQ(entries[i].material, expected[i].material);
        EXPECT_EQ(entries[i].pass, expected[i].pass);
        // Entries without a material have no values, and asking them gives zero instead of an
        // error, so one loop can check all four.
        EXPECT_EQ(entries[i].GetVector("offsets"), expected[i].offsets);
        EXPECT_FLOAT_EQ(entries[i].GetFloat("ColorOffsets"), expected[i].colorOffsets);
    }
    EXPECT_EQ(entries[0].sourceId, picture->GetInstanceID());
    EXPECT_EQ(entries[1].destinationId, work->GetInstanceID());
    EXPECT_EQ(entries[3].destinationId, 0);
    EXPECT_TRUE(work->IsCreated());
}

TEST_F(RenderTextureTest, FormatSupportIsSetByTestsAndResetByInstall) {
    EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGBHalf));
    EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::DefaultHDR));
    RenderTexture::SetFormatSupported(RenderTextureFormat::ARGBHalf, false);
    RenderTexture::SetFormatSupported(RenderTextureFormat::DefaultHDR, false);
    // ARGB32 can't be switched off: the call is accepted, but the format is still reported as
    // supported below.
    RenderTexture::SetFormatSupported(RenderTextureFormat::ARGB32, false);
    EXPECT_FALSE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGBHalf));
    EXPECT_FALSE(RenderTexture::SupportsFormat(RenderTextureFormat::DefaultHDR));
    EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32));
    // Leaves an active target and a taken texture behind on purpose, so that the next driver has
    // something to clear.
    RenderTexture::SetActive(std::make_shared<RenderTexture>(4, 4, 0));
    pool.Take(4, 4);

    // Built while the fixture's driver still exists, so it is this construction, and not the end
    // of the first one, that has to reset the formats, the active target and the pool.
    testsupport::HostDriver next("render-textures-next");
    EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGBHalf));
    EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::DefaultHDR));
    EXPECT_EQ(RenderTexture::Active(), nullptr);
    EXPECT_EQ(pool.TakenCount(), 0);
}

}  // namespace
