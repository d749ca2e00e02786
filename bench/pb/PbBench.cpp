// pb.encode / pb.decode of a message of about 1 KB against libprotobuf's own
// serialisation of the same message (generated classes), in one run. Prints
// the ratios.
#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <google/protobuf/dynamic_message.h>

#include "framework/BenchRatio.h"
#include "pb/LuaPb.h"
#include "pbtest.pb.h"

namespace {

// The message mixes scalars, bytes, an enum, nested messages, repeated fields and a map, so that
// the ratio does not rest on one kind of field.
lumara::pbtest::Everything MakeMessage() {
    lumara::pbtest::Everything m;
    m.set_f_int32(-12345);
    m.set_f_int64(1234567890123LL);
    m.set_f_string("a short text field");
    m.set_f_bytes(std::string(64, '\x7f'));
    m.set_f_enum(lumara::pbtest::GREEN);
    m.mutable_f_point()->set_x(3);
    // The values run 0, 37, 74 and so on up to 3,663.
    for (int i = 0; i < 100; ++i) m.add_r_int32(i * 37);
    for (int i = 0; i < 16; ++i) m.add_r_string("item number " + std::to_string(i));
    for (int i = 0; i < 16; ++i) {
        auto* p = m.add_r_point();
        p->set_x(i);
        p->set_y(-i);
    }
    for (int i = 0; i < 10; ++i) (*m.mutable_m_counts())["key" + std::to_string(i)] = i;
    m.mutable_child()->set_f_string("nested message");
    return m;
}

// The message is built once and shared, so the Lua side and the libprotobuf side work on the same
// content.
const lumara::pbtest::Everything& Message() {
    static const lumara::pbtest::Everything m = MakeMessage();
    return m;
}

// A state with the descriptors loaded, the message decoded into the global
// "msg" and its bytes in "bytes".
lua_State* MakeState() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The standard libraries are opened first because the setup script needs require and assert.
    // Whatever luaopen_pb leaves on the stack is dropped, and the script gets the module through
    // require.
    luaopen_pb(L);
    lua_settop(L, 0);
    // Binary mode keeps the descriptor bytes unchanged on platforms that translate line ends.
    std::ifstream in(PB_TEST_DESCRIPTORS, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::string descriptors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bytes = Message().SerializeAsString();
    // The chunk returns a setup function, which stays on the stack for the call below. Inside it
    // the descriptors are loaded before the decode, which needs them to find the message type by
    // name.
    luaL_dostring(L,
                  "pb = require 'pb' return function(d, b) assert(pb.load(d)) bytes = b "
                  "msg = pb.decode('lumara.pbtest.Everything', b) end");
    // Both strings are pushed with their length, since binary data may contain zero bytes.
    lua_pushlstring(L, descriptors.data(), descriptors.size());
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_call(L, 2, 0);
    return L;
}

// The snippet is compiled once and a copy of it is called in each iteration, because lua_pcall
// consumes the function. Asking for no results drops anything returned and keeps the stack level.
// A failure reports the Lua message and ends the loop, and the state is still closed.
void RunLua(benchmark::State& bench, const char* code) {
    lua_State* L = MakeState();
    luaL_loadstring(L, code);
    for (auto _ : bench) {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    lua_close(L);
}

// msg is the global table left by MakeState. Looking up pb, encode and msg is part of each timed
// call.
void BM_PbEncode(benchmark::State& bench) {
    RunLua(bench, "pb.encode('lumara.pbtest.Everything', msg)");
}
BENCHMARK(BM_PbEncode);

// Each pass produces a new Lua value from bytes, so allocation and garbage collection count in the
// time.
void BM_PbDecode(benchmark::State& bench) {
    RunLua(bench, "pb.decode('lumara.pbtest.Everything', bytes)");
}
BENCHMARK(BM_PbDecode);

void BM_ProtobufSerialize(benchmark::State& bench) {
    const auto& m = Message();
    // The string is declared outside the loop so that its memory can be reused from one pass to
    // the next.
    std::string out;
    for (auto _ : bench) {
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ProtobufSerialize);

void BM_ProtobufParse(benchmark::State& bench) {
    const std::string bytes = Message().SerializeAsString();
    // Parsing clears the message first, so one object serves all passes and may reuse memory it
    // already has.
    lumara::pbtest::Everything m;
    for (auto _ : bench) {
        m.ParseFromString(bytes);
        benchmark::DoNotOptimize(&m);
    }
}
BENCHMARK(BM_ProtobufParse);

// The same work through libprotobuf's reflection (what "pb" is built on),
// to show how much of the cost is the Lua side.
std::unique_ptr<google::protobuf::Message> MakeDynamic() {
    // The factory is static because the messages it creates must not outlive it. The caller owns
    // the returned message through the unique_ptr, as New() hands over ownership.
    static google::protobuf::DynamicMessageFactory factory(
        google::protobuf::DescriptorPool::generated_pool());
    std::unique_ptr<google::protobuf::Message> m(
        factory.GetPrototype(lumara::pbtest::Everything::descriptor())->New());
    // The content is copied over as serialised bytes, because the dynamic message is of a
    // different C++ class from the generated one.
    m->ParseFromString(Message().SerializeAsString());
    return m;
}

void BM_DynamicMessageSerialize(benchmark::State& bench) {
    auto m = MakeDynamic();
    std::string out;
    for (auto _ : bench) {
        out.clear();
        m->SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DynamicMessageSerialize);

void BM_DynamicMessageParse(benchmark::State& bench) {
    auto m = MakeDynamic();
    const std::string bytes = Message().SerializeAsString();
    for (auto _ : bench) {
        m->ParseFromString(bytes);
        benchmark::DoNotOptimize(m.get());
    }
}
BENCHMARK(BM_DynamicMessageParse);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // This call also builds the shared message, before any benchmark runs.
    std::printf("message size: %zu bytes\n", Message().ByteSizeLong());
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    // Each limit is a multiple of the native time: with 2 us for libprotobuf, pb.encode may take 8
    // us and pb.decode 6 us.
    benchsupport::ReportRatio("pb.encode / libprotobuf SerializeToString",
                              t["BM_PbEncode"] / t["BM_ProtobufSerialize"], 4);
    benchsupport::ReportRatio("pb.decode / libprotobuf ParseFromString",
                              t["BM_PbDecode"] / t["BM_ProtobufParse"], 3);
    if (t["BM_DynamicMessageSerialize"] > 0 && t["BM_DynamicMessageParse"] > 0)
        std::printf("ratio: libprotobuf reflection / generated code = %.2f (serialise), %.2f (parse)\n",
                    t["BM_DynamicMessageSerialize"] / t["BM_ProtobufSerialize"],
                    t["BM_DynamicMessageParse"] / t["BM_ProtobufParse"]);
    benchmark::Shutdown();
    return 0;
}
