/*
 * Runs Lua code that starts downloads and checks the outcome from both sides: the events the
 * scripts noted, and the files, request counts and native settings seen from C++. A typical test
 * serves bodies on the loopback server, hands addresses and paths over as Lua globals, runs a
 * script and then pumps frames. The pumping has to come before the events are read, because
 * callbacks wait for the main thread to drain them. Settings written through H.DownloadConfig stay
 * in force for later scripts of the same test.
 */
#include <algorithm>
#include <set>
#include <thread>

#include "content/ContentBindings.h"
#include "framework/FrameworkBindings.h"
#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "update/DownloadHandler.h"
#include "update/HttpBindings.h"
#include "update/UpdateBindings.h"
#include "update/UpdateFixture.h"

namespace updatetest {
namespace {

// Appends the four raw bytes of the value in the byte order of the machine running the test. The
// pack index below is built from these.
void Int(std::string& out, int32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// The threaded downloader as the game scripts reach it: real Lua over the
// bindings, a download host on a host whose frames the test pumps, and a
// loopback server. Scripts note what they see in the global list `events`;
// `OnMainThread()` tells them whether they run on the test's thread.
class HttpScriptTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        auto object = driver.Host().CreateObject("App");
        host = object->AddComponent<DownloadHost>();
        // Scripts reach the host through DownloadHost.Instance, so it must be registered before
        // any of them runs.
        DownloadHost::SetInstance(host.get());
        lua = std::make_unique<luab::State>();
        FrameWork::RegisterFrameworkBindings(*lua);
        FrameWork::RegisterContentBindings(*lua);
        FrameWork::RegisterUpdateBindings(*lua);
        luab::DelegateFactory factory;
        FrameWork::AddHttpDelegates(factory);
        factory.Init(*lua);
        // The id is captured by value, so the function keeps working after SetUp returns. Called
        // from a worker, it compares that worker's id with this one and gives false.
        const auto main = std::this_thread::get_id();
        luab::Module(*lua).Function("OnMainThread", [main] { return std::this_thread::get_id() == main; });
        Run(R"(
            H = FrameWork.HttpDownLoad
            events = {}
            function note(s) events[#events + 1] = s end
        )");
    }
    void TearDown() override {
        // One test destroys the host itself, hence the check. The host goes while the Lua state
        // still exists, since its lists can hold script functions; the state is reset last for the
        // same reason.
        if (host && !host->IsDestroyed()) driver.Host().DestroyImmediate(host->Object());
        DownloadHost::SetInstance(nullptr);
        UpdateTest::TearDown();
        lua.reset();
    }

    std::vector<luab::Value> Run(const std::string& code) { return lua->DoString(code); }
    // Takes an expression, not statements, because "return" is put in front. An expression that
    // yields no value at all makes at(0) throw.
    luab::Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }
    std::string ErrorOf(const std::string& code) {
        // pcall gives false and the message on failure, and select(2, ...) keeps the message. When
        // the code succeeds without returning anything, nothing is left to select and the result
        // is the empty string, so a search for an expected fragment fails.
        return Eval("select(2, pcall(function() " + code + " end)) or ''").AsString();
    }
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        const int64_t n = Eval("#events").AsInteger();
        // Lua lists start at 1, so events[1] becomes element 0 here.
        for (int64_t i = 1; i <= n; ++i) out.push_back(Eval("events[" + std::to_string(i) + "]").AsString());
        return out;
    }
    bool HasEvent(const std::string& event) {
        auto all = Events();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Frames until `done`, with a deadline in time rather than in frames:
    // workers on a loaded machine take what they take.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout = 30s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before the first frame, so one that already holds pumps nothing.
        // The deadline is looked at only after the condition has failed.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver.PumpFrames(1);
        }
        return true;
    }
    // Declares a Lua global string.
    void Global(const std::string& name, const std::string& value) { Run(name + " = " + Quoted(value)); }
    // A long bracket keeps quotes and backslashes literal. The text must not contain the closing
    // bracket itself, and Lua would drop a newline at its very start.
    static std::string Quoted(const std::string& text) { return "[==[" + text + "]==]"; }

    // Declared first, so it is destroyed last, after the host pointer and the Lua state.
    testsupport::HostDriver driver{"http-script"};
    std::shared_ptr<DownloadHost> host;
    std::unique_ptr<luab::State> lua;
};

TEST_F(HttpScriptTest, DataAndFileDownloadsReturnWhenDoneAndReportOnTheMainThreadAtTheNextFrame) {
    const std::string data = LoopbackHttpServer::RandomBody(3000, 1);
    const std::string file = LoopbackHttpServer::RandomBody(256 * 1024, 2);
    server.Serve("/data", data);
    server.Serve("/file", file);
    Global("DATA_URL", server.Url("/data"));
    Global("FILE_URL", server.Url("/file"));
    Global("FILE_PATH", dir + "/files/f.bin");
    Global("FILE_MD5", LoopbackHttpServer::Md5Hex(file));
    // The record passed in must come back to the callback as an equal Lua value, which info ==
    // record checks. A progress report off the main thread adds an extra event, and that would
    // break the exact lists compared below.
    Run(R"(
        H.DownloadConfig.SpeedLimit = 0
        local d = H.HttpFacade.DownloadDataAsync(DATA_URL, function(state, info)
            note("data " .. tostring(state) .. " " .. #info.Buffer .. " " .. tostring(OnMainThread()))
            dataBuffer = info.Buffer
        end, nil)
        note("data returned " .. tostring(d.DownloadComplete))

        local record = H.DownloadInfoFactory.GetDownloadInfoFile(FILE_URL, FILE_PATH)
        record.MD5 = FILE_MD5
        progress = {}
        local callback = H.DownloadCallback(
            function(state, info) note("file " .. tostring(state) .. " " .. tostring(OnMainThread()) .. " " .. tostring(info == record)) end,
            function(n, total)
                if not OnMainThread() then note("progress off the main thread") end
                progress[#progress + 1] = tonumber(n)
                progressTotal = tonumber(total)
            end)
        H.HttpFacade.DownloadFileAsync(record, callback, nil, nil)
        note("file returned " .. tostring(record.DownloadComplete) .. " " .. tostring(record.DownloadedLength))
    )");
    // Both ran to their end inside the calls; their reports wait for a drain.
    EXPECT_EQ(Events(), (std::vector<std::string>{"data returned true", "file returned true 262144"}));

    // Two notes made when the calls returned plus one end report for each download make four.
    ASSERT_TRUE(PumpUntil([&] { return Events().size() == 4; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"data returned true", "file returned true 262144",
                                                  "data true 3000 true", "file true true true"}));
    EXPECT_EQ(Eval("dataBuffer").AsString(), data);
    EXPECT_EQ(ReadAll(dir + "/files/f.bin"), file);
    const int64_t reports = Eval("#progress").AsInteger();
    // More than two reports means at least one lies between the opening 0 and the closing 262144.
    ASSERT_GT(reports, 2);
    EXPECT_EQ(Eval("progress[1]").AsInteger(), 0);
    EXPECT_EQ(Eval("progress[#progress]").AsInteger(), 262144);
    EXPECT_EQ(Eval("progressTotal").AsInteger(), 262144);
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(
        Eval("(function() for i = 2, #progress do if progress[i] < progress[i - 1] then return false end end "
             "return true end)()")
            .AsBool());
}

TEST_F(HttpScriptTest, TheSettingsTheScriptsWriteAreTheOnesTheDownloadsUse) {
    struct Setting {
        const char* name;
        int64_t value;
        std::function<int64_t()> native;
    };
    // The values all differ, so a name bound to a neighbouring setting shows up as a mismatch.
    const std::vector<Setting> settings{
        {"RetryCount", 3, [] { return DownloadConfig::RetryCount.load(); }},
        {"BufferSize", 8192, [] { return DownloadConfig::BufferSize.load(); }},
        {"SpeedLimit", 262144, [] { return DownloadConfig::SpeedLimit.load(); }},
        {"Timeout", 2500, [] { return DownloadConfig::Timeout.load().count(); }},
        {"ReadWriteTimeout", 1500, [] { return DownloadConfig::ReadWriteTimeout.load().count(); }},
        {"TimeoutMS", 700, [] { return DownloadConfig::TimeoutMS.load(); }},
        {"ReadWriteTimeoutMs", 900, [] { return DownloadConfig::ReadWriteTimeoutMs.load(); }},
        {"SpeedSampleInterval", 20, [] { return DownloadConfig::SpeedSampleInterval.load(); }},
    };
    // Each value is written from Lua, read natively and read back from Lua. The loop leaves them
    // in place, and the RetryCount of 3 is what the download without an MD5 runs with below.
    for (const auto& s : settings) {
        const std::string path = std::string("H.DownloadConfig.") + s.name;
        Run(path + " = " + std::to_string(s.value));
        EXPECT_EQ(s.native(), s.value) << s.name;
        EXPECT_EQ(Eval(path).AsInteger(), s.value) << s.name;
    }

    // A file without an MD5 never completes: RetryCount attempts, then false.
    server.Serve("/nomd5", "body");
    server.Serve("/slow", "body", HttpBehaviour{.headerDelayMs = 1000});
    Global("NOMD5", server.Url("/nomd5"));
    Global("SLOW", server.Url("/slow"));
    Global("TARGET", dir + "/t.bin");
    Run(R"(
        H.DownloadConfig.SpeedLimit = 0
        local r = H.HttpFacade.DownloadFileAsync(NOMD5, TARGET, function(state) note("nomd5 " .. tostring(state)) end, nil)
        note("nomd5 returned " .. tostring(r.DownloadComplete))
    )");
    EXPECT_EQ(server.RequestCount("/nomd5"), 3u);
    // The body did arrive on each attempt, yet a download that fails must leave nothing at the
    // target path.
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.bin"));

    // Headers later than TimeoutMS end a single attempt quickly.
    const auto start = std::chrono::steady_clock::now();
    // RetryCount drops to 1 so that the time measured covers a single attempt and no repeats.
    Run(R"(
        H.DownloadConfig.RetryCount = 1
        H.DownloadConfig.TimeoutMS = 200
        local d = H.HttpFacade.DownloadDataAsync(SLOW, function(state) note("slow " .. tostring(state)) end, nil)
        note("slow returned " .. tostring(d.DownloadComplete))
    )");
    // The server holds its headers back for 1000 ms, so returning in under 900 shows that the call
    // gave up at its 200 ms limit instead of waiting for them.
    EXPECT_LT(MsSince(start), 900.0);
    // The server may pick the abandoned request up late on a busy machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (server.RequestCount("/slow") < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.RequestCount("/slow"), 1u);
    // Both return notes come first because the end reports were held back until these frames,
    // although each download had already failed inside its call.
    ASSERT_TRUE(PumpUntil([&] { return Events().size() == 4; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"nomd5 returned false", "slow returned false",
                                                  "nomd5 false", "slow false"}));
}

TEST_F(HttpScriptTest, AListStartedByAScriptReportsEachFileThenItsEndOnTheMainThread) {
    std::string records = "{";
    uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "list/" + std::to_string(i) + ".bndl";
        // The sizes are 40000, 41000, 42000 and 43000 bytes, 166000 in all. Different sizes and
        // seeds keep the files distinct.
        const std::string body = LoopbackHttpServer::RandomBody(40000 + 1000 * i, 10 + i);
        total += body.size();
        server.Serve("/" + name, body);
        RegisterBundle(name, body);
        // Each entry holds address, target path, trimmed path and MD5, which the script reads as
        // s[1] to s[4]. Lua accepts the comma left after the last entry.
        records += "{" + Quoted(server.Url("/" + name)) + ", " + Quoted(dir + "/save/" + name) + ", " +
                   Quoted(name) + ", " + Quoted(LoopbackHttpServer::Md5Hex(body)) + "},";
    }
    Run("SPECS = " + records + "}");
    Run(R"(
        H.DownloadConfig.SpeedLimit = 0
        local records = {}
        for i, s in ipairs(SPECS) do
            local r = H.DownloadInfoFactory.GetDownloadInfoFile(s[1], s[2])
            r.TrimmedPath = s[3]
            r.MD5 = s[4]
            records[i] = r
        end
        progress = {}
        -- The callback types made by name, and a plain function, are both accepted.
        listCallback = H.DownloadListCallback(
            H.DownloadStateCallBack(function(state, info)
                note("end " .. info.TrimmedPath .. " " .. tostring(state) .. " " .. tostring(OnMainThread()))
            end),
            function(n) progress[#progress + 1] = tonumber(n) end)
        listCallback.TaskState = H.TaskStateCallBack(function(state)
            note("task " .. tostring(state) .. " " .. tostring(OnMainThread()))
        end)
        H.HttpFacade.DownloadFileList(records, listCallback, H.DownloadHandler(), 2)
        note("started")
    )");
    // Waits for success reported on the main thread. A list that failed would note "task false"
    // and run into the deadline here.
    ASSERT_TRUE(PumpUntil([&] { return HasEvent("task true true"); }));
    auto events = Events();
    // One "started", four file ends and one task end.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.front(), "started");
    EXPECT_EQ(events.back(), "task true true");
    // Two files download at a time, so their ends may come in any order. They are compared as a
    // set, while the first and last events are pinned by position.
    std::set<std::string> ends(events.begin() + 1, events.end() - 1);
    EXPECT_EQ(ends, (std::set<std::string>{"end list/0.bndl true true", "end list/1.bndl true true",
                                           "end list/2.bndl true true", "end list/3.bndl true true"}));
    EXPECT_LE(server.PeakInFlight(), 2);
    // The list's progress adds the files ended so far to the reporting one,
    // so at parallel 2 its last value may leave out the other file in flight.
    const auto last = static_cast<uint64_t>(Eval("progress[#progress]").AsInteger());
    EXPECT_LE(last, total);
    // At most one file can be missing from the last value, and the largest has 43000 bytes, so it
    // must reach at least 166000 - 43000 = 123000.
    EXPECT_GE(last, total - 43000);
    EXPECT_TRUE(
        Eval("(function() for i = 2, #progress do if progress[i] < progress[i - 1] then return false end end "
             "return true end)()")
            .AsBool());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(dir + "/save/list/" + std::to_string(i) + ".bndl")) << i;
}

// Builds a pack by hand: a four-byte index size, the index, then the bodies back to back. An index
// entry is a length byte, the name, a four-byte offset and a four-byte size. The scripts then read
// the index, fetch one member into memory and download two others as files.
TEST_F(HttpScriptTest, PackMembersAndADiffOutOfAPackFromTheScripts) {
    const std::vector<std::pair<std::string, std::string>> members{
        {"versiondata", "version bytes"},
        {"p/a.bndl", LoopbackHttpServer::RandomBody(5000, 21)},
        {"p/b.bndl", LoopbackHttpServer::RandomBody(7000, 22)}};
    std::string index, data;
    size_t indexSize = 0;
    // One length byte, the name, and eight bytes for offset and size: 20 + 17 + 17 = 54 for these
    // members. The size is needed before the index is built, because the offsets written into it
    // depend on it.
    for (auto& [name, body] : members) indexSize += 1 + name.size() + 8;
    // Offsets count from the start of the pack, so the first body lies at 4 + 54 = 58, behind the
    // size field and the index.
    int32_t offset = static_cast<int32_t>(4 + indexSize);
    for (auto& [name, body] : members) {
        // The length takes a single byte, so member names have to stay short.
        index += static_cast<char>(name.size());
        index += name;
        Int(index, offset);
        Int(index, static_cast<int32_t>(body.size()));
        offset += static_cast<int32_t>(body.size());
        data += body;
    }
    std::string pack;
    Int(pack, static_cast<int32_t>(index.size()));
    server.Serve("/pack", pack + index + data);
    RegisterBundle("p/a.bndl", members[1].second);
    RegisterBundle("p/b.bndl", members[2].second);
    Global("PACK", server.Url("/pack"));
    Global("SAVE", dir + "/packsave");
    // H.DownloadConfig is the settings table, while H.HttpFacade.DownloadConfig is the call that
    // fetches a pack's index. RetryCount is 1 only around the address that is not served, which
    // must give nil, and is raised again for the real downloads.
    Run(R"(
        H.DownloadConfig.SpeedLimit = 0
        local index = H.HttpFacade.DownloadConfig(PACK, SAVE, nil)
        local a = index["p/a.bndl"]
        note("entry " .. a.TrimmedPath .. " " .. a.RequestRange[1] .. "-" .. a.RequestRange[2])
        H.DownloadConfig.RetryCount = 1
        note("missing " .. tostring(H.HttpFacade.DownloadConfig(PACK .. "x", nil) == nil))
        H.DownloadConfig.RetryCount = 20
        H.HttpFacade.DownloadVersionData(PACK, "versiondata", function(state, info)
            note("member " .. tostring(state) .. " " .. info.Buffer)
        end, nil)
        local diff = FrameWork.VersionDiffFile({
            FrameWork.AssetBundleVersionControl.GetAssetBundleInfo("p/a.bndl"),
            FrameWork.AssetBundleVersionControl.GetAssetBundleInfo("p/b.bndl")})
        local callback = H.DownloadListCallback(nil, nil, function(state) note("pack list " .. tostring(state)) end)
        packHandle = H.HttpFacade.DownloadPackFileList(PACK, SAVE, diff, callback, 2)
    )");
    // The 13 bytes of "versiondata" come first, so this is 58 + 13 = 71. The range includes both
    // ends, so 5000 bytes from 71 end at 5070, which is why 4999 is added below.
    const int32_t aOffset = static_cast<int32_t>(4 + indexSize + members[0].second.size());
    ASSERT_TRUE(PumpUntil([&] { return HasEvent("pack list true"); }));
    // The first two events are noted while the script runs; the other two arrive with the frames.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  "entry p/a.bndl " + std::to_string(aOffset) + "-" + std::to_string(aOffset + 4999),
                  "missing true", "member true version bytes", "pack list true"}));
    EXPECT_EQ(ReadAll(dir + "/packsave/p/a.bndl"), members[1].second);
    EXPECT_EQ(ReadAll(dir + "/packsave/p/b.bndl"), members[2].second);
    EXPECT_TRUE(Eval("packHandle ~= nil").AsBool());
}

TEST_F(HttpScriptTest, MisuseRaisesAScriptErrorAndChangesNothing) {
    server.Serve("/f", "body");
    Global("URL", server.Url("/f"));
    // Each pair is a script statement and a fragment its error must contain. Only a fragment is
    // compared, so the rest of the message may vary.
    const std::vector<std::pair<std::string, std::string>> cases{
        // A file download needs a target.
        {"H.HttpFacade.DownloadFileAsync(H.DownloadInfoFactory.GetDownloadInfoFile(URL, nil), nil)",
         "download file path is null"},
        {"FrameWork.DownloadHost.Instance:AddDownloadList(nil)", "no list given"},
        {"H.DownloadInfoFactory.GetDownloadInfoData(URL).RequestRange = {1, 2, 3}", "RequestRange"},
        {"H.HttpFacade.DownloadDataAsync(URL, 'not a handle')", "no overload"},
    };
    for (const auto& [code, fragment] : cases) {
        const std::string error = ErrorOf(code);
        EXPECT_NE(error.find(fragment), std::string::npos) << code << " -> " << error;
    }
    // None of the refused calls may leave a list behind on the host.
    EXPECT_TRUE(host->DownloadLists().empty());
    // A range takes two bounds or nil. Here it is given at creation and then cleared, and it must
    // read back as nil.
    Run("r = H.DownloadInfoFactory.GetDownloadInfoData(URL, 1, 2) r.RequestRange = nil");
    EXPECT_TRUE(Eval("r.RequestRange == nil").AsBool());
}

TEST_F(HttpScriptTest, NetworkListenersFromTheScriptsHearEachChangeOnceUntilTakenOff) {
    // Settles the host on state 2 before anyone listens, so that the first change heard has a
    // known starting value.
    driver.Host().App().reachability = 2;
    driver.PumpFrames(1);
    // A plain function and a typed callback are assigned together. Reading the property back must
    // give both, with the plain function still equal to the original.
    Run(R"(
        function heard(before, now) note("net " .. before .. " " .. now .. " " .. tostring(OnMainThread())) end
        local h = FrameWork.DownloadHost.Instance
        h.NetworkStateChangedEvent = { heard, FrameWork.NetworkStateChangedCallBack(function() note("typed") end) }
        note("listeners " .. #h.NetworkStateChangedEvent .. " " .. tostring(h.NetworkStateChangedEvent[1] == heard))
    )");
    struct Step {
        int reachability;
        std::vector<std::string> heard;
    };
    // The steps go from 2 to 1, stay at 1, then go from 1 to 0. The middle one must be silent,
    // since setting the same value is no change.
    for (const Step& step :
         std::vector<Step>{{1, {"net 2 1 true", "typed"}}, {1, {}}, {0, {"net 1 0 true", "typed"}}}) {
        Run("events = {}");
        driver.Host().App().reachability = step.reachability;
        driver.PumpFrames(1);
        EXPECT_EQ(Events(), step.heard) << step.reachability;
        // More frames without a change must not repeat the report.
        driver.PumpFrames(2);
        EXPECT_EQ(Events(), step.heard) << step.reachability;
    }
    EXPECT_EQ(Eval("FrameWork.DownloadHost.Instance.NetworkReachabilityValue").AsInteger(), 0);
    // Assigning an empty table removes every listener, so the move from 0 to 2 that follows goes
    // unheard.
    Run("events = {} FrameWork.DownloadHost.Instance.NetworkStateChangedEvent = {}");
    driver.Host().App().reachability = 2;
    driver.PumpFrames(2);
    EXPECT_TRUE(Events().empty());
}

// A list's state is shared with its workers, which may end after the list
// is gone; the script functions in its callback must still be released on
// the main thread (the state queues a release from a worker until the main
// thread drains it, as the looper does each frame), and released for good.
TEST_F(HttpScriptTest, ScriptCallbacksOfAListTornDownMidwayAreReleasedAfterTheWorkersEnd) {
    // Taken before the script runs, so references the fixture already holds do not count.
    const int baseline = lua->LiveRefCount();
    for (int i = 0; i < 3; ++i) {
        const std::string name = "stall/" + std::to_string(i);
        const std::string body = LoopbackHttpServer::RandomBody(100000, 30 + i);
        // The server stalls for 20 seconds after 8192 of the 100000 bytes, which keeps the workers
        // in mid-download when the host is destroyed.
        server.Serve("/" + name, body, HttpBehaviour{.stallAfter = 8192, .stallMs = 20000});
        RegisterBundle(name, body);
    }
    Global("BASE", server.Url("/stall/"));
    Global("SAVE", dir + "/stall/");
    Run(R"(
        H.DownloadConfig.SpeedLimit = 0
        local records = {}
        for i = 0, 2 do
            local r = H.DownloadInfoFactory.GetDownloadInfoFile(BASE .. i, SAVE .. i)
            r.TrimmedPath = "stall/" .. i
            records[#records + 1] = r
        end
        local callback = H.DownloadListCallback(function() note("end") end, function() note("bytes") end,
                                                function(state) note("task " .. tostring(state)) end)
        H.HttpFacade.DownloadFileList(records, callback, nil, 3)
    )");
    // The first progress note proves that a transfer is under way before the teardown.
    ASSERT_TRUE(PumpUntil([&] { return HasEvent("bytes"); }));
    Run("collectgarbage('collect')");
    // After a full collection, what is left above the baseline is the three functions of the one
    // callback object. The count does not grow with the three records, which share it.
    EXPECT_EQ(lua->LiveRefCount(), baseline + 3);

    // The order matters. Destroying the host ends its list, and joining the retired workers makes
    // sure none of them still holds the list's state. Only then can the last releases be in the
    // queue, and DrainReleases frees them on this thread. Counting before that could still find
    // references waiting.
    driver.Host().DestroyImmediate(host->Object());
    FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
    Drain();
    lua->DrainReleases();
    EXPECT_EQ(lua->LiveRefCount(), baseline);
    // A list torn down midway must not be reported to the script as a success.
    EXPECT_FALSE(HasEvent("task true"));
}

}  // namespace
}  // namespace updatetest
