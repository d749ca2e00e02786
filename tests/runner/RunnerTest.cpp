// The runner as a user starts it: the packed sample game, headless, with
// and without a game server, and the demo echo server as that server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"

extern char** environ;

namespace runnertest {
namespace {

using namespace std::chrono_literals;

const std::string kBin = LUMARA_BINARY_DIR;

// A child program with its output in a file; stopped (SIGTERM) and reaped
// when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid <= 0 || m_exited) return;
        kill(m_pid, SIGTERM);
        Wait(10s);
    }
    bool Started() const { return m_pid > 0; }
    // Ends it at once, as a power cut would: no clean-up of any kind.
    void Kill() {
        if (m_pid <= 0 || m_exited) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_exited = true;
    }
    // The exit code, or -1 when it did not end in time (it is then killed).
    int Wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_exited = true;
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A listening socket on 127.0.0.1 that never accepts: the kernel completes
// the connection, nothing ever answers.
class SilentServer {
public:
    SilentServer() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 8);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::MakeTempDir("runner");
        device = dir + "/device";
    }
    // A device that has never run, for the next case of a table.
    void FreshDevice() { device = dir + "/device" + std::to_string(++m_devices); }

    // Runs the sample for 120 frames (4 s of game time, paced in real time);
    // counting frames rather than seconds leaves a loaded machine its time.
    // Answers the exit code and fills `log`.
    int RunSample(const std::vector<std::string>& extra, std::string& log) {
        double seconds = 0;
        return RunSampleFor({"--frames", "120"}, extra, log, seconds);
    }
    // The same for a run length of the caller's (`--frames N` or `--seconds
    // S`); `seconds` receives the wall time from start to exit.
    int RunSampleFor(const std::vector<std::string>& length, const std::vector<std::string>& extra,
                     std::string& log, double& seconds) {
        std::vector<std::string> args{kBin + "/apps/lumara/lumara",
                                      "--device",
                                      device,
                                      "--packaged",
                                      kBin + "/sample/packaged",
                                      "--builtin",
                                      kBin + "/sample/builtin"};
        args.insert(args.end(), length.begin(), length.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string output = dir + "/lumara.out";
        const auto start = std::chrono::steady_clock::now();
        Child lumara(args, output);
        EXPECT_TRUE(lumara.Started());
        const int code = lumara.Wait(120s);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        log = ReadFile(output);
        return code;
    }
    // The sample's content packed again as content version `version`, its
    // login module logging `loginLine` when it loads (unchanged when empty)
    // and its main scene holding one more object `sceneObject` (unchanged
    // when empty), into a fresh folder `name` below the test's; answers that
    // folder.
    std::string PackNextVersion(const std::string& name, const std::string& version,
                                const std::string& loginLine, const std::string& sceneObject = "") {
        namespace fs = std::filesystem;
        const std::string stage = dir + "/" + name + ".stage";
        const std::string out = dir + "/" + name;
        fs::copy(kBin + "/sample/stage", stage, fs::copy_options::recursive);
        if (!loginLine.empty()) {
            const std::string login = stage + "/lua/lua64/code/game/loginsence.lua.bytes";
            std::string code = ReadFile(login);
            const std::string tail = "\nreturn LoginSence";
            EXPECT_NE(code.rfind(tail), std::string::npos);
            code.insert(code.rfind(tail), "\nlog(\"" + loginLine + "\")");
            std::ofstream(login, std::ios::trunc) << code;
        }
        if (!sceneObject.empty()) {
            const std::string prefab = stage + "/scene/MainScene/MainScenePrefab.prefab";
            std::string scene = ReadFile(prefab);
            const std::string first = "{\"name\": \"Stage\"}";
            EXPECT_NE(scene.find(first), std::string::npos);
            scene.insert(scene.find(first), "{\"name\": \"" + sceneObject + "\"}, ");
            std::ofstream(prefab, std::ios::trunc) << scene;
        }
        std::string pack = ReadFile(stage + "/pack.json");
        const std::string installed = "\"resourceVersion\": \"1\"";
        EXPECT_NE(pack.find(installed), std::string::npos);
        pack.replace(pack.find(installed), installed.size(), "\"resourceVersion\": \"" + version + "\"");
        std::ofstream(stage + "/pack.json", std::ios::trunc) << pack;
        Child packer({kBin + "/tools/packer/lumara-pack", stage, out, "--config",
                      std::string(LUMARA_SOURCE_DIR) + "/sample/builtin/FrameWorkConfig.asset", "--quiet"},
                     dir + "/" + name + ".pack.out");
        EXPECT_EQ(packer.Wait(120s), 0) << ReadFile(dir + "/" + name + ".pack.out");
        return out;
    }
    // Serves a packed folder as a content server does: version data at the
    // base URL "/cdn/", bundles below "/cdn/android/<version>/".
    static void ServeContent(testsupport::LoopbackHttpServer& server, const std::string& folder,
                             const std::string& version) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), folder).generic_string();
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            server.Serve("/cdn/" + name, body);
            server.Serve("/cdn/android/" + version + "/" + name, body);
        }
    }
    // Requests for anything below "/cdn/android/": bundle downloads.
    static size_t BundleRequests(const testsupport::LoopbackHttpServer& server) {
        size_t count = 0;
        for (const auto& request : server.Requests())
            if (request.path.rfind("/cdn/android/", 0) == 0) ++count;
        return count;
    }
    // Fails at the first of `lines` not found after the one before it.
    static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines,
                              const std::string& what) {
        size_t at = 0;
        for (const auto& line : lines) {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << what << ": '" << line << "' after offset " << at << "\n"
                                                << log;
            at = found;
        }
    }
    // The echo server on a free port; its port once it listens (0 if it never did).
    int StartEcho(std::unique_ptr<Child>& echo) {
        const std::string portFile = dir + "/echo.port";
        echo = std::make_unique<Child>(std::vector<std::string>{kBin + "/apps/echo-server/echo-server",
                                                                "--port-file", portFile, "--seconds", "300"},
                                       dir + "/echo.out");
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(portFile)) return std::stoi(ReadFile(portFile));
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }
    // Packs the sample's next content version, whose login module logs one
    // line more, and serves it: version data at "/cdn/", bundles below
    // "/cdn/android/2/".
    void ServeNextVersion(testsupport::LoopbackHttpServer& server) {
        const std::string packed = PackNextVersion("server", "2", "content 2: the updated login module runs");
        ASSERT_FALSE(HasFailure());
        ServeContent(server, packed, "2");
    }
    static std::vector<std::string> GameServerLines(const std::string& log) {
        std::vector<std::string> out;
        for (const auto& line : Lines(log))
            if (line.rfind("game server: ", 0) == 0) out.push_back(line);
        return out;
    }

    std::string dir;
    std::string device;

private:
    int m_devices = 0;
};

TEST_F(RunnerTest, TheSampleConnectsToTheEchoServerSendsAFrameAndLogsItsEcho) {
    std::unique_ptr<Child> echo;
    const int port = StartEcho(echo);
    ASSERT_GT(port, 0) << ReadFile(dir + "/echo.out");
    const std::string address = "127.0.0.1:" + std::to_string(port);
    std::string log;
    EXPECT_EQ(RunSample({"--game-server", address}, log), 0) << log;
    EXPECT_EQ(
        GameServerLines(log),
        (std::vector<std::string>{
            "game server: connecting to " + address, "game server: connected (Socket ID：1 connectd)",
            "game server: sent frame 1001", "game server: frame 1001 came back: 42, hello from the sample"}))
        << log;
    EXPECT_NE(log.find("the sample game is running"), std::string::npos) << log;
    EXPECT_NE(ReadFile(dir + "/echo.out").find("connection from 127.0.0.1"), std::string::npos);
}

// Whether the server answers, stays silent or is not there, the game goes
// on and the run ends cleanly.
TEST_F(RunnerTest, WithoutAnAnsweringServerTheRunStillEndsCleanly) {
    SilentServer silent;
    SilentServer gone;
    const int refused = gone.Port();
    gone.Close();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const std::string quiet = "127.0.0.1:" + std::to_string(silent.Port());
    const std::string closed = "127.0.0.1:" + std::to_string(refused);
    const std::vector<Case> cases{
        {"no game server", {}, {}},
        {"silent",
         {"--game-server", quiet},
         {"game server: connecting to " + quiet, "game server: connected (Socket ID：1 connectd)",
          "game server: sent frame 1001"}},
        {"refused",
         {"--game-server", closed},
         {"game server: connecting to " + closed, "game server: connect failed (MSG_CONNECTFAILED)"}},
    };
    for (const auto& c : cases) {
        std::string log;
        EXPECT_EQ(RunSample(c.args, log), 0) << c.name << "\n" << log;
        EXPECT_EQ(GameServerLines(log), c.lines) << c.name << "\n" << log;
        EXPECT_NE(log.find("the sample game is running"), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find("lumara: ran "), std::string::npos) << c.name << "\n" << log;
    }
}

TEST_F(RunnerTest, AMalformedGameServerAddressIsRefusedBeforeAnythingStarts) {
    for (const char* bad : {"127.0.0.1", "127.0.0.1:", ":4000", "127.0.0.1:70000", "127.0.0.1:x1"}) {
        std::string log;
        EXPECT_EQ(RunSample({"--game-server", bad}, log), 2) << bad;
        EXPECT_NE(log.find("--game-server wants host:port"), std::string::npos) << bad << "\n" << log;
        EXPECT_EQ(log.find("Main.lua"), std::string::npos) << bad;
    }
}

// The hot-update step: a content server with the sample's next content
// version, whose login module logs one line more when it loads. The first
// start fetches it, restarts the scripts softly, and the new module runs.
TEST_F(RunnerTest, TheSampleUpdatesFromAContentServerAndRunsTheNewCodeAfterTheSoftRestart) {
    const std::string packed = PackNextVersion("server", "2", "content 2: the updated login module runs");
    ASSERT_FALSE(HasFailure());
    testsupport::LoopbackHttpServer server;
    ServeContent(server, packed, "2");

    std::string log;
    EXPECT_EQ(RunSample({"--content-server", server.Url("/cdn")}, log), 0) << log;
    const std::vector<std::string> order{"LoginSence.Init nil",
                                         "hot update: content 2, 1 bundles to fetch",
                                         "hot update: content 2 installed, restarting",
                                         "content 2: the updated login module runs",
                                         "LoginSence.Init 200",
                                         "the sample game is running"};
    size_t at = 0;
    for (const auto& line : order) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "'" << line << "' after offset " << at << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("content 2: the updated login module runs"),
              log.rfind("content 2: the updated login module runs"));
    EXPECT_EQ(server.RequestCount("/cdn/android/2/lua/lua64.bndl"), 1u);

    // The next start runs the installed update at once and fetches nothing.
    server.ClearLog();
    EXPECT_EQ(RunSample({"--content-server", server.Url("/cdn/")}, log), 0) << log;
    EXPECT_NE(log.find("hot update: content 2 is what is installed"), std::string::npos) << log;
    EXPECT_NE(log.find("content 2: the updated login module runs"), std::string::npos) << log;
    EXPECT_EQ(server.RequestCount("/cdn/android/2/lua/lua64.bndl"), 0u);
}

// The runner killed while the content server holds the update's bundle
// downloads (answers delayed, or bodies stalled after 4 KiB), after the
// version data was fetched and adopted: a start without a server runs the
// installed game, and a start with a healthy server installs the update.
TEST_F(RunnerTest, ARunnerKilledDuringTheUpdateStartsTheInstalledGameAndUpdatesLater) {
    testsupport::LoopbackHttpServer server;
    ASSERT_NO_FATAL_FAILURE(ServeNextVersion(server));
    const std::string bundle = "/cdn/android/2/lua/lua64.bndl";
    testsupport::HttpBehaviour delayed;
    delayed.headerDelayMs = 60000;
    testsupport::HttpBehaviour stalled;
    stalled.stallAfter = 4096;
    stalled.stallMs = 60000;
    for (const auto& [name, behaviour] :
         {std::pair{"headers delayed", delayed}, std::pair{"body stalled", stalled}}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir + "/device");
        server.SetBehaviour(bundle, behaviour);
        server.ClearLog();
        {
            Child lumara({kBin + "/apps/lumara/lumara", "--device", dir + "/device", "--packaged",
                          kBin + "/sample/packaged", "--builtin", kBin + "/sample/builtin", "--frames",
                          "6000", "--content-server", server.Url("/cdn/")},
                         dir + "/killed.out");
            ASSERT_TRUE(lumara.Started());
            const auto end = std::chrono::steady_clock::now() + 60s;
            while (server.RequestCount(bundle) == 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(20ms);
            ASSERT_GT(server.RequestCount(bundle), 0u) << ReadFile(dir + "/killed.out");
            std::this_thread::sleep_for(300ms);
            lumara.Kill();
        }
        std::string log;
        EXPECT_EQ(RunSample({}, log), 0) << log;
        EXPECT_NE(log.find("LoginSence.Init nil"), std::string::npos) << log;
        EXPECT_EQ(log.find("content 2: the updated login module runs"), std::string::npos) << log;

        server.SetBehaviour(bundle, {});
        EXPECT_EQ(RunSample({"--content-server", server.Url("/cdn/")}, log), 0) << log;
        EXPECT_NE(log.find("content 2: the updated login module runs"), std::string::npos) << log;
        EXPECT_EQ(RunSample({}, log), 0) << log;
        EXPECT_NE(log.find("content 2: the updated login module runs"), std::string::npos) << log;
    }
    server.Stop();
}

TEST_F(RunnerTest, AContentServerThatIsNoURLIsRefusedBeforeAnythingStarts) {
    std::string log;
    EXPECT_EQ(RunSample({"--content-server", "ftp://example/"}, log), 2);
    EXPECT_NE(log.find("--content-server wants an http:// or https:// URL"), std::string::npos) << log;
}

// A server that holds back the version data is waited for a bounded time
// while the frames go on at their pace; the game then starts on what is
// installed and the run ends on time.
TEST_F(RunnerTest, AContentServerThatHoldsBackTheVersionDataNeverHoldsUpTheFrames) {
    const std::string packed = PackNextVersion("server", "2", "content 2: the updated login module runs");
    ASSERT_FALSE(HasFailure());
    struct Case {
        std::string name;
        testsupport::HttpBehaviour behaviour;
    };
    testsupport::HttpBehaviour headers;
    headers.headerDelayMs = 60000;
    testsupport::HttpBehaviour stalled;
    stalled.stallAfter = 16;
    stalled.stallMs = 60000;
    for (const auto& c : std::vector<Case>{{"headers delayed", headers}, {"body stalled", stalled}}) {
        FreshDevice();
        testsupport::LoopbackHttpServer server;
        ServeContent(server, packed, "2");
        server.SetBehaviour("/cdn/assetconfig/new_versiondata.bytes", c.behaviour);
        std::string log;
        double seconds = 0;
        EXPECT_EQ(RunSampleFor({"--seconds", "10"}, {"--content-server", server.Url("/cdn/")}, log, seconds),
                  0)
            << c.name << "\n"
            << log;
        // A held-up frame loop would lose the 4 s of the version-data wait
        // (about 120 frames); the bounds leave room for a loaded machine's
        // start-up and exit, not for that.
        EXPECT_LE(seconds, 13.0) << c.name;
        const auto ran = log.find("lumara: ran ");
        ASSERT_NE(ran, std::string::npos) << c.name << "\n" << log;
        EXPECT_GE(std::stoll(log.substr(ran + 12)), 260) << c.name << "\n" << log;
        ExpectInOrder(
            log,
            {"LoginSence.Init nil", "hot update: no version data from " + server.Url("/cdn/") + " within",
             "hot update: no update; going on with the installed content", "the sample game is running"},
            c.name);
        EXPECT_EQ(log.find("LoginSence.Init 200"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(log.find("content 2:"), std::string::npos) << c.name;
        EXPECT_EQ(BundleRequests(server), 0u) << c.name;
    }
}

// An answer that does not read, or none, means "no update": the game goes
// on with what is installed, restarts nothing and fetches no bundle.
TEST_F(RunnerTest, AServerAnswerThatDoesNotReadMeansNoUpdate) {
    const std::string wordy = PackNextVersion("wordy", "abc", "");
    const std::string packed = PackNextVersion("server", "2", "content 2: the updated login module runs");
    ASSERT_FALSE(HasFailure());
    const std::string versionData = "/cdn/assetconfig/new_versiondata.bytes";
    testsupport::HttpBehaviour missing;
    missing.status = 404;
    testsupport::HttpBehaviour broken;
    broken.status = 500;
    struct Case {
        std::string name;
        std::string folder;
        std::string version;
        std::function<void(testsupport::LoopbackHttpServer&)> spoil;
        std::string line;
        // Requests of the version data: the first and the sample's retries.
        size_t asked;
    };
    const std::vector<Case> cases{
        {"content version abc", wordy, "abc", [](auto&) {},
         "hot update: the server's content version 'abc' does not read", 1},
        {"version data of no layout", packed, "2",
         [&](auto& server) {
             server.Serve(versionData, testsupport::LoopbackHttpServer::RandomBody(300, 7));
         },
         "hot update: the server's version data does not read", 1},
        {"version data empty", packed, "2", [&](auto& server) { server.Serve(versionData, std::string()); },
         "hot update: the server's version data does not read", 1},
        {"404", packed, "2", [&](auto& server) { server.SetBehaviour(versionData, missing); },
         "hot update: no version data at ", 3},
        {"500", packed, "2", [&](auto& server) { server.SetBehaviour(versionData, broken); },
         "hot update: no version data at ", 3},
    };
    for (const auto& c : cases) {
        FreshDevice();
        testsupport::LoopbackHttpServer server;
        ServeContent(server, c.folder, c.version);
        c.spoil(server);
        std::string log;
        EXPECT_EQ(RunSample({"--content-server", server.Url("/cdn/")}, log), 0) << c.name << "\n" << log;
        ExpectInOrder(
            log,
            {"LoginSence.Init nil", c.line, "hot update: no update; going on with the installed content",
             "the sample game is running"},
            c.name);
        EXPECT_EQ(log.find("LoginSence.Init 200"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(server.RequestCount(versionData), c.asked) << c.name;
        EXPECT_EQ(BundleRequests(server), 0u) << c.name;
    }
}

// A download that fails ends as a completed one does, in a soft restart,
// and the game goes on with the installed content; so does the next start.
// The update changes two bundles, the Lua sources and the main scene, and
// each case fails one of them: the restarted VM and the next start read the
// installed version data, whose bundles are all on the device.
TEST_F(RunnerTest, AFailedUpdateRestartsTheScriptsSoftlyAndTheGameGoesOn) {
    const std::string packed =
        PackNextVersion("server", "2", "content 2: the updated login module runs", "Curtain");
    ASSERT_FALSE(HasFailure());
    testsupport::HttpBehaviour missing;
    missing.status = 404;
    testsupport::HttpBehaviour truncated;
    truncated.declareExtra = 100;
    testsupport::HttpBehaviour corrupt;
    corrupt.corrupt = true;
    struct Case {
        std::string name;
        std::string bundle;
        testsupport::HttpBehaviour behaviour;
    };
    const std::vector<Case> cases{{"scene 404", "scene/mainscene.bndl", missing},
                                  {"scene truncated", "scene/mainscene.bndl", truncated},
                                  {"scene corrupt", "scene/mainscene.bndl", corrupt},
                                  {"lua 404", "lua/lua64.bndl", missing},
                                  {"lua corrupt", "lua/lua64.bndl", corrupt}};
    for (const auto& c : cases) {
        FreshDevice();
        testsupport::LoopbackHttpServer server;
        ServeContent(server, packed, "2");
        const std::string bundle = "/cdn/android/2/" + c.bundle;
        server.SetBehaviour(bundle, c.behaviour);
        std::string log;
        EXPECT_EQ(RunSample({"--content-server", server.Url("/cdn/")}, log), 0) << c.name << "\n" << log;
        ExpectInOrder(log,
                      {"LoginSence.Init nil", "hot update: content 2, 2 bundles to fetch",
                       "hot update: " + c.bundle + " did not arrive",
                       "hot update: the download failed; restarting with the installed content",
                       "LoginSence.Init 200", "the sample game is running"},
                      c.name);
        EXPECT_EQ(log.find("installed, restarting"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(log.find("content 2: the updated login module runs"), std::string::npos) << c.name << "\n"
                                                                                           << log;
        EXPECT_EQ(log.find("LoginSence.Init 200"), log.rfind("LoginSence.Init 200")) << c.name;
        EXPECT_GE(server.RequestCount(bundle), 1u) << c.name;

        // The next start, without a server, runs the installed game.
        EXPECT_EQ(RunSample({}, log), 0) << c.name << "\n" << log;
        EXPECT_NE(log.find("the sample game is running"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(log.find("content 2: the updated login module runs"), std::string::npos) << c.name << "\n"
                                                                                           << log;
    }
}

// A game server that floods the connection with frames too short for the
// sample's message: each is logged, none raises a script error, and a
// well-formed frame after them still reads.
TEST_F(RunnerTest, AFloodOfShortFramesFromTheGameServerRaisesNoScriptError) {
    constexpr int kShort = 400;
    std::string frames;
    auto frame = [&frames](uint16_t id, const std::string& payload) {
        const uint16_t size = static_cast<uint16_t>(payload.size());
        frames += static_cast<char>(id & 0xff);
        frames += static_cast<char>(id >> 8);
        frames += static_cast<char>(size & 0xff);
        frames += static_cast<char>(size >> 8);
        frames += payload;
    };
    for (int i = 0; i < kShort; ++i) frame(static_cast<uint16_t>(2000 + i), std::string(i % 4, 'x'));
    frame(7, std::string("\x05\x00\x00\x00ok", 6));

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);
    // Sends the flood to the first connection and holds it open until the
    // runner has gone; bounded by the poll.
    std::thread server([listener, &frames] {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 60000) != 1) return;
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        for (size_t sent = 0; sent < frames.size();) {
            const ssize_t n = send(peer, frames.data() + sent, frames.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        char sink[256];
        while (recv(peer, sink, sizeof sink, 0) > 0) {
        }
        close(peer);
    });

    std::string log;
    const std::string where = "127.0.0.1:" + std::to_string(port);
    const int code = RunSample({"--game-server", where}, log);
    shutdown(listener, SHUT_RDWR);
    close(listener);
    server.join();
    EXPECT_EQ(code, 0) << log;
    size_t shortLines = 0;
    for (const auto& line : GameServerLines(log))
        if (line.find("too short to read") != std::string::npos) ++shortLines;
    EXPECT_EQ(shortLines, static_cast<size_t>(kShort)) << log;
    EXPECT_NE(log.find("game server: frame 2001 came back with 1 bytes, too short to read"),
              std::string::npos);
    EXPECT_NE(log.find("game server: frame 7 came back: 5, ok"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Exception]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    EXPECT_NE(log.find("the sample game is running"), std::string::npos) << log;
}

// The sample plays on channel 2: the publisher kit starts with the login,
// its results reach the scripts, the hub's automatic login succeeds and the
// compliance state of the player comes back, with no error line anywhere.
TEST_F(RunnerTest, TheSampleStartsThePublisherKitLogsInAndChecksCompliance) {
    std::string log;
    EXPECT_EQ(RunSample({}, log), 0) << log;
    const std::vector<std::string> order{"LoginSence.Init nil", "kit configuration Success",
                                         "kit start Success", "kit login Success",
                                         "compliance answer: adult true, guest false"};
    ExpectInOrder(log, order, "the kit's start");
    EXPECT_NE(log.find("the sample game is running"), std::string::npos) << log;
    for (const char* bad : {"[Error]", "[error]", "Failed to"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

// A settings file that cannot be used stops the start-up, naming the file
// and the key at fault.
TEST_F(RunnerTest, ABadSettingsFileStopsTheStartUpNamingFileAndKey) {
    struct Case {
        std::string name;
        std::string text;  // none: the file is not there
        std::vector<std::string> named;
    };
    const std::vector<Case> cases{
        {"missing.json", "", {"missing.json"}},
        {"list.json", "[1]", {"list.json", "not a JSON object"}},
        {"number.json", "{\"publisher.defaultGameId\": 5}", {"number.json", "'publisher.defaultGameId'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDevice();
        const std::string path = dir + "/" + c.name;
        if (!c.text.empty()) std::ofstream(path) << c.text;
        std::string log;
        EXPECT_EQ(RunSample({"--settings", path}, log), 1) << log;
        for (const auto& part : c.named) EXPECT_NE(log.find(part), std::string::npos) << log;
        EXPECT_EQ(log.find("LoginSence.Init"), std::string::npos) << log;
    }
    // A good file is taken.
    FreshDevice();
    std::ofstream(dir + "/good.json") << "{\"publisher.defaultGameId\": \"G7\"}";
    std::string log;
    EXPECT_EQ(RunSample({"--settings", dir + "/good.json"}, log), 0) << log;
}

// A run whose frames end before the login scene's hook ran is a stuck
// start, told apart from a good run (0) and a fatal error (1).
TEST_F(RunnerTest, ARunThatEndsBeforeTheLoginSceneExitsWithThree) {
    struct Case {
        std::vector<std::string> length;
        // The frame count the message names; 0: whatever ran in the time.
        long long frames;
    };
    for (const auto& c : std::vector<Case>{{{"--frames", "2"}, 2}, {{"--seconds", "0.05"}, 0}}) {
        FreshDevice();
        std::string log;
        double seconds = 0;
        EXPECT_EQ(RunSampleFor(c.length, {}, log, seconds), 3) << c.length[0] << "\n" << log;
        const std::string said = "lumara: the game did not reach its login scene within ";
        const auto at = log.find(said);
        ASSERT_NE(at, std::string::npos) << c.length[0] << "\n" << log;
        const long long frames = std::stoll(log.substr(at + said.size()));
        EXPECT_GT(frames, 0) << log;
        if (c.frames > 0) {
            EXPECT_EQ(frames, c.frames) << log;
        }
        EXPECT_NE(log.find(" frames", at + said.size()), std::string::npos) << log;
        EXPECT_EQ(log.find("LoginSence.Init"), std::string::npos) << log;
        EXPECT_EQ(log.find("lumara: ran "), std::string::npos) << log;
    }
}

// A preference file the store cannot read is set aside and the game starts
// with empty preferences; an entry of an unexpected shape is skipped; a good
// file is read and kept.
TEST_F(RunnerTest, AnUnreadablePreferenceFileIsSetAsideAndTheRunStillStarts) {
    namespace fs = std::filesystem;
    const std::string prefs = dir + "/device/persistent/prefs.json";
    struct Case {
        const char* name;
        std::string bytes;
        bool setAside;
    } cases[] = {
        {"malformed", "{\"GameAPPKey\": {\"t\": \"s\", broken", true},
        {"not an object", "[1, 2, 3]", true},
        {"an entry of unexpected shape", R"({"k":{"t":5,"v":1},"Kept":{"t":"s","v":"yes"}})", false},
        {"good", R"({"Kept":{"t":"s","v":"yes"}})", false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir + "/device");
        fs::create_directories(dir + "/device/persistent");
        {
            std::ofstream out(prefs, std::ios::binary);
            out << c.bytes;
        }
        std::string log;
        EXPECT_EQ(RunSample({}, log), 0) << c.name << "\n" << log;
        EXPECT_NE(log.find("the sample game is running"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(fs::exists(prefs + ".corrupt"), c.setAside) << c.name;
        if (c.setAside) {
            EXPECT_EQ(ReadFile(prefs + ".corrupt"), c.bytes) << c.name;
            EXPECT_NE(log.find("moved to '" + prefs + ".corrupt'"), std::string::npos) << c.name << "\n"
                                                                                       << log;
        } else {
            EXPECT_NE(ReadFile(prefs).find(R"("Kept":{"t":"s","v":"yes"})"), std::string::npos) << c.name;
        }
    }
}

}  // namespace
}  // namespace runnertest
