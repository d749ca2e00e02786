#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/ByteWriter.h"
#include "content/ContentBindings.h"
#include "platform/host/WebRequest.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"
#include "update/PathWebRequestCenter.h"
#include "update/UpdateBindings.h"

namespace updatetest {

// A host with the web-request centre on a persistent "App" object, a
// loopback server, a scratch folder and (on demand) a Lua state with the
// content and update bindings.
class WebRequestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<testsupport::HostDriver>("web");
        auto app = Host().CreateObject("App");
        Host().DontDestroyOnLoad(app.get());
        centre = app->AddComponent<FrameWork::PathWebRequestCenter>();
        FrameWork::PathWebRequestCenter::SetInstance(centre.get());
        dir = testsupport::MakeTempDir("web");
        WarmUpServer();
    }

    // One request on its own before the tests' parallel ones: the server
    // library builds its parsers on first use, in code the thread checker
    // cannot see into, and parallel first uses read as a race there.
    void WarmUpServer() {
        server.Serve("/warm-up", "w");
        auto request = host::WebRequest::Get(server.Url("/warm-up"));
        request->SendWebRequest();
        ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        Host().Records().Clear();
        server.ClearLog();
    }
    void TearDown() override {
        lua.reset();
        FrameWork::PathWebRequestCenter::SetInstance(nullptr);
        centre.reset();
        driver.reset();
        host::WebRequest::SetCaCertificateFile("");
    }

    host::Host& Host() { return driver->Host(); }
    long long Frame() { return Host().Time().frameCount; }
    size_t Sent() { return Host().Records().Count("webrequest", "GET"); }

    // Steps frames (1 ms apart) until `done`; false after `seconds`.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->PumpFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Steps `frames` frames, 1 ms apart, so that the I/O thread can move.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            driver->PumpFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    luab::State& Lua() {
        if (!lua) {
            lua = std::make_unique<luab::State>();
            FrameWork::RegisterContentBindings(*lua);
            FrameWork::RegisterUpdateBindings(*lua);
        }
        return *lua;
    }
    std::vector<luab::Value> Run(const std::string& code) { return Lua().DoString(code); }
    luab::Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // A version data file (new layout) of package `version`, no records.
    static std::string VersionBytes(int32_t version) {
        FrameWork::ByteWriter w;
        w.WriteInt32(1);
        w.WriteInt32(0);  // the records' offset, below
        w.WriteString("1.0." + std::to_string(version));
        w.WriteString("");
        w.WriteInt32(version);
        w.WriteString("assetconfig/new_versiondata.bytes");
        w.WriteInt32(2);
        w.WriteInt32(0);  // records
        w.WriteInt32(0);  // build type
        const auto end = static_cast<int32_t>(w.Position());
        w.Seek(4);
        w.WriteInt32(end);
        return w.Take();
    }
    // A split-package configuration with one package at `dataPath`.
    static std::string ConfigBytes(const std::string& dataPath) {
        FrameWork::ByteWriter w;
        w.WriteInt32(1);
        w.WriteInt32(1);
        w.WriteInt32(2);
        w.WriteString(dataPath);
        w.WriteString("map.bndl");
        w.WriteString("map.bytes");
        w.WriteString("version.bytes");
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteInt32(0);
        return w.Take();
    }

    std::unique_ptr<testsupport::HostDriver> driver;
    std::shared_ptr<FrameWork::PathWebRequestCenter> centre;
    testsupport::LoopbackHttpServer server;
    std::string dir;
    std::unique_ptr<luab::State> lua;
};

}  // namespace updatetest
