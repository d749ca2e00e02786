// A script uploads bytes, downloads them back and sends a score, each
// answer reaching its Lua callback on a later frame; and no flow of the web
// services writes the signing key, the gift-code token or a form body to
// any log.
#include "KivoWebFixture.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "publisher/PublisherBindings.h"
#include "support/KitHarness.h"

namespace publishertest {
namespace {

using testsupport::HttpPostRecord;
using testsupport::HttpPostRoute;

// Runs the web services end to end against loopback servers, once from a Lua script and once from
// native calls. Requests are started first, and their answers arrive only while `PumpUntil` pumps
// frames, so nothing may be checked for a result before that. The script test chains upload,
// download and score, each started from the previous callback. The logging test starts ten
// requests with mixed outcomes, waits for all the answers and then searches every captured line
// for marker texts.
class KivoWebServiceScriptTest : public KivoWebFixture {};

TEST_F(KivoWebServiceScriptTest, AScriptUploadsDownloadsBackAndSendsAScore) {
    // The store keeps what it receives and serves it back gzipped.
    storage.ServePost("/protracted/push.php", HttpPostRoute{.answer = [this](const HttpPostRecord& post) {
                          // Handles the upload by publishing the received bytes under the uploaded
                          // name: "lua.bin" becomes "/files/lua.bin.gz". This happens before the
                          // reply is built, so the address in `data` already works when the script
                          // downloads it.
                          const auto* video = post.Find("video");
                          const std::string path = "/files/" + video->fileName + ".gz";
                          storage.Serve(path, Gzip(video->value));
                          return R"({"errcode":0,"errmsg":"","data":")" + storage.Url(path) + R"("})";
                      }});
    secureReports.ServePost("/score/do", HttpPostRoute{.body = R"({"error":{"code":0,"message":""}})"});

    luab::State state;
    // The bindings must be registered before the script runs, since it uses `KivoStorageService`
    // and `KivoInGameReporting` as globals.
    luab::RegisterHostBindings(state);
    RegisterPublisherBindings(state);
    testsupport::PreloadKitHarness(state);
    // The payload is 5010 bytes, 10 from the literal and 5000 of filler. Its zero byte and its
    // byte 255 would expose any step that treats it as C text or re-encodes it. The variables are
    // globals so that later `DoString` calls can read them.
    state.DoString(R"(
        heard = {}
        done = false
        payload = "lua\0bytes\255" .. string.rep("x", 5000)
        local storage = KivoStorageService.shareInstance()
        storage:UploadFile(KivoStorageTime.None, "", function(ok, reply)
            heard[#heard + 1] = "upload " .. tostring(ok) .. " " .. reply.errcode
            storage:DownloadFile(reply.data, function(ok2, saved)
                heard[#heard + 1] = "download " .. tostring(ok2)
                local f = io.open(saved.data, "rb")
                back = f:read("*a")
                f:close()
                savedPath = saved.data
                KivoInGameReporting.shareInstance():ReportScore("nice", 5, function(ok3, r)
                    heard[#heard + 1] = "score " .. tostring(ok3) .. " " .. r.error.code
                    done = true
                end)
            end, "", true)
        end, "lua.bin", payload, true)
        return #heard
    )");
    // Nothing is answered inside the calls.
    EXPECT_EQ(state.DoString("return #heard")[0].AsInteger(), 0);
    // `done` is set in the last callback of the chain, so a failure in an earlier step shows up as
    // a timeout here.
    ASSERT_TRUE(PumpUntil([&] { return state.DoString("return done")[0].AsBool(); }));
    EXPECT_EQ(state.DoString("return table.concat(heard, ', ')")[0].AsString(),
              "upload true 0, download true, score true 0");
    // Compared inside Lua, where strings keep their zero bytes, so the whole content is covered.
    EXPECT_TRUE(state.DoString("return back == payload")[0].AsBool());
    // The download address ends in ".gz", but the unpacked file is saved without that ending.
    EXPECT_EQ(state.DoString("return savedPath")[0].AsString(),
              KivoStorageService::shareInstance()->mStoragePath + "lua.bin");
    EXPECT_EQ(LastPost(storage).Find("video")->fileName, "lua.bin");
    // The script's helpers agree with the native ones.
    EXPECT_EQ(state.DoString("return KivoInGameReporting.UrlEncode('a b')")[0].AsString(), "a%20b");
    EXPECT_TRUE(state.DoString("return KivoStorageService.GetMd5Hash(nil) == nil")[0].AsBool());
    EXPECT_EQ(state.DoString("return KivoStorageService.GetMd5Hash('')")[0].AsString(),
              "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(KivoWebServiceScriptTest, NoFlowLogsTheKeyTheTokenOrAFormBody) {
    std::vector<std::string> hostLines;
    // The host's log is a separate channel from the captured `logs`, so its handler must be in
    // place before the first request.
    Host().AddLogHandler(
        [&](const std::string& text, const std::string&, host::LogType) { hostLines.push_back(text); });
    const std::string token = "SSO-TOKEN-MARKER-51";
    const std::string content = "COMPLAINT-BODY-MARKER";
    const std::string cdkey = "CDKEY-MARKER-77";
    const std::string fieldValue = "FORM-FIELD-MARKER";
    // The routes mix good replies, error statuses and unreadable bodies, because failure paths log
    // more readily than successes.
    storage.ServePost("/push.php", HttpPostRoute{.body = R"({"errcode":0,"errmsg":"","data":"d"})"});
    storage.ServePost("/protracted/delete.php", HttpPostRoute{.status = 500});
    secureReports.ServePost("/cdkey", HttpPostRoute{.body = "ok"});
    reports.ServePost("/complain/do", HttpPostRoute{.body = "not json"});
    secureReports.ServePost("/score/do", HttpPostRoute{.status = 503});
    storage.Serve("/bad.bin.gz", "not gzip");

    auto service = KivoStorageService::shareInstance();
    auto reporting = KivoInGameReporting::shareInstance();
    int answers = 0;
    // The generic second parameter lets one counter serve callbacks with different reply types.
    auto count = [&answers](bool, auto) { ++answers; };
    service->UploadFile(KivoStorageTime::Three, "", count, "a.png", std::string(fieldValue), false);
    service->UploadFile(KivoStorageTime::None, "/missing/pic.png", count, "", std::nullopt, true);
    service->DeleteFile(fieldValue, count);
    service->DownloadFile(storage.Url("/bad.bin.gz"), count, "", true);
    service->SendCDKey(secureReports.Url("/cdkey"), token, "g", cdkey, count);
    service->SendCDKey(secureReports.Url("/cdkey-unrouted"), token, "g", cdkey, count);
    service->SendCDKey(storage.Url("/cdkey"), token, "g", cdkey, count);
    service->UtilWebRequestPost(storage.Url("/unrouted"),
                                std::map<std::string, std::string>{{"k", fieldValue}}, count);
    reporting->ReportComplain("t", "n", content, count);
    reporting->ReportScore(content, 4, count);
    // Ten is the number of requests started above, and failed ones must answer too. A request
    // added there needs this number raised: otherwise the wait ends early, or runs to its timeout
    // if one frame delivers two answers and skips ten.
    ASSERT_TRUE(PumpUntil([&] { return answers == 10; }));

    std::vector<std::string> all = hostLines;
    for (const auto& line : logs.Lines()) all.push_back(line.text);
    // With no lines captured, the search below would pass without having checked anything.
    EXPECT_FALSE(all.empty());
    // The field names are listed beside the values, so a logged form body is caught even if its
    // values were encoded or cut.
    const std::vector<std::string> secrets = {kSigningKey, token,        content, cdkey,
                                              fieldValue,  "sso_token=", "cdkey="};
    for (const auto& text : all)
        for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    // Host records are a third place where request details are kept, so they are searched for the
    // same texts.
    for (const auto& record : Host().Records().OfKind("webrequest"))
        for (const auto& secret : secrets)
            EXPECT_EQ(record.detail.find(secret), std::string::npos) << record.detail;
}

}  // namespace
}  // namespace publishertest
