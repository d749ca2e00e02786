// The runner as a user starts it: the packed sample game, headless, with
// and without a game server, and the demo echo server as that server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
    void SetUp() override { dir = testsupport::MakeTempDir("runner"); }

    // Runs the sample for 120 frames (4 s of game time, paced in real time);
    // counting frames rather than seconds leaves a loaded machine its time.
    // Answers the exit code and fills `log`.
    int RunSample(const std::vector<std::string>& extra, std::string& log) {
        std::vector<std::string> args{kBin + "/apps/lumara/lumara",
                                      "--device",
                                      dir + "/device",
                                      "--packaged",
                                      kBin + "/sample/packaged",
                                      "--builtin",
                                      kBin + "/sample/builtin",
                                      "--frames",
                                      "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string output = dir + "/lumara.out";
        Child lumara(args, output);
        EXPECT_TRUE(lumara.Started());
        const int code = lumara.Wait(120s);
        log = ReadFile(output);
        return code;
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
    static std::vector<std::string> GameServerLines(const std::string& log) {
        std::vector<std::string> out;
        for (const auto& line : Lines(log))
            if (line.rfind("game server: ", 0) == 0) out.push_back(line);
        return out;
    }

    std::string dir;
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
    namespace fs = std::filesystem;
    const std::string stage = dir + "/stage2";
    fs::copy(kBin + "/sample/stage", stage, fs::copy_options::recursive);
    const std::string login = stage + "/lua/lua64/code/game/loginsence.lua.bytes";
    std::string code = ReadFile(login);
    const std::string tail = "\nreturn LoginSence";
    ASSERT_NE(code.rfind(tail), std::string::npos);
    code.insert(code.rfind(tail), "\nlog(\"content 2: the updated login module runs\")");
    std::ofstream(login, std::ios::trunc) << code;
    std::string pack = ReadFile(stage + "/pack.json");
    const std::string version = "\"resourceVersion\": \"1\"";
    ASSERT_NE(pack.find(version), std::string::npos);
    pack.replace(pack.find(version), version.size(), "\"resourceVersion\": \"2\"");
    std::ofstream(stage + "/pack.json", std::ios::trunc) << pack;
    Child packer({kBin + "/tools/packer/lumara-pack", stage, dir + "/server", "--config",
                  std::string(LUMARA_SOURCE_DIR) + "/sample/builtin/FrameWorkConfig.asset", "--quiet"},
                 dir + "/pack.out");
    ASSERT_EQ(packer.Wait(120s), 0) << ReadFile(dir + "/pack.out");

    // Version data at the base URL, bundles below "android/2/".
    testsupport::LoopbackHttpServer server;
    for (const auto& entry : fs::recursive_directory_iterator(dir + "/server")) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), dir + "/server").generic_string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server.Serve("/cdn/" + name, body);
        server.Serve("/cdn/android/2/" + name, body);
    }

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

TEST_F(RunnerTest, AContentServerThatIsNoURLIsRefusedBeforeAnythingStarts) {
    std::string log;
    EXPECT_EQ(RunSample({"--content-server", "ftp://example/"}, log), 2);
    EXPECT_NE(log.find("--content-server wants an http:// or https:// URL"), std::string::npos) << log;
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
