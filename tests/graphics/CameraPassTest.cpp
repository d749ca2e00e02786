// The camera pass: the order of a render's notices and of the cameras, the
// image chain, explicit and refused renders, command buffers and the render
// log that records them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraNotices.h"
#include "platform/graphics/CommandBuffer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

using host::Camera;
using host::RenderLog;
using host::RenderLogEntry;
using host::RenderTexture;
using host::RenderTexturePool;

// The components and the routine write here, and the fixture points it at its journal for the
// length of a test. Nothing checks it for null, so notices must not arrive outside that time.
std::vector<std::string>* g_journal = nullptr;

// Notes every camera notice it hears as "<label> <notice> <camera>".
class Listener : public host::Component, public host::CameraNotices {
public:
    std::string label;
    // Decides whether the camera takes this listener into its image chain. The other notices come
    // either way.
    bool imageHook = false;
    // Optional extra work for the pre-render notice, run after the notice is written down, so the
    // journal has the line even if this throws.
    std::function<void(Camera&)> preRender;
    // The textures of the latest image call. Holding them keeps the objects alive for comparison
    // after the render, although the pool has them back by then.
    std::shared_ptr<RenderTexture> source, destination;

    void OnPreCull(Camera& c) override { Note("pre-cull", c); }
    void OnWillRenderObject(Camera& c) override { Note("will-render", c); }
    void OnPreRender(Camera& c) override {
        Note("pre-render", c);
        if (preRender) preRender(c);
    }
    void OnPostRender(Camera& c) override { Note("post-render", c); }
    bool HasImageHook() const override { return imageHook; }
    void OnRenderImage(Camera& c, const std::shared_ptr<RenderTexture>& s,
                       const std::shared_ptr<RenderTexture>& d) override {
        Note("image", c);
        source = s;
        destination = d;
        // An image hook has to fill its destination itself, as the next hook, or the camera's
        // target, gets its picture from there.
        host::Graphics::Blit(s, d);
    }

private:
    void Note(const char* what, Camera& c) {
        g_journal->push_back(label + " " + what + " " + c.Object()->Name());
    }
};

class LateNoter : public host::Component {
public:
    // Marks the late update in the journal, to show that the cameras render after it.
    void OnLateUpdate() override { g_journal->push_back("after-frame"); }
};

host::Routine NoteAtEndOfFrame() {
    // Resumes once the frame is at its end, which marks the far side of the camera renders.
    co_await host::WaitEndOfFrame{};
    g_journal->push_back("end-of-frame");
}

class CameraPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_journal = &journal;
        // A fixed screen size, so that viewports and textures sized by the camera can be compared
        // with plain numbers.
        d.Host().App().screenWidth = 640;
        d.Host().App().screenHeight = 480;
    }
    void TearDown() override { g_journal = nullptr; }

    std::shared_ptr<Camera> MakeCamera(const std::string& name, float depth, int mask = -1) {
        auto object = d.Host().CreateObject(name);
        auto camera = object->AddComponent<Camera>();
        camera->depth = depth;
        // The default mask of -1 has all bits set, so the camera sees every layer.
        camera->cullingMask = mask;
        return camera;
    }
    std::shared_ptr<Listener> Listen(const std::shared_ptr<host::Component>& on, const std::string& label,
                                     bool imageHook = false) {
        auto listener = on->Object()->AddComponent<Listener>();
        listener->label = label;
        listener->imageHook = imageHook;
        return listener;
    }
    std::shared_ptr<host::MeshRenderer> MakeRenderer(const std::string& name, int layer, glm::vec3 at,
                                                     int queue = -1) {
        auto object = d.Host().CreateObject(name);
        object->SetLayer(layer);
        object->transform().SetPosition(at);
        auto renderer = object->AddComponent<host::MeshRenderer>();
        auto material =
            std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), name);
        // A negative queue leaves the material with the one its shader gives it.
        if (queue >= 0) material->SetRenderQueue(queue);
        renderer->SetSharedMaterial(material);
        return renderer;
    }
    // The renders of the frame just stepped.
    static std::vector<const RenderLogEntry*> Renders() {
        // The entries belong to the log of the last frame, so the pointers should not be kept
        // across another PumpFrames.
        return RenderLog::LastFrame().OfKind(RenderLogEntry::Kind::Render);
    }

    // Declared before the driver and so destroyed after it: the host and its components go first.
    std::vector<std::string> journal;
    testsupport::HostDriver d{"camera-pass"};
};

TEST_F(CameraPassTest, EachCameraRendersInDepthOrderWithItsNoticesBetweenTheFramePhases) {
    auto late = d.Host().CreateObject("Late")->AddComponent<LateNoter>();
    auto front = MakeCamera("Front", 10);
    // Made after Front but with the lower depth, so it renders first. Its mask has just bit 8 set,
    // which is why the renderer on layer 0 gets no notice from it.
    auto back = MakeCamera("Back", -30, 1 << 8);
    Listen(front, "front");
    Listen(back, "back");
    auto shared = MakeRenderer("Shared", 8, {0, 0, 5});
    Listen(shared, "shared");
    Listen(MakeRenderer("FrontOnly", 0, {0, 0, 5}), "front-only");
    auto off = MakeCamera("Off", 0);
    // A disabled camera gives no notices in the frame loop, although its depth of 0 would put it
    // between the other two.
    off->SetEnabled(false);
    Listen(off, "off");
    d.PumpFrames(1);  // everything starts
    // The first frame is there to start the components; its notices are dropped so that the
    // journal holds one complete frame.
    journal.clear();
    late->StartRoutine(NoteAtEndOfFrame());
    d.PumpFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "after-frame",
                           "back pre-cull Back",
                           "shared will-render Back",
                           "back pre-render Back",
                           "back post-render Back",
                           "front pre-cull Front",
                           "shared will-render Front",
                           "front-only will-render Front",
                           "front pre-render Front",
                           "front post-render Front",
                           "end-of-frame",
                       }));
    ASSERT_EQ(Renders().size(), 2u);
    EXPECT_EQ(Renders()[0]->render["object"], "Back");
    EXPECT_EQ(Renders()[1]->render["object"], "Front");
    // The log of the frame before is gone from the current one.
    EXPECT_TRUE(RenderLog::Current().Entries().empty());

    // Told to, a disabled camera renders, once.
    journal.clear();
    // An explicit call renders at once, outside the frame loop, with the same notices in the same
    // order. The mask of -1 lets this camera see both renderers.
    off->Render();
    EXPECT_EQ(journal, (std::vector<std::string>{"off pre-cull Off", "shared will-render Off",
                                                 "front-only will-render Off", "off pre-render Off",
                                                 "off post-render Off"}));
}

TEST_F(CameraPassTest, ImageHooksChainTheirTexturesAndTheLastWritesTheTarget) {
    auto camera = MakeCamera("Effects", 0);
    auto plain = MakeCamera("Plain", 1);
    auto target = std::make_shared<RenderTexture>(320, 240, 24);
    target->SetName("target");
    camera->targetTexture = target;
    auto first = Listen(camera, "first", true);
    // A listener without an image hook sits between the two that have one, to show that the chain
    // passes over it.
    Listen(camera, "no-hook");
    auto second = Listen(camera, "second", true);
    d.PumpFrames(1);

    ASSERT_TRUE(first->source && first->destination && second->source);
    // The chain hands one texture on: what the first hook writes is what the second reads. The
    // last one writes straight into the camera's target, so no copy is needed afterwards.
    EXPECT_EQ(first->destination, second->source);
    EXPECT_EQ(second->destination, target);
    EXPECT_NE(first->source, first->destination);
    // The first source carries the camera's depth at the target's size.
    EXPECT_EQ(first->source->Depth(), 24);
    EXPECT_EQ(first->source->Width(), 320);
    // Two temporaries for the one camera with hooks, none for the plain one,
    // all given back once the render ended.
    auto& pool = RenderTexturePool::Instance();
    // One temporary takes the render itself and one lies between the two hooks. The target belongs
    // to the test and does not come from the pool.
    EXPECT_EQ(pool.TakenCount(), 2);
    EXPECT_EQ(pool.GivenBackCount(), 2);
    // The hooks' blits sit after their render, in call order.
    const auto& entries = RenderLog::LastFrame().Entries();
    // The render of Effects, its two blits and the render of Plain, in that order.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, RenderLogEntry::Kind::Render);
    EXPECT_EQ(entries[1].destination, first->destination->Name());
    EXPECT_EQ(entries[2].destination, "target");
    EXPECT_EQ(entries[3].render["object"], "Plain");
    const auto& chain = entries[0].render["imageChain"];
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]["destination"], "target");
    EXPECT_TRUE(entries[3].render["imageChain"].empty());
    (void)plain;
}

TEST_F(CameraPassTest, ACameraForcedIntoATextureRendersThereAndCopiesToItsTarget) {
    auto camera = MakeCamera("Forced", 0);
    // Half the width of a 640 x 480 screen, so the temporary is expected to be 320 x 480: it takes
    // the size of the camera's rectangle and not of the screen.
    camera->rect = {0, 0, 0.5f, 1};
    camera->forceIntoRenderTexture = true;
    d.PumpFrames(1);
    const auto& entries = RenderLog::LastFrame().Entries();
    // The render and the copy that brings its picture to the target. Without image hooks it is the
    // forced texture alone that makes this copy necessary.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, RenderLogEntry::Kind::Blit);
    EXPECT_EQ(entries[1].destination, "");  // the screen
    EXPECT_NE(entries[1].source.find("320x480"), std::string::npos) << entries[1].source;
    EXPECT_EQ(RenderTexturePool::Instance().GivenBackCount(), 1);
}

TEST_F(CameraPassTest, ACameraCannotRenderItselfFromInsideItsOwnRender) {
    auto camera = MakeCamera("Mirror", 0);
    auto other = MakeCamera("Helper", 5);
    // Disabled so that it does not render on its own in the frame; its one log entry then comes
    // from the nested call.
    other->SetEnabled(false);
    auto listener = Listen(camera, "mirror");
    int nested = 0;
    // Calls Render on the camera that is rendering at this moment. If that were not refused, its
    // pre-render notice would come here again without end.
    listener->preRender = [&](Camera& c) {
        ++nested;
        c.Render();       // refused
        other->Render();  // another camera may render inside
    };
    d.PumpFrames(1);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(d.LogContains("Failed to render the camera 'Mirror': it is rendering already"));
    ASSERT_EQ(Renders().size(), 2u);
    // The outer render comes first in the log although the nested one was finished earlier, so the
    // entries stand in the order in which the renders began.
    EXPECT_EQ(Renders()[0]->render["object"], "Mirror");
    EXPECT_EQ(Renders()[1]->render["object"], "Helper");
    // The mark that refuses the nested call is taken away at the end, or the camera could not
    // render in the next frame.
    EXPECT_FALSE(camera->IsRendering());
}

TEST_F(CameraPassTest, AFailingNoticeOrBufferIsLoggedAndTheRenderGoesOn) {
    auto first = MakeCamera("First", 0);
    auto second = MakeCamera("Second", 1);
    // Throws from the first camera's pre-render notice. Its post-render notice and the whole
    // second camera still have to follow.
    Listen(first, "first")->preRender = [](Camera&) { throw std::runtime_error("no reflection target"); };
    auto buffer = std::make_shared<host::CommandBuffer>("bad");
    const int ok = host::Shader::PropertyToID("_Ok");
    buffer->GetTemporaryRT(ok, 8, 8);
    // The wrong depth is not noticed while recording; it is logged when the buffer runs.
    buffer->GetTemporaryRT(host::Shader::PropertyToID("_Bad"), 8, 8, 7);  // depth bits no device has
    first->AddCommandBuffer(host::CameraEvent::AfterForwardOpaque, buffer);
    d.PumpFrames(1);
    EXPECT_TRUE(d.LogContains("Exception in a camera notice: no reflection target"));
    EXPECT_TRUE(d.LogContains("Failed to make a render texture: depth bits 7"));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "first post-render First"), journal.end());
    ASSERT_EQ(Renders().size(), 2u);
    EXPECT_EQ(Renders()[1]->render["object"], "Second");
    auto& pool = RenderTexturePool::Instance();
    // The request that failed took nothing from the pool, and the good one before it is given back
    // in spite of the failure.
    EXPECT_EQ(pool.TakenCount(), 1);
    EXPECT_EQ(pool.GivenBackCount(), 1);
}

TEST_F(CameraPassTest, TheLogRecordsTheCameraStateAndTheRenderersByQueueThenDistance) {
    // Bits 0 and 10 let the camera see those two layers, so the renderer on layer 9 is left out of
    // the list.
    auto camera = MakeCamera("Eye", 0, (1 << 0) | (1 << 10));
    camera->clearFlags = host::CameraClearFlags::SolidColor;
    camera->backgroundColor = {1, 0, 0, 1};
    // The stand-in shader is a transparent one; these set the opaque queue.
    MakeRenderer("FarOpaque", 0, {0, 0, 9}, 2000);
    MakeRenderer("NearOpaque", 0, {0, 0, 2}, 2000);
    MakeRenderer("NearGlass", 10, {0, 0, 3}, 3000);
    MakeRenderer("FarGlass", 10, {0, 0, 8}, 3000);
    MakeRenderer("Background", 0, {0, 0, 1}, 1000);
    MakeRenderer("Culled", 9, {0, 0, 1});
    host::Graphics::SetInvertCulling(true);
    host::Shader::SetGlobalMaximumLOD(300);
    auto replacement = host::Shader::Find(host::Shader::FallbackName);
    // Rendered directly and not by a frame, so the entry is found in the current log and not in
    // that of the last frame.
    camera->RenderWithShader(replacement, "RenderType");

    auto renders = RenderLog::Current().OfKind(RenderLogEntry::Kind::Render);
    ASSERT_EQ(renders.size(), 1u);
    const auto r = renders[0]->ToJson();
    std::vector<std::string> order;
    for (const auto& item : r["renderers"]) order.push_back(item["object"].get<std::string>());
    // Lower queues come first. In queue 2000 the nearer object leads, 2 before 9; in queue 3000
    // the farther one does, 8 before 3, because transparent surfaces are blended over what lies
    // behind them.
    EXPECT_EQ(order,
              (std::vector<std::string>{"Background", "NearOpaque", "FarOpaque", "FarGlass", "NearGlass"}));
    EXPECT_EQ(r["target"], "screen");
    EXPECT_EQ(r["clearFlags"], 2);
    EXPECT_EQ(r["backgroundColor"], nlohmann::json({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(r["cullingMask"], (1 << 0) | (1 << 10));
    // The camera's rectangle was left alone, so the viewport is the whole 640 x 480 screen.
    EXPECT_EQ(r["viewport"], nlohmann::json({0.0, 0.0, 640.0, 480.0}));
    EXPECT_TRUE(r["invertCulling"].get<bool>());
    EXPECT_EQ(r["globalMaximumLOD"], 300);
    EXPECT_EQ(r["replacementShader"], replacement->Name());
    EXPECT_EQ(r["replacementTag"], "RenderType");
    EXPECT_TRUE(r.contains("projectionMatrix") && r.contains("worldToCameraMatrix") &&
                r.contains("shadowDistance") && r.contains("allowHDR"));
    EXPECT_EQ(r["kind"], "render");
    // The log's own JSON holds the same object as the entry converted by itself.
    EXPECT_EQ(RenderLog::Current().ToJson()["entries"][0], r);
}

TEST_F(CameraPassTest, CommandBuffersRunAtTheirEventAndLeaveTheLogOnceRemoved) {
    auto camera = MakeCamera("Skin", 0);
    // Half of each side, which gives the camera 320 x 240 pixels on the 640 x 480 screen.
    camera->rect = {0, 0, 0.5f, 0.5f};
    const int temp = host::Shader::PropertyToID("_Temp1");
    auto buffer = std::make_shared<host::CommandBuffer>("Separable Subsurface Scatter");
    buffer->SetGlobalFloat("_SSSScale", 0.25f);
    buffer->SetGlobalVectorArray("_Kernel", {{1, 2, 3, 4}, {5, 6, 7, 8}});
    // A size of -1 stands for the camera's pixel size at the time the buffer runs, here 320 x 240
    // as checked below.
    buffer->GetTemporaryRT(temp, -1, -1, 0, host::FilterMode::Bilinear);
    buffer->SetGlobalTexture("_MainTex", host::RenderTargetIdentifier::CameraTarget());
    buffer->SetRenderTarget(host::RenderTargetIdentifier::Temporary(temp),
                            host::RenderTargetIdentifier::CameraTarget());
    buffer->ClearRenderTarget(false, true, {0, 0, 0, 0});
    // The mesh and the material are left null, as the test needs no more than the recorded
    // command.
    buffer->DrawMesh(nullptr, glm::mat4(1.0f), nullptr, 0, 2);
    camera->AddCommandBuffer(host::CameraEvent::AfterForwardOpaque, buffer);
    camera->AddCommandBuffer(host::CameraEvent::AfterForwardOpaque, buffer);  // once only
    ASSERT_EQ(camera->GetCommandBuffers(host::CameraEvent::AfterForwardOpaque).size(), 1u);
    EXPECT_EQ(Camera::Dump(d.Host())[0]["commandBuffers"][0]["name"], "Separable Subsurface Scatter");
    // Recorded values apply only when the buffer runs.
    EXPECT_EQ(host::Shader::GetGlobalFloat("_SSSScale"), 0.0f);

    d.PumpFrames(1);
    ASSERT_EQ(Renders().size(), 1u);
    const auto& buffers = Renders()[0]->render["commandBuffers"];
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0]["name"], "Separable Subsurface Scatter");
    std::vector<std::string> ops;
    for (const auto& c : buffers[0]["commands"]) ops.push_back(c["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"SetGlobalFloat", "SetGlobalVectorArray", "GetTemporaryRT",
                                             "SetGlobalTexture", "SetRenderTarget", "ClearRenderTarget",
                                             "DrawMesh"}));
    // 640 x 0.5 and 480 x 0.5: the -1 has been replaced by the real size in the log.
    EXPECT_EQ(buffers[0]["commands"][2]["width"], 320);
    EXPECT_EQ(buffers[0]["commands"][2]["height"], 240);
    EXPECT_EQ(buffers[0]["commands"][4]["color"], "temporary _Temp1");
    // The value recorded before the frame is now the global one, which shows that running the
    // buffer applied it.
    EXPECT_EQ(host::Shader::GetGlobalFloat("_SSSScale"), 0.25f);
    EXPECT_EQ(host::Shader::GetGlobalVectorArray("_Kernel").size(), 2u);
    // The temporary the buffer kept is given back with the render.
    EXPECT_EQ(RenderTexturePool::Instance().TakenCount(), RenderTexturePool::Instance().GivenBackCount());

    // A buffer is removed from the event it was added to. The next frame's render then lists none.
    camera->RemoveCommandBuffer(host::CameraEvent::AfterForwardOpaque, buffer);
    d.PumpFrames(1);
    ASSERT_EQ(Renders().size(), 1u);
    EXPECT_TRUE(Renders()[0]->render["commandBuffers"].empty());
    // A width of 0 is refused while recording, whereas -1 is accepted as the camera's size.
    EXPECT_THROW(buffer->GetTemporaryRT(temp, 0, -1), std::invalid_argument);
}

TEST_F(CameraPassTest, LightBuffersRunInEachRenderAfterTheShadowMapThenTheMask) {
    MakeCamera("Eye", 0);
    auto light = d.Host().CreateObject("Sun")->AddComponent<host::Light>();
    auto mask = std::make_shared<host::CommandBuffer>("Grab screen ShadowMap");
    mask->SetGlobalVector("offsets", {0.5f, 0, 0, 0});
    // Left without a name, which the log shows as an empty string.
    auto map = std::make_shared<host::CommandBuffer>();
    map->SetGlobalTexture("_ShadowMapTexture", host::RenderTargetIdentifier::CurrentActive());
    // The mask buffer is added before the map buffer, so the order checked below comes from the
    // light events and not from the order of adding.
    light->AddCommandBuffer(host::LightEvent::AfterScreenspaceMask, mask);
    light->AddCommandBuffer(host::LightEvent::AfterShadowMap, map);
    d.PumpFrames(1);
    ASSERT_EQ(Renders().size(), 1u);
    const auto& ran = Renders()[0]->render["lightCommandBuffers"];
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0]["name"], "");
    // What counts as the active target is not known while recording, so the log names it by its
    // role.
    EXPECT_EQ(ran[0]["commands"][0]["texture"], "current active");
    EXPECT_EQ(ran[1]["name"], "Grab screen ShadowMap");
    EXPECT_EQ(ran[1]["light"], "Sun");
    EXPECT_EQ(host::Shader::GetGlobalVector("offsets"), glm::vec4(0.5f, 0, 0, 0));
}

TEST_F(CameraPassTest, GivingBackATemporaryACameraStillTargetsWarnsNamingTheCamera) {
    auto camera = MakeCamera("Capture", 0);
    auto& pool = RenderTexturePool::Instance();
    auto temporary = pool.Take(64, 64, 24);
    auto depthOnly = pool.Take(64, 64, 24);
    // Colour and depth come from two separate textures, and the camera counts as targeting both of
    // them.
    camera->SetTargetBuffers(temporary, depthOnly);
    // Giving back the depth texture alone is enough for the warning, since the camera would go on
    // writing to a texture that the pool may hand out again.
    pool.GiveBack(depthOnly);
    EXPECT_TRUE(d.LogContains("is given back while the camera 'Capture' still targets it"));
    // Drops the expected warning so that the count at the end covers just the second return.
    d.ClearLogs();
    camera->targetTexture = nullptr;
    // The camera lets go of its textures before they are returned, and in this order the pool has
    // nothing to warn about.
    camera->SetTargetBuffers(nullptr, nullptr);
    pool.GiveBack(temporary);
    EXPECT_EQ(d.CountLogs(host::LogType::Warning), 0u);
}

}  // namespace
