/*
 * Gives content tests a device folder, a configuration and helpers to pack files and run routines.
 * SetUp builds on the framework fixture, creates both content roots and puts the shared switches
 * in a known state; TearDown undoes the crash reporter and rename hook before the base goes. Tests
 * write a source folder with MakeSource, turn it into bundles with Pack and drive coroutines
 * through Run, which turns a thrown standard exception into text that can be compared.
 */
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ContentPacker.h"
#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionControl.h"
#include "content/ContentFile.h"
#include "framework/FileHelper.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/host/Component.h"
#include "platform/host/Host.h"
#include "framework/CrashReporter.h"
#include "support/BundleBuilder.h"
#include "support/FrameworkFixture.h"
#include "support/HostDriver.h"

namespace contenttest {

namespace fs = std::filesystem;

// A device with its own folders, the packaged folder served by a fake
// activity, a configuration whose version data is named, routing on, and
// the non-fatal reports recorded (the crash reporter counts as ready).
class ContentFixture : public testsupport::FrameworkFixture {
protected:
    ContentFixture() : FrameworkFixture("content") {}
    void Configure(FrameWork::FrameWorkConfig& c) override {
        // Pack hands this same configuration to the packer, so the writer and the readers agree on
        // the name.
        c.VersionDataFileName = "assetconfig/versiondata.bytes";
        c.DebugMode = false;
        c.HotUpdate = true;
    }
    void SetUp() override {
        // The base comes first, since the roots and the device used below are its work.
        FrameworkFixture::SetUp();
        fs::create_directories(PackagedRoot());
        fs::create_directories(DownloadRoot());
        android::FakeActivity::Install(Device().streamingAssetsPath, "");
        FrameWork::CrashReporter::SetReady(true);
        // The routing instance and the rename hook are static state that an earlier test in the
        // same process may have changed.
        auto& routing = FrameWork::AssetBundleRouting::Instance();
        routing.OverrideInstall = false;
        routing.FirstInstall = false;
        FrameWork::ContentFile::BeforeRename = nullptr;
    }
    void TearDown() override {
        FrameWork::CrashReporter::SetReady(false);
        FrameWork::ContentFile::BeforeRename = nullptr;
        FrameworkFixture::TearDown();
    }

    std::string PackagedRoot() const { return FrameWork::PathTool::AssetBundleBuildPath; }
    std::string DownloadRoot() const { return FrameWork::PathTool::DownLoadPath(); }
    std::string Folder() const { return driver->DeviceFolder(); }

    // Texts of the non-fatal reports sent so far.
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        for (const auto& r : Host().Records().OfKind("crashreporter")) out.push_back(r.detail);
        return out;
    }
    // Narrower than Reports: it counts the records named LogException, not the whole
    // "crashreporter" kind.
    size_t ReportCount() { return Host().Records().Count("crashreporter", "LogException"); }

    static void Write(const std::string& path, const std::string& bytes) {
        testsupport::WriteFile(path, bytes);
    }
    static std::string Read(const std::string& path) { return testsupport::ReadFile(path); }

    // A content folder with `files` (relative path -> bytes) and a manifest.
    std::string MakeSource(const std::string& tag,
                           const std::vector<std::pair<std::string, std::string>>& files) {
        std::string source = Folder() + "/source-" + tag;
        for (const auto& [path, bytes] : files) Write(source + "/" + path, bytes);
        // Needed when the file list is empty, as no write has then created the folder.
        fs::create_directories(source);
        return source;
    }
    FrameWork::Tools::PackResult Pack(const std::string& source, const std::string& out,
                                      const nlohmann::json& manifest) {
        // Errors from parsing the manifest and from packing both reach the caller as exceptions,
        // which the tests for bad manifests rely on.
        return FrameWork::Tools::ContentPacker::Pack(
            source, out, FrameWork::Tools::PackManifest::FromJson(manifest), *config);
    }

    // Runs a routine on a component until it ends (or `maxFrames` ran);
    // its failure text, empty when it ended normally.
    struct RoutineRun {
        // Tells a normal end from running out of frames, since the error text is empty in both
        // cases.
        bool done = false;
        std::string error;
    };
    // Routines are started on a component, so an empty one is enough to carry them.
    struct Runner : host::Component {};
    RoutineRun Run(std::function<host::Routine()> make, int maxFrames = 200) {
        // Shared with the wrapper coroutine, because after the frame limit Run returns while the
        // coroutine may still exist and write its result later.
        auto run = std::make_shared<RoutineRun>();
        auto runner = Host().CreateObject("runner")->AddComponent<Runner>();
        runner->StartRoutine(Wrap(std::move(make), run));
        driver->PumpUntil([&] { return run->done; }, maxFrames);
        return *run;
    }

private:
    // Takes its parameters by value so that they live in the coroutine frame: the callable and its
    // captures must last through each suspension of the routine it made.
    static host::Routine Wrap(std::function<host::Routine()> make, std::shared_ptr<RoutineRun> run) {
        try {
            co_await make();
        } catch (const std::exception& e) {
            // Catches what derives from std::exception. The flag below is then set on this path as
            // well as on the normal one, which ends the pumping.
            run->error = e.what();
        }
        run->done = true;
    }
};

}  // namespace contenttest
