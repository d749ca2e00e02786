/*
 * Drives the simple web requests from Lua and from C++ against a local server and checks which
 * callback fires, with what value and how often. The Lua helpers set up by the fixture start a
 * request by its class name and write each callback into the global list `calls`, which the C++
 * helpers read back as strings. Bodies that decode end in the done callback, and damaged ones in
 * the failed callback with nil. The request just started stays in the Lua global `r`, so a test
 * should dispose it before it starts another.
 */
#include "WebRequestFixture.h"
#include "update/PackageConfigRequest.h"
#include "update/TextWebRequest.h"
#include "update/VersionDataFileWebRequest.h"

namespace updatetest {
namespace {

using testsupport::HttpBehaviour;

// The simple requests as the hot-update scripts use them, through real Lua.
class SimpleWebRequestTest : public WebRequestFixture {
protected:
    void SetUp() override {
        WebRequestFixture::SetUp();
        // Describe turns a callback's value into short text: strings as they are, nil as 'nil',
        // and objects by the class name found in their tostring form. Start may use it before its
        // definition because Lua looks up globals only when the callback runs.
        Run(R"(
            calls = {}
            function note(text) calls[#calls+1] = text end
            function Start(kind, url)
                local r = FrameWork[kind]()
                r.OnLuaTaskDone = function(v) note('done ' .. Describe(v)) end
                r.OnLuaTaskFailed = function(v) note('failed ' .. Describe(v)) end
                r:Run(url)
                return r
            end
            function Describe(v)
                if type(v) == 'string' then return v end
                if v == nil then return 'nil' end
                local name = tostring(v)
                if name:find('DownFileInfo') then return 'record' end
                if name:find('AssetBundleVersionInfo') then return 'version ' .. v.PackageVersion end
                if name:find('AssetPackageConfig') then return 'config' end
                return name
            end
        )");
    }
    int Calls() { return static_cast<int>(Eval("#calls").AsInteger()); }
    std::string Call(int i) { return Eval("calls[" + std::to_string(i) + "]").AsString(); }
    std::vector<std::string> AllCalls() {
        std::vector<std::string> out;
        // Lua lists start at 1, so the loop includes the count itself.
        for (int i = 1; i <= Calls(); ++i) out.push_back(Call(i));
        return out;
    }
    // Runs `kind` on `path` from the scripts and waits for `reports` reports
    // and then 40 frames more, so that late extra reports would show.
    std::vector<std::string> RunKind(const std::string& kind, const std::string& path, int reports) {
        // Emptying `calls` first keeps the reports of an earlier request out of this result.
        Run("calls = {} r = Start('" + kind + "', '" + server.Url(path) + "')");
        // A timeout fails the test but does not stop it; the reports that did arrive are still
        // returned for the caller's comparison.
        EXPECT_TRUE(PumpUntil([&] { return Calls() >= reports; })) << kind << " " << path;
        Frames(40);
        return AllCalls();
    }
};

TEST_F(SimpleWebRequestTest, EachKindDecodesItsBodyOrTakesTheFailurePath) {
    const std::string version = VersionBytes(7);
    server.Serve("/text", "abc");
    server.Serve("/version", version);
    // Cutting three bytes off valid version data makes the download succeed and the decoding fail.
    server.Serve("/truncated", version.substr(0, version.size() - 3));
    server.Serve("/config", ConfigBytes("/dlc1"));
    server.Serve("/garbage", "not a configuration");
    server.Serve("/empty", "");
    server.Serve("/missing", "", HttpBehaviour{.status = 404});
    struct Case {
        std::string kind;
        std::string path;
        std::vector<std::string> calls;
    };
    // The empty body still counts as done for DownFileWebRequest, which hands over the download
    // record without decoding anything.
    const std::vector<Case> cases{
        {"TextWebRequest", "/text", {"done abc"}},
        {"VersionDataFileWebRequest", "/version", {"done version 7"}},
        {"VersionDataFileWebRequest", "/truncated", {"failed nil"}},
        {"PackageConfigRequest", "/config", {"done config"}},
        {"PackageConfigRequest", "/garbage", {"failed nil"}},
        {"DownFileWebRequest", "/empty", {"done record"}},
        {"WebVersionRequest", "/version", {"done version 7"}},
        {"WebVersionRequest", "/truncated", {"failed nil"}},
        {"WebPackageConfigRequest", "/config", {"done config"}},
        {"WebPackageConfigRequest", "/garbage", {"failed nil"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.path);
        // Waits for as many reports as are expected; an extra one arriving in the following frames
        // makes the lists differ.
        EXPECT_EQ(RunKind(c.kind, c.path, static_cast<int>(c.calls.size())), c.calls);
        // Must come before the next case, which overwrites `r` with a new request.
        Run("r:Dispose()");
    }
    // A list-based request's object went with its list.
    Frames(1);
    EXPECT_EQ(centre->Object()->transform().ChildCount(), 0u);
}

TEST_F(SimpleWebRequestTest, FailedDownloadsReportOnceOnACentreAndTwiceOnAList) {
    server.Serve("/missing", "", HttpBehaviour{.status = 404});
    // The centre's 31 attempts, then one failure report and no done.
    EXPECT_EQ(RunKind("TextWebRequest", "/missing", 1), std::vector<std::string>{"failed nil"});
    EXPECT_EQ(server.RequestCount("/missing"), 31u);
    Run("r:Dispose()");
    // The list's 22 attempts: its failure notice, then its done notice
    // without a body.
    server.ClearLog();
    EXPECT_EQ(RunKind("WebVersionRequest", "/missing", 2),
              (std::vector<std::string>{"failed nil", "failed nil"}));
    // The log was cleared after the first kind, so this counts the list's attempts alone and not
    // 31 + 22 = 53.
    EXPECT_EQ(server.RequestCount("/missing"), 22u);
    // The body of a DownFileWebRequest arrives unchecked; its failure carries the record.
    EXPECT_EQ(RunKind("DownFileWebRequest", "/missing", 1), std::vector<std::string>{"failed record"});
}

TEST_F(SimpleWebRequestTest, TwoArgumentRunAndDisposeOfAnUnrunRequestDoNothing) {
    // Covers Run with a second argument, Dispose on a request that has no loader, and Run on the
    // plain base kind. The frames pumped afterwards give a wrongly started request time to show up
    // in Sent().
    Run(R"(
        r = FrameWork.TextWebRequest()
        r:Run('http://127.0.0.1:1/x', 'name')
        r:Dispose()
        plain = FrameWork.SimpleWebRequest()
        plain:Run('http://127.0.0.1:1/x')
    )");
    Frames(3);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_TRUE(Eval("r.Loader == nil and r.url == ''").AsBool());
}

TEST_F(SimpleWebRequestTest, NativeCallbacksRunBeforeTheScriptsAndTheTargetComesFirst) {
    server.Serve("/version", VersionBytes(9));
    server.Serve("/broken", "xx");
    for (const std::string path : {"/version", "/broken"}) {
        SCOPED_TRACE(path);
        auto request = std::make_shared<FrameWork::VersionDataFileWebRequest>();
        // This vector takes the native reports; the Lua global of the same name takes the script's
        // report. They are separate and checked separately.
        std::vector<std::string> order;
        request->SetTaskDone(
            [&](const auto& v) { order.push_back("native done " + std::to_string(v->PackageVersion)); });
        request->SetTaskFailed([&] { order.push_back("native failed"); });
        // With a target set, the script callbacks receive it as their first argument, ahead of the
        // decoded value; `self.name` proves which object came in.
        request->LuaTarget = Run("t = {name = 'target'} return t").at(0).AsRef();
        request->OnLuaTaskDone = Run("return function(self, v) order = self.name end").at(0).AsRef();
        request->OnLuaTaskFailed =
            Run("return function(self) order = self.name .. ' failed' end").at(0).AsRef();
        // Without this the global would still hold the text from the previous path.
        Run("order = nil");
        request->Run(server.Url(path));
        EXPECT_EQ(request->url, server.Url(path));
        ASSERT_TRUE(PumpUntil([&] { return !order.empty(); }));
        // The wait above watches the native report only; these frames leave time for a repeated
        // one, which the exact comparison below would catch.
        Frames(5);
        const bool ok = path == std::string("/version");
        EXPECT_EQ(order, std::vector<std::string>{ok ? "native done 9" : "native failed"});
        EXPECT_EQ(Eval("order").AsString(), ok ? "target" : "target failed");
        // The callbacks refer to `order`, which ends with this pass of the loop, so the request is
        // disposed within it.
        request->Dispose();
        EXPECT_EQ(request->Loader, nullptr);
    }
}

}  // namespace
}  // namespace updatetest
