#include <lua.hpp>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "pb/LuaPb.h"
#include "pbtest.pb.h"
#include "pbtest2.pb.h"

namespace {

// A plain LuaJIT state with "pb" opened and the test descriptors loaded.
struct PbTest : ::testing::Test {
    PbTest() {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushcfunction(L, &luaopen_pb);
        EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
        std::ifstream in(PB_TEST_DESCRIPTORS, std::ios::binary);
        descriptors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        lua_pushlstring(L, descriptors.data(), descriptors.size());
        lua_setglobal(L, "DESCRIPTORS");
        EXPECT_EQ(Lua("assert(require('pb').load(DESCRIPTORS))"), "");
    }
    ~PbTest() override { lua_close(L); }

    // Runs a chunk; answers "" or the error text.
    std::string Lua(const std::string& code) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return {};
    }
    std::string Global(const char* name) {
        lua_getglobal(L, name);
        size_t size = 0;
        const char* data = lua_tolstring(L, -1, &size);
        std::string out = data ? std::string(data, size) : std::string();
        lua_pop(L, 1);
        return out;
    }
    void SetGlobal(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    lua_State* L;
    std::string descriptors;
};

TEST(PbOpen, RequireAnswersTheModuleRightAfterOpening) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The host calls the opener directly and keeps nothing of its result.
    luaopen_pb(L);
    lua_settop(L, 0);
    ASSERT_EQ(
        luaL_dostring(L, "local pb = require('pb') return type(pb), type(pb.encode), pb == require('pb')"),
        0);
    EXPECT_STREQ(lua_tostring(L, 1), "table");
    EXPECT_STREQ(lua_tostring(L, 2), "function");
    EXPECT_TRUE(lua_toboolean(L, 3));
    lua_close(L);
}

TEST_F(PbTest, EveryFieldKindRoundTripsAgainstLibprotobuf) {
    ASSERT_EQ(Lua(R"(
        local pb = require "pb"
        local ffi = require "ffi"
        BYTES = pb.encode("lumara.pbtest.Everything", {
          f_int32 = -5, f_int64 = ffi.new("int64_t", -9223372036854775807LL) - 1, f_uint32 = 4294967295,
          f_uint64 = "18446744073709551615", f_sint32 = -7, f_sint64 = -(2^40), f_fixed32 = 7, f_fixed64 = 2^52,
          f_sfixed32 = -9, f_sfixed64 = -10, f_float = 0.5, f_double = 1e300, f_bool = true,
          f_string = "héllo", f_bytes = "\0\1\255", f_enum = "GREEN", f_point = { x = 1, y = -1 },
          r_int32 = { 3, 2, 1 }, r_string = { "a", "", "c" }, r_point = { { x = 1 }, { y = 2 } },
          r_enum = { "RED", 2 }, m_counts = { apples = 3, pears = 0 }, m_points = { [5] = { x = 5 } },
          c_number = 42, child = { f_string = "nested", child = { f_bool = true } },
          ignored_key = "not a field",
        })
    )"),
              "");
    lumara::pbtest::Everything m;
    ASSERT_TRUE(m.ParseFromString(Global("BYTES")));
    EXPECT_EQ(m.f_int32(), -5);
    EXPECT_EQ(m.f_int64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(m.f_uint32(), 4294967295u);
    EXPECT_EQ(m.f_uint64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(m.f_sint32(), -7);
    EXPECT_EQ(m.f_sint64(), -(int64_t(1) << 40));
    EXPECT_EQ(m.f_fixed64(), uint64_t(1) << 52);
    EXPECT_EQ(m.f_sfixed32(), -9);
    EXPECT_FLOAT_EQ(m.f_float(), 0.5f);
    EXPECT_DOUBLE_EQ(m.f_double(), 1e300);
    EXPECT_TRUE(m.f_bool());
    EXPECT_EQ(m.f_string(), "h\xc3\xa9llo");
    EXPECT_EQ(m.f_bytes(), std::string("\0\1\xff", 3));
    EXPECT_EQ(m.f_enum(), lumara::pbtest::GREEN);
    EXPECT_EQ(m.f_point().y(), -1);
    ASSERT_EQ(m.r_int32_size(), 3);
    EXPECT_EQ(m.r_int32(2), 1);
    EXPECT_EQ(m.r_string(1), "");
    EXPECT_EQ(m.r_point(1).y(), 2);
    EXPECT_EQ(m.r_enum(1), lumara::pbtest::GREEN);
    EXPECT_EQ(m.m_counts().at("apples"), 3);
    EXPECT_EQ(m.m_points().at(5).x(), 5);
    EXPECT_EQ(m.c_number(), 42);
    EXPECT_TRUE(m.child().child().f_bool());

    // And back: libprotobuf's bytes decode to the same values.
    m.set_f_uint64(uint64_t(1) << 60);
    m.set_f_sint64(std::numeric_limits<int64_t>::max());
    SetGlobal("BACK", m.SerializeAsString());
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local t = pb.decode("lumara.pbtest.Everything", BACK)
        assert(t.f_int32 == -5 and t.f_uint32 == 4294967295)
        assert(tostring(t.f_int64) == "-9223372036854775808LL", tostring(t.f_int64))
        assert(tostring(t.f_uint64) == "1152921504606846976ULL", tostring(t.f_uint64))
        assert(tostring(t.f_sint64) == "9223372036854775807LL")
        assert(t.f_fixed64 == 2^52 and type(t.f_fixed64) == "number")
        assert(t.f_float == 0.5 and t.f_double == 1e300 and t.f_bool == true)
        assert(t.f_string == "héllo" and t.f_bytes == "\0\1\255")
        assert(t.f_enum == "GREEN" and t.f_point.x == 1 and t.f_point.y == -1)
        assert(#t.r_int32 == 3 and t.r_int32[1] == 3 and t.r_string[3] == "c")
        assert(t.r_point[2].y == 2 and t.r_point[1].y == nil)
        assert(t.r_enum[1] == "RED" and t.r_enum[2] == "GREEN")
        assert(t.m_counts.apples == 3 and t.m_counts.pears == 0 and t.m_points[5].x == 5)
        assert(t.c_number == 42 and t.c_name == nil)
        assert(t.child.f_string == "nested" and t.child.child.f_bool)
        local again = pb.decode("lumara.pbtest.Everything", pb.encode("lumara.pbtest.Everything", t))
        assert(tostring(again.f_uint64) == tostring(t.f_uint64) and again.m_points[5].x == 5)
    )"),
              "");
}

TEST_F(PbTest, DecodeFillsAGivenTableAndSkipsUnsetFields) {
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local bytes = pb.encode(".lumara.pbtest.Point", { x = 3 })
        local target = { kept = true }
        local same = pb.decode("lumara.pbtest.Point", bytes, target)
        assert(same == target and target.kept and target.x == 3 and target.y == nil)
        assert(next(pb.decode("lumara.pbtest.Point", "")) == nil)
    )"),
              "");
}

TEST_F(PbTest, EnumsByNameOrNumber) {
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        assert(pb.enum("lumara.pbtest.Color", "GREEN") == 2)
        assert(pb.enum("lumara.pbtest.Color", 1) == "RED")
        assert(pb.enum("lumara.pbtest.Color", 9) == nil and pb.enum("lumara.pbtest.Color", "BLUE") == nil)
        -- An open enum keeps a number it does not name.
        local t = pb.decode("lumara.pbtest.Everything", pb.encode("lumara.pbtest.Everything", { f_enum = 9 }))
        assert(t.f_enum == 9)
        -- A closed (proto2) enum refuses one.
        assert(not pcall(pb.encode, "lumara.pbtest2.Settings", { name = "x", level = 3 }))
    )"),
              "");
}

TEST_F(PbTest, BadInputRaisesClearErrors) {
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"pb.decode('lumara.pbtest.Everything', '\\255\\255\\255')",
         "Failed to decode 'lumara.pbtest.Everything': the bytes are not a valid message."},
        {"pb.decode('lumara.pbtest.Nope', '')", "Failed to decode 'lumara.pbtest.Nope': unknown type."},
        {"pb.encode('lumara.pbtest.Nope', {})", "Failed to encode 'lumara.pbtest.Nope': unknown type."},
        {"pb.encode('lumara.pbtest.Everything', { f_int32 = 'x' })",
         "field 'f_int32' expects an integer, got string"},
        {"pb.encode('lumara.pbtest.Everything', { f_int32 = 1.5 })",
         "field 'f_int32' expects an integer in range"},
        {"pb.encode('lumara.pbtest.Everything', { f_uint32 = -1 })",
         "field 'f_uint32' expects an integer in range"},
        {"pb.encode('lumara.pbtest.Everything', { r_point = { {}, { x = {} } } })",
         "field 'r_point[2].x' expects an integer, got table"},
        {"pb.encode('lumara.pbtest.Everything', { f_enum = 'BLUE' })",
         "field 'f_enum' has no enum value named 'BLUE'"},
        {"pb.encode('lumara.pbtest.Everything', { f_string = '\\255' })",
         "field 'f_string' expects UTF-8 text"},
        {"pb.encode('lumara.pbtest.Everything', { f_uint64 = '-1' })",
         "field 'f_uint64' expects an unsigned 64-bit integer"},
        {"pb.encode('lumara.pbtest.Everything', { m_counts = { apples = 'x' } })",
         "field 'm_counts value' expects an integer"},
        {"local t = {} t.child = t pb.encode('lumara.pbtest.Everything', t)", "nests deeper than 100"},
        {"pb.encode('lumara.pbtest.Everything', 5)", "a table is expected"},
        {"pb.decode(5, '')", "bad argument #1 (type name expected, got number)"},
    };
    for (const auto& c : cases) {
        const std::string error = Lua(std::string("local pb = require 'pb' ") + c.code);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
        EXPECT_EQ(lua_gettop(L), 0) << c.code;
    }
}

TEST_F(PbTest, LoadFailuresAnswerFalseAndChangeNothing) {
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local ok, err = pb.load("\255 not descriptors")
        assert(ok == false and err:find("not a FileDescriptorSet"), err)
        ok, err = pb.loadfile("/nonexistent/file.pb")
        assert(ok == false and err:find("cannot open"), err)
        assert(pb.type("lumara.pbtest.Point"))
    )"),
              "");
    // A file whose import is not loaded (and not carried by the process).
    google::protobuf::FileDescriptorSet set;
    auto* file = set.add_file();
    file->set_name("orphan.proto");
    file->add_dependency("missing/dep.proto");
    SetGlobal("ORPHAN", set.SerializeAsString());
    EXPECT_EQ(Lua(R"(
        local ok, err = require("pb").load(ORPHAN)
        assert(not ok and err:find("'missing/dep.proto' is imported but not loaded"), err)
    )"),
              "");
}

TEST_F(PbTest, TypesFieldsDefaultsAndClear) {
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local name, base, kind = pb.type("lumara.pbtest.Point")
        assert(name == ".lumara.pbtest.Point" and base == "Point" and kind == "message")
        assert(select(3, pb.type(".lumara.pbtest.Color")) == "enum")
        assert(pb.type("lumara.pbtest.Missing") == nil)
        local seen = {}
        for n, b, k in pb.types() do seen[n] = k end
        assert(seen[".lumara.pbtest.Everything"] == "message" and seen[".lumara.pbtest2.Level"] == "enum")
        local fields = {}
        for fname, number, ftype, default, label in pb.fields("lumara.pbtest2.Settings") do
          fields[fname] = { number, ftype, default, label }
        end
        assert(fields.volume[1] == 2 and fields.volume[2] == "int32" and fields.volume[3] == 7)
        assert(fields.name[4] == "required" and fields.tags[4] == "repeated")
        assert(fields.origin[2] == ".lumara.pbtest.Point" and fields.level[3] == "HIGH")
        local d = pb.defaults("lumara.pbtest2.Settings")
        assert(d.volume == 7 and d.level == "HIGH" and d.title == "untitled" and d.enabled == true)
        assert(d.origin == nil and d.tags == nil)
        pb.clear("lumara.pbtest.Point")
        assert(pb.type("lumara.pbtest.Point") == nil)
        assert(not pcall(pb.encode, "lumara.pbtest.Point", {}))
        assert(pb.load(DESCRIPTORS))
        assert(pb.type("lumara.pbtest.Point"))
        pb.clear()
        assert(pb.type("lumara.pbtest.Everything") == nil and pb.types()() == nil)
    )"),
              "");
}

TEST_F(PbTest, Proto2RequiredFieldsMayBeMissing) {
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local t = pb.decode("lumara.pbtest2.Settings", pb.encode("lumara.pbtest2.Settings", { volume = 3 }))
        assert(t.volume == 3 and t.name == nil)
    )"),
              "");
}

}  // namespace
