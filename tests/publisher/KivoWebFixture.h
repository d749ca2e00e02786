#pragma once
// The bridge fixture with the web services' set-up: a game item in a chosen
// data centre, the storage and report settings pointed at loopback servers,
// a game id, and helpers to make gzip bodies and to pump frames until an
// answer has come.
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <zlib.h>

#include "KivoBridgeFixture.h"
#include "platform/host/WebRequest.h"
#include "publisher/KivoInGameReporting.h"
#include "publisher/KivoStorageService.h"
#include "publisher/KivoWebPost.h"
#include "support/LoopbackHttpServer.h"

namespace publishertest {

constexpr const char* kGameId = "G-7781";
// Eight characters like the publisher's; it must never show in a log.
constexpr const char* kSigningKey = "Zq8#kP2w";

inline std::string Gzip(const std::string& plain) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, plain.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int code = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (code != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KivoWebFixture : public KivoBridgeFixture {
protected:
    void SetUp() override {
        KivoBridgeFixture::SetUp();
        Channel(2);
        AddAsset("GameConfig",
                 {{"Android", gameItems.is_null() ? nlohmann::json::array({GameItem("SG")}) : gameItems}});
        bridge = KivoSDK::shareInstance();
        bridge->mGameID = kGameId;
        settings.Set("storage.baseUrl.sg", storage.BaseUrl());
        settings.Set("storage.signingKey", kSigningKey);
        settings.Set("reports.complaintBaseUrl", reports.BaseUrl());
        settings.Set("reports.scoreBaseUrl", secureReports.BaseUrl());
        FrameWork::ServiceSettings::Install(settings);
        host::WebRequest::SetCaCertificateFile(testsupport::TestCertificates::Get().caFile);
    }
    void TearDown() override {
        host::WebRequest::SetCaCertificateFile("");
        KivoWebPost::RequestTimeoutSeconds = 0;
        bridge.reset();
        KivoBridgeFixture::TearDown();
    }
    static nlohmann::json GameItem(const std::string& dataCenter) {
        auto item = Entry(0, kGameId);
        item["DataCenter"] = dataCenter;
        return item;
    }
    void Setting(const std::string& key, const std::string& value) {
        settings.Set(key, value);
        FrameWork::ServiceSettings::Install(settings);
    }
    // Frames, 1 ms apart, until `done`; false after 20 s.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            driver->PumpFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    size_t CountLogged(const std::string& fragment) const {
        size_t count = 0;
        for (const auto& line : logs.Lines())
            if (line.text.find(fragment) != std::string::npos) ++count;
        return count;
    }
    // The last POST the server saw.
    static testsupport::HttpPostRecord LastPost(const testsupport::LoopbackHttpServer& server) {
        auto posts = server.Posts();
        return posts.empty() ? testsupport::HttpPostRecord{} : posts.back();
    }
    // No captured line holds any of these.
    void ExpectNoneLogged(const std::vector<std::string>& secrets) {
        for (const auto& line : logs.Lines())
            for (const auto& secret : secrets)
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }

    testsupport::LoopbackHttpServer storage;
    testsupport::LoopbackHttpServer reports;
    testsupport::LoopbackHttpServer secureReports{testsupport::TestCertificates::Get()};
    FrameWork::ServiceSettings settings;
    // The configuration's Android items for SetUp; one in "SG" when null.
    nlohmann::json gameItems;
    std::shared_ptr<KivoSDK> bridge;
};

// What one storage call answered.
struct StorageAnswer {
    bool called = false;
    bool successed = false;
    std::optional<KivoStorageService::WebRequestReturn> reply;
    bool mainThread = false;

    KivoStorageService::RequestCallback Callback() {
        const auto main = std::this_thread::get_id();
        return [this, main](bool ok, std::optional<KivoStorageService::WebRequestReturn> r) {
            called = true;
            successed = ok;
            reply = std::move(r);
            mainThread = std::this_thread::get_id() == main;
        };
    }
};

}  // namespace publishertest
