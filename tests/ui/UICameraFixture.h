#pragma once
// A host with the toolkit, a UI root, a published UI camera manager and a
// Lua state with the host's, the graphics', the toolkit's and the UI
// cameras' names, so scripts drive the cameras as the game does.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/FrameworkBindings.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UikitBindings.h"
#include "support/HostDriver.h"
#include "ui/UICameraBindings.h"
#include "ui/UICameraManager.h"

namespace uitest {

class UICameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
        rootObject = driver.Host().CreateObject("UI Root");
        root = rootObject->AddComponent<uikit::UIRoot>();
        root->manualWidth = 1080;
        root->manualHeight = 1920;
        manager = driver.Host().CreateObject("GameApp")->AddComponent<FrameWork::UICameraManager>();
        FrameWork::UICameraManager::SetInstance(manager.get());
        lua = std::make_unique<luab::State>();
        luab::RegisterHostBindings(*lua);
        host::RegisterGraphicsBindings(*lua);
        uikit::RegisterUikitBindings(*lua);
        FrameWork::RegisterFrameworkBindings(*lua);
        FrameWork::RegisterUICameraBindings(*lua);
        lua->DoString("M = FrameWork.UICameraManager.Instance");
    }
    void TearDown() override {
        lua.reset();
        FrameWork::UICameraManager::SetInstance(nullptr);
        FrameWork::LMDebuger::SetSink(nullptr);
    }
    // The error a chunk raises, empty when it runs through.
    std::string ErrorOf(const std::string& code) {
        auto result = lua->DoString("local ok, e = pcall(function() " + code +
                                    " end); return ok and '' or tostring(e)");
        return result.at(0).AsString();
    }

    testsupport::HostDriver driver{"ui-camera"};
    std::ostringstream logged;
    host::ObjectPtr rootObject;
    std::shared_ptr<uikit::UIRoot> root;
    std::shared_ptr<FrameWork::UICameraManager> manager;
    std::unique_ptr<luab::State> lua;
};

}  // namespace uitest
