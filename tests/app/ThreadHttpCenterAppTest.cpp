// The thread HTTP download centre as a manager of the application object:
// made there (the start-up does not make one), published and registered, so
// the application's frame dispatches its downloads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/GameApp.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"
#include "update/ThreadHttpDownLoadCenter.h"
#include "update/ThreadHttpDownTask.h"

namespace apptest {
namespace {

using FrameWork::DownFileInfo;
using FrameWork::HttpDownLoad::ThreadHttpDownLoadCenter;
using FrameWork::HttpDownLoad::ThreadHttpDownTask;
using testsupport::LoopbackHttpServer;

TEST(ThreadHttpCenterAppTest, TheApplicationFrameRunsTheCentreThatATaskReaches) {
    testsupport::HostDriver driver("thread-http-app");
    LoopbackHttpServer server;
    const std::string body = LoopbackHttpServer::RandomBody(64 * 1024, 3);
    server.Serve("/bundle.bin", body);
    const std::string dir = testsupport::MakeTempDir("thread-http-app");

    auto appObject = driver.Host().CreateObject("App");
    auto app = appObject->AddComponent<FrameWork::GameApp>();
    auto centre = appObject->AddComponent<ThreadHttpDownLoadCenter>();
    ThreadHttpDownLoadCenter::SetInstance(centre.get());
    app->AddManager(centre);

    auto task = std::make_shared<ThreadHttpDownTask>();
    int done = 0, steps = 0;
    task->OnTaskDone = [&done] { ++done; };
    task->OnTaskStep = [&steps](const FrameWork::DownFileInfoPtr&) { ++steps; };
    auto record = std::make_shared<DownFileInfo>();
    record->urlPath = server.Url("/bundle.bin");
    record->SavePath = dir + "/bundle.bin";
    record->CheckbyteLenght = -1;  // asked of the server
    record->CheckMD5Key = LoopbackHttpServer::Md5Hex(body);
    task->StartLoad(record);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done == 0 && std::chrono::steady_clock::now() < end) {
        driver.PumpFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(record->CheckbyteLenght, static_cast<int32_t>(body.size()));
    EXPECT_TRUE(std::filesystem::exists(record->SavePath));

    // Quitting ends the managers, the centre's workers with them.
    app->Exit();
    EXPECT_EQ(centre->WorkerCount(), 0u);
    ThreadHttpDownLoadCenter::SetInstance(nullptr);
    driver.Host().DestroyImmediate(appObject.get());
}

}  // namespace
}  // namespace apptest
