/*
 * Tests the networking API as scripts see it: the ByteBuffer, NetManager and SocketClient names
 * bound into a Lua state. The fixture registers the bindings on a fresh state, and most checks run
 * a piece of Lua and then evaluate an expression to see its effect, which works because scripts
 * leave their results in globals. The last test adds a loopback server and runs a whole session,
 * in which script callbacks send, receive, lose the connection and reconnect while the test pumps
 * the client.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/FrameworkBindings.h"
#include "net/NetBindings.h"
#include "net/NetFixture.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"

namespace nettest {
namespace {

// Adds a Lua state to the network fixture. Errors that go to the state's hook are gathered in
// scriptErrors, so a test can tell whether a callback failed without an exception reaching it.
class NetBindingsTest : public NetFixture {
protected:
    NetBindingsTest() {
        state = std::make_unique<luab::State>();
        state->SetErrorHook([this](const luab::ScriptError& e) { scriptErrors.push_back(e.Message()); });
        FrameWork::RegisterFrameworkBindings(*state);
        FrameWork::RegisterNetBindings(*state);
    }
    // The manager may still hold a Lua function from this state. It is disconnected and the
    // function released first, because that reference must not outlive the state destroyed last.
    ~NetBindingsTest() override {
        net->DisConnect();
        net->SetLuaRevEventFun(nullptr);
        state.reset();
    }

    std::vector<luab::Value> Run(const std::string& code) { return state->DoString(code); }
    // Takes the first result; at throws if the expression yields none, instead of reading past the
    // end.
    luab::Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }
    // Reads the value as a byte string, embedded zeros included, and prints two digits per byte.
    // The unsigned type matters: a signed FF would be formatted as a negative number.
    std::string Hex(const std::string& expression) {
        const std::string bytes = Eval(expression).AsString();
        std::string out;
        for (unsigned char ch : bytes) out += fmt::format("{:02X}", ch);
        return out;
    }
    // The message of the script error `code` raises.
    std::string ErrorOf(const std::string& code) {
        try {
            Run(code);
        } catch (const luab::ScriptError& e) {
            return e.Message();
        }
        return "";
    }

    std::unique_ptr<luab::State> state;
    std::vector<std::string> scriptErrors;
};

TEST_F(NetBindingsTest, ByteBufferWritesThroughTheScripts) {
    struct Case {
        const char* writes;
        const char* hex;
    };
    // Script numbers are converted before writing. Fractions are cut towards zero, so -1.9 becomes
    // -1 and gives FFFFFFFF; values too large for the type keep their low bits, so 256 + 7 gives
    // 07 and 4294967297, which is 2^32 + 1, gives 1. The LL suffix makes a 64-bit LuaJIT integer,
    // which holds the largest value exactly where a double would round it.
    const Case cases[] = {
        {"b:WriteInt(1)", "01000000"},
        {"b:WriteFloat(1)", "3F800000"},
        {"b:WriteDouble(1)", "3FF0000000000000"},
        {"b:WriteShort(65535)", "FFFF"},
        {"b:WriteByte(-1)", "FF"},
        {"b:WriteByte(256 + 7)", "07"},
        {"b:WriteInt(4294967297)", "01000000"},
        {"b:WriteInt(-1.9)", "FFFFFFFF"},
        {"b:WriteShort(1.9)", "0100"},
        {"b:WriteLong(-2)", "FEFFFFFFFFFFFFFF"},
        {"b:WriteLong(0x7FFFFFFFFFFFFFFFLL)", "FFFFFFFFFFFFFF7F"},
        {"b:WriteString('abc')", "616263"},
        {"b:WriteBytes('\\0\\1')", "0001"},
        {"b:WriteBuffer('z\\0')", "7A00"},
    };
    for (const auto& c : cases) {
        // The buffer is a global because the hex check runs as a separate chunk, where a local
        // would be gone.
        Run(std::string("b = FrameWork.ByteBuffer.New() ") + c.writes);
        EXPECT_EQ(Hex("b:ToBytes()"), c.hex) << c.writes;
    }
    Run("b = FrameWork.ByteBuffer.New() b:WriteString('abc')");
    EXPECT_EQ(Eval("b:length()").AsInteger(), 3);
    Run("b:WriteString('\xC3\xA9')");
    // Length counts the two bytes of the character and covers only this latest block, not the
    // "abc" before it.
    EXPECT_EQ(Eval("b:length()").AsInteger(), 2);
}

TEST_F(NetBindingsTest, ByteBufferReadsThroughTheScripts) {
    // The doubled backslashes reach Lua as its own escapes, so the buffer starts with the bytes 2
    // and 0, the short 2 with its low byte first.
    Run("r = FrameWork.ByteBuffer.New('\\2\\0ABC')");
    EXPECT_EQ(Eval("r:ReadShort()").AsInteger(), 2);
    EXPECT_EQ(Eval("r:ReadString()").AsString(), "ABC");
    EXPECT_EQ(Eval("r:length()").AsInteger(), 5);

    // Writes one value of each kind and reopens the bytes as a read buffer. Only r is global,
    // since the reads below run one by one in their own chunks and each moves the shared position
    // on. The long is -(2^53 + 1), the first magnitude a double cannot hold, so a conversion
    // through a Lua number would change it.
    Run(R"(
        local w = FrameWork.ByteBuffer.New()
        w:WriteShort(65535) w:WriteByte(200) w:WriteInt(-7) w:WriteLong(-9007199254740993LL)
        w:WriteFloat(-2.5) w:WriteDouble(0.1) w:WriteString('rest')
        r = FrameWork.ByteBuffer.New(w:ToBytes())
    )");
    EXPECT_EQ(Eval("r:ReadShort()").AsInteger(), 65535);
    EXPECT_EQ(Eval("r:ReadByte()").AsInteger(), 200);
    EXPECT_EQ(Eval("r:ReadInt()").AsInteger(), -7);
    EXPECT_TRUE(Eval("r:ReadLong() == -9007199254740993LL").AsBool())
        << "a 64-bit value beyond doubles stays exact";
    EXPECT_EQ(Eval("r:ReadFloat()").AsNumber(), -2.5);
    // A double keeps the eight bytes of 0.1 unchanged. The float above uses -2.5 because that
    // value is exact in four bytes.
    EXPECT_EQ(Eval("r:ReadDouble()").AsNumber(), 0.1);
    EXPECT_EQ(Eval("r:ReadBuffer()").AsString(), "rest");
    // The previous read took the rest, so a further block read gives an empty string rather than
    // an error.
    EXPECT_EQ(Eval("r:ReadBufferEx()").AsString(), "");
}

TEST_F(NetBindingsTest, ByteBufferMisuseIsAScriptError) {
    // Covers short data, the wrong mode, use after Close, bad constructor arguments and numbers
    // with no integer equivalent. Unlike large finite values for WriteInt, which wrap, NaN and
    // infinity are refused, and so is 2^63 for WriteLong, which is one more than the largest
    // 64-bit integer.
    const char* failing[] = {
        "FrameWork.ByteBuffer.New('abc'):ReadInt()",
        "FrameWork.ByteBuffer.New('abcd'):WriteInt(1)",
        "FrameWork.ByteBuffer.New():ReadByte()",
        "local b = FrameWork.ByteBuffer.New() b:Close() b:WriteInt(1)",
        "local b = FrameWork.ByteBuffer.New('x') b:Close() b:ReadByte()",
        "local b = FrameWork.ByteBuffer.New() b:Close() b:length()",
        "FrameWork.ByteBuffer.New('a', 'b')",
        "FrameWork.ByteBuffer.New(1)",
        "FrameWork.ByteBuffer.New():WriteInt(0/0)",
        "FrameWork.ByteBuffer.New():WriteInt(math.huge)",
        "FrameWork.ByteBuffer.New():WriteByte(-math.huge)",
        "FrameWork.ByteBuffer.New():WriteLong(2^63)",
    };
    for (const char* code : failing) EXPECT_NE(ErrorOf(code), "") << code;
    // Three bytes are there and an int needs four; the text shows that the C++ exception's reason
    // reaches the script.
    EXPECT_NE(ErrorOf("FrameWork.ByteBuffer.New('abc'):ReadInt()").find("end of data"), std::string::npos);
}

TEST_F(NetBindingsTest, ScriptVisibleNamesAreExactlyTheDocumentedOnes) {
    // Scripts call these names by their exact spelling, so the odd ones are part of the interface.
    // The sets are compared for equality: an added name fails the test just as a missing one does.
    const std::set<std::string> expected = {
        "SocketClient",
        "SocketClient.AddSocketEventListener",
        "SocketClient.ClearSocketEventListner",
        "SocketClient.Close",
        "SocketClient.ConnectServer",
        "SocketClient.Dispose",
        "SocketClient.GUIID",
        "SocketClient.IsConnect",
        "SocketClient.RemoveSocketEventListener",
        "SocketClient.Reset",
        "FrameWork.NetManager",
        "FrameWork.NetManager.ClearSocketEventLister",
        "FrameWork.NetManager.DisConnect",
        "FrameWork.NetManager.FlushErrorSendMsg",
        "FrameWork.NetManager.GenerateNetConnecter",
        "FrameWork.NetManager.GetCurrentConnecter",
        "FrameWork.NetManager.Instance",
        "FrameWork.NetManager.SendMessage",
        "FrameWork.NetManager.SetCurretnConnect",
        "FrameWork.NetManager.SetLuaRevEventFun",
        "FrameWork.ByteBuffer",
        "FrameWork.ByteBuffer.Close",
        "FrameWork.ByteBuffer.Flush",
        "FrameWork.ByteBuffer.New",
        "FrameWork.ByteBuffer.ReadBuffer",
        "FrameWork.ByteBuffer.ReadBufferEx",
        "FrameWork.ByteBuffer.ReadByte",
        "FrameWork.ByteBuffer.ReadBytes",
        "FrameWork.ByteBuffer.ReadDouble",
        "FrameWork.ByteBuffer.ReadFloat",
        "FrameWork.ByteBuffer.ReadInt",
        "FrameWork.ByteBuffer.ReadLong",
        "FrameWork.ByteBuffer.ReadShort",
        "FrameWork.ByteBuffer.ReadString",
        "FrameWork.ByteBuffer.ToBytes",
        "FrameWork.ByteBuffer.WriteBuffer",
        "FrameWork.ByteBuffer.WriteByte",
        "FrameWork.ByteBuffer.WriteBytes",
        "FrameWork.ByteBuffer.WriteDouble",
        "FrameWork.ByteBuffer.WriteFloat",
        "FrameWork.ByteBuffer.WriteInt",
        "FrameWork.ByteBuffer.WriteLong",
        "FrameWork.ByteBuffer.WriteShort",
        "FrameWork.ByteBuffer.WriteString",
        "FrameWork.ByteBuffer.length",
    };
    // Only names that begin with one of the three prefixes are kept, so other framework bindings
    // do not disturb the comparison. Searching backwards from position 0 can match only at the
    // start of the name.
    std::set<std::string> net;
    for (const auto& name : state->RegisteredNames())
        if (name.rfind("SocketClient", 0) == 0 || name.rfind("FrameWork.NetManager", 0) == 0 ||
            name.rfind("FrameWork.ByteBuffer", 0) == 0)
            net.insert(name);
    EXPECT_EQ(net, expected);
    Run("c = FrameWork.NetManager.Instance:GenerateNetConnecter()");
    // An unbound method reads as nil, so this holds only while neither one is registered on the
    // connector.
    EXPECT_TRUE(Eval("c.SendMsg == nil and c.Flush == nil").AsBool())
        << "sending goes through the manager only";
}

TEST_F(NetBindingsTest, ManagerInstanceAndConnectorsFromTheScripts) {
    EXPECT_TRUE(Eval("FrameWork.NetManager.Instance ~= nil").AsBool());
    // Setting a connector and getting it back must yield an equal value in Lua, even though it
    // passes through C++ in between. Passing nil clears the current connector, and the getter then
    // returns nil. The results go into globals for the checks below.
    Run(R"(
        local m = FrameWork.NetManager.Instance
        c = m:GenerateNetConnecter()
        m:SetCurretnConnect(c)
        same = m:GetCurrentConnecter() == c
        id = c:GUIID()
        m:SetCurretnConnect(nil)
        none = m:GetCurrentConnecter() == nil
    )");
    EXPECT_TRUE(Eval("same").AsBool());
    EXPECT_TRUE(Eval("none").AsBool());
    EXPECT_GT(Eval("id").AsInteger(), 0);
    // With no current connector the flush raises. The comparison with npos must come out false,
    // which means the expected text was found in the message.
    EXPECT_EQ(ErrorOf("FrameWork.NetManager.Instance:FlushErrorSendMsg()")
                      .find("Net:FlushErrorSendMsg,But Socket Client Is nil,Bug~~~") == std::string::npos,
              false);
}

TEST_F(NetBindingsTest, TheReceiveFunctionHoldsOneReferenceAndLuaDisposeReleasesIt) {
    auto lua = app->AddComponent<FrameWork::LuaManager>();
    // The instance is set from a raw pointer, so it is cleared again at the end, before lua goes
    // out of scope.
    FrameWork::LuaManager::SetInstance(lua.get());
    auto routine = net->StartRoutine(net->Init());
    Step();
    // The baseline is read after Init has started and one step has run, so references taken up to
    // then do not count as the receive function's.
    const int before = state->LiveRefCount();
    Run("FrameWork.NetManager.Instance:SetLuaRevEventFun(function(id, b) got = id end)");
    EXPECT_EQ(state->LiveRefCount(), before + 1);
    // The second function adds 1000 so the two can be told apart: message 5 must give 1005, not 5.
    // The count stays at one above the baseline, as the first function's reference is given up
    // when it is replaced.
    Run("FrameWork.NetManager.Instance:SetLuaRevEventFun(function(id, b) got = id + 1000 end)");
    EXPECT_EQ(state->LiveRefCount(), before + 1) << "the replaced function is released";
    NetManager::RevSockectEven(5, std::make_shared<ByteBuffer>(Bytes{}));
    Step();
    EXPECT_EQ(Eval("got").AsInteger(), 1005);
    // The dispose message must release the function, which brings the count back to the baseline
    // while the state is still alive.
    lua->ExecuteMsg(FrameWork::LuaManager::MSG_LuaDispos, {});
    EXPECT_EQ(state->LiveRefCount(), before);
    net->OnDestroy();
    FrameWork::LuaManager::SetInstance(nullptr);
}

// The whole script sequence: connect with listeners, typed frames both
// ways, a lost connection, a new connector and the kept frames sent again.
TEST_F(NetBindingsTest, AScriptConnectsExchangesFramesAndResendsAfterReconnecting) {
    LoopbackServer server;
    // The literal is split to insert the port as a Lua string. The listeners record each event as
    // kind and text, with Game passed along as self. On kind 3 the script disconnects, sends two
    // frames that are kept because there is no connection, and connects again. On the next kind 1
    // it flushes the kept frames and then sends "after", which fixes the order 301, 302, 303. The
    // receive function reads the fields in the order they were written.
    Run(R"(
        Game = { events = {}, frames = {}, port = ")" +
        server.PortText() + R"(" }
        local net = FrameWork.NetManager.Instance

        local function listen(c)
            for _, kind in ipairs({1, 3, 4}) do
                c:AddSocketEventListener(kind, FrameWork.CommonLuaCallFun.New(function(self, text)
                    table.insert(self.events, kind .. ":" .. text)
                    if kind == 3 then self:OnLost() end
                    if kind == 1 and self.reconnecting then
                        net:FlushErrorSendMsg()
                        local b = FrameWork.ByteBuffer.New() b:WriteString("after") net:SendMessage(303, b)
                    end
                end, Game))
            end
        end

        function Game:Connect()
            local c = net:GenerateNetConnecter()
            listen(c)
            net:SetCurretnConnect(c)
            c:ConnectServer("127.0.0.1", self.port)
            self.connector = c
        end

        function Game:OnLost()
            net:DisConnect()
            for i, text in ipairs({"kept1", "kept2"}) do
                local b = FrameWork.ByteBuffer.New() b:WriteString(text) net:SendMessage(300 + i, b)
            end
            self.reconnecting = true
            self:Connect()
        end

        net:SetLuaRevEventFun(function(id, buffer)
            table.insert(Game.frames, { id = id, short = buffer:ReadShort(), int = buffer:ReadInt(),
                                        float = buffer:ReadFloat(), text = buffer:ReadString(), len = buffer:length() })
        end)
        Game:Connect()
    )");
    auto peer = server.Accept();
    ASSERT_TRUE(peer);
    // The listeners run while the test pumps, so it waits for the recorded event rather than
    // assuming that an accepted connection has already been announced.
    ASSERT_TRUE(PumpUntil([&] { return Eval("#Game.events").AsInteger() == 1; }));
    // The text contains the connector's id, which is read from the script because the test does
    // not know its value beforehand.
    EXPECT_EQ(Eval("Game.events[1]").AsString(),
              "1:Socket ID\xEF\xBC\x9A" + Eval("Game.connector:GUIID()").AsString() + " connectd");

    // Script to server: one typed frame.
    Run(R"(
        local b = FrameWork.ByteBuffer.New()
        b:WriteShort(7) b:WriteInt(-5) b:WriteFloat(1.5) b:WriteDouble(2.25) b:WriteLong(-2) b:WriteString("h\195\169")
        FrameWork.NetManager.Instance:SendMessage(100, b)
    )");
    Step();
    // The payload is 2 + 4 + 4 + 8 + 8 + 3 = 29 bytes: short 7, int -5 as FB FF FF FF, float 1.5
    // and double 2.25 high byte first, long -2, then the text, whose last character takes two
    // bytes.
    const Bytes expected =
        Frame(100, {0x07, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x3F, 0xC0, 0x00, 0x00, 0x40, 0x02, 0,    0,   0,
                    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'h',  0xC3, 0xA9});
    // Comparing the entire frame also checks the header, the id 100 and the length 29.
    EXPECT_EQ(peer->Read(expected.size()), expected);

    // Server to script: two typed frames in one write.
    const Bytes body = {0x2A, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC0, 0x20, 0x00, 0x00, 'o', 'k'};
    Bytes two = Frame(200, body);
    const Bytes second = Frame(201, body);
    two.insert(two.end(), second.begin(), second.end());
    // Both frames go out in one write, so the client may receive them together and must cut them
    // apart and deliver them in order.
    peer->Send(two);
    ASSERT_TRUE(PumpUntil([&] { return Eval("#Game.frames").AsInteger() == 2; }));
    EXPECT_EQ(Eval("Game.frames[1].id").AsInteger(), 200);
    EXPECT_EQ(Eval("Game.frames[2].id").AsInteger(), 201);
    EXPECT_EQ(Eval("Game.frames[1].short").AsInteger(), 42);
    EXPECT_EQ(Eval("Game.frames[1].int").AsInteger(), 1);
    EXPECT_EQ(Eval("Game.frames[1].float").AsNumber(), -2.5);
    EXPECT_EQ(Eval("Game.frames[1].text").AsString(), "ok");
    EXPECT_EQ(Eval("Game.frames[1].len").AsInteger(), 12);

    // The server drops the connection; the script reconnects and resends.
    peer->Close();
    std::shared_ptr<Peer> again;
    // The reconnect happens in a script callback, which needs the pump to keep running. Accept
    // therefore waits only a millisecond per round; a long wait here would hold up the client it
    // is waiting for.
    ASSERT_TRUE(PumpUntil([&] { return (again = server.Accept(std::chrono::milliseconds(1))) != nullptr; }));
    // Three events in total: the first connect, the loss and the second connect. A repeated loss
    // report would upset the order checked below.
    ASSERT_TRUE(PumpUntil([&] { return Eval("#Game.events").AsInteger() == 3; }));
    EXPECT_EQ(Eval("Game.events[2]").AsString(), "3:bytesRead < 1");
    // Only the kind is compared, because the new connector brings its own id into the text.
    EXPECT_EQ(Eval("Game.events[3]").AsString().substr(0, 2), "1:");
    Step();
    // The kept frames must come first and in the order they were sent, followed by the one sent
    // after the flush. They are read as one block, so a lost, repeated or reordered frame shows up
    // as a difference.
    const Bytes resent = [] {
        Bytes out = Frame(301, {'k', 'e', 'p', 't', '1'});
        for (const Bytes& f : {Frame(302, {'k', 'e', 'p', 't', '2'}), Frame(303, {'a', 'f', 't', 'e', 'r'})})
            out.insert(out.end(), f.begin(), f.end());
        return out;
    }();
    EXPECT_EQ(again->Read(resent.size()), resent);
    // Errors inside callbacks go to the hook and would not fail the test by themselves, so the
    // list has to be checked. The condition avoids calling front on an empty vector.
    EXPECT_TRUE(scriptErrors.empty()) << (scriptErrors.empty() ? "" : scriptErrors.front());
}

}  // namespace
}  // namespace nettest
