/*
 * Tests the Lua module "pb", which turns Lua tables into protobuf bytes and back, against
 * libprotobuf's generated classes. The fixture opens the module in a fresh Lua state and loads the
 * test descriptors, which must happen before a type can be encoded or decoded. Tests run Lua
 * chunks whose asserts come back to C++ as error text, so an empty string means success, and bytes
 * cross between the two sides as Lua globals. Tables of cases cover wire forms, malformed input,
 * exact output and error messages, for both proto3 and proto2 types.
 */
#include <lua.hpp>

#include <fstream>
#include <functional>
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
    // The checks here use EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. A failed setup is therefore reported, but the test body still
    // runs.
    PbTest() {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushcfunction(L, &luaopen_pb);
        EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
        // A file that cannot be opened raises nothing at this point and simply leaves descriptors
        // empty.
        std::ifstream in(PB_TEST_DESCRIPTORS, std::ios::binary);
        descriptors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        lua_pushlstring(L, descriptors.data(), descriptors.size());
        // The bytes stay available in both worlds: Lua chunks reload DESCRIPTORS after a clear,
        // and C++ code can parse descriptors and load a changed copy.
        lua_setglobal(L, "DESCRIPTORS");
        EXPECT_EQ(Lua("assert(require('pb').load(DESCRIPTORS))"), "");
    }
    ~PbTest() override { lua_close(L); }

    // Runs a chunk; answers "" or the error text.
    std::string Lua(const std::string& code) {
        // A syntax error and a runtime error both leave one message on the stack, so one path
        // serves both. The message is copied before the pop, after which Lua may collect the
        // string. No results are requested, so success leaves the stack as it was.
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
        // The length is taken along with the pointer because encoded messages contain zero bytes,
        // which would cut a C string short. An unset global gives a null pointer and reads as an
        // empty string.
        const char* data = lua_tolstring(L, -1, &size);
        std::string out = data ? std::string(data, size) : std::string();
        lua_pop(L, 1);
        return out;
    }
    void SetGlobal(const char* name, const std::string& bytes) {
        // Lua makes its own copy of the bytes, so a temporary such as the result of
        // SerializeAsString may be passed.
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    lua_State* L;
    std::string descriptors;
};

TEST(PbOpen, RequireAnswersTheModuleRightAfterOpening) {
    // This test needs a state of its own, since the fixture's has already been opened and used.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The host calls the opener directly and keeps nothing of its result.
    luaopen_pb(L);
    // Drops whatever the opener returned, so that the three results of the next chunk sit at
    // indexes 1 to 3.
    lua_settop(L, 0);
    ASSERT_EQ(
        luaL_dostring(L, "local pb = require('pb') return type(pb), type(pb.encode), pb == require('pb')"),
        0);
    EXPECT_STREQ(lua_tostring(L, 1), "table");
    EXPECT_STREQ(lua_tostring(L, 2), "function");
    // Two calls of require must give the same table, not two equal ones.
    EXPECT_TRUE(lua_toboolean(L, 3));
    lua_close(L);
}

TEST_F(PbTest, EveryFieldKindRoundTripsAgainstLibprotobuf) {
    // A Lua number is a double and cannot hold every integer above 2^53, so the extremes come in
    // other forms: the lowest int64 as cdata and the highest uint64 as decimal text. r_enum mixes
    // a name with a number, 2 being GREEN. ignored_key names no field and must be dropped without
    // an error.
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
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once.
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
    // The large integers are compared as text because that fixes the type as well as the value:
    // LuaJIT prints the LL or ULL suffix only for 64-bit cdata. The last two lines encode the
    // decoded table again, so whatever decode hands out, cdata and integer map keys included, must
    // also be accepted by encode.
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
    // The type may be named with or without the leading dot. Decoding returns the very table it
    // was given, with its other keys kept, and y stays nil rather than reading 0 because the bytes
    // do not carry it. Empty bytes are a valid message and give an empty table.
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
    // The lookup goes both ways, GREEN to 2 and 1 to RED, and answers nil for a name or number it
    // does not know. Encoding such a value is stricter and depends on the kind of enum.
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
    // The code strings pass through two parsers: C++ turns '\\255' into '\255', and Lua turns that
    // into one byte. Positions in the messages are one-based like Lua's, so r_point[2] is the
    // second item. In the case with t.child = t the table contains itself, and only the nesting
    // limit ends the walk.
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
        // A substring is searched for because Lua may put the chunk name and position in front of
        // the message, and some cases give only its beginning.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
        // The state is shared by all the cases, so a value left behind by one would pile up under
        // the next.
        EXPECT_EQ(lua_gettop(L), 0) << c.code;
    }
}

TEST_F(PbTest, LoadFailuresAnswerFalseAndChangeNothing) {
    // Unlike encode and decode, which raise, load and loadfile answer false and a message. The
    // last assert sees that the types loaded earlier survived both failures.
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
    // The file holds nothing but its name and one import, so the import is the only thing that can
    // be wrong with it.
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
    // pb.types() and pb.fields() return iterators, so pb.types()() asks for the first item and
    // must get nil once everything is cleared. Names are reported with a leading dot, and enum
    // defaults by name. pb.defaults leaves out message and repeated fields. Loading DESCRIPTORS
    // after clearing only Point also shows that a load over types still present succeeds.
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

// What encoding and decoding keep of a type goes when the type does: after
// a clear, and after a load that redefines it.
TEST_F(PbTest, ClearAndReloadReachEncodeAndDecode) {
    // The bytes are field 1 as a varint: tag 1 * 8 + 0 = 8, then the value 1. Point is used under
    // both spellings before the clear, so whatever encoding set up for it exists by then and must
    // not answer for the type afterwards. The second half does the same for decoding and a clear
    // of everything.
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        assert(pb.encode("lumara.pbtest.Point", { x = 1 }) == "\8\1")
        assert(pb.encode(".lumara.pbtest.Point", { x = 1 }) == "\8\1")
        pb.clear("lumara.pbtest.Point")
        local ok, err = pcall(pb.encode, "lumara.pbtest.Point", { x = 1 })
        assert(not ok and err:find("unknown type"), err)
        assert(pb.load(DESCRIPTORS))
        assert(pb.decode("lumara.pbtest.Point", "\8\1").x == 1)
        pb.clear()
        ok, err = pcall(pb.decode, "lumara.pbtest.Point", "\8\1")
        assert(not ok and err:find("unknown type"), err)
        assert(pb.load(DESCRIPTORS))
    )"),
              "");
    // Point again, with a third field.
    google::protobuf::FileDescriptorSet set;
    // Starts from the fixture's own descriptors, so the new set redefines every type with the same
    // content except Point.
    ASSERT_TRUE(set.ParseFromString(descriptors));
    for (auto& file : *set.mutable_file()) {
        for (auto& message : *file.mutable_message_type()) {
            // Only top-level messages are looked at, which is where Point is found.
            if (message.name() != "Point") continue;
            auto* z = message.add_field();
            z->set_name("z");
            z->set_number(3);
            z->set_type(google::protobuf::FieldDescriptorProto::TYPE_INT32);
            z->set_label(google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
        }
    }
    SetGlobal("WITH_Z", set.SerializeAsString());
    // Everything is encoded with the old Point first, so that anything it keeps about its f_point
    // field is in place before the reload. Afterwards z must work both directly, as tag 3 * 8 + 0
    // = 24 and value 3, and through f_point, which fails if Everything still refers to the old
    // Point.
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        assert(pb.encode("lumara.pbtest.Everything", { f_point = { x = 1 } }))
        assert(pb.load(WITH_Z))
        local bytes = pb.encode("lumara.pbtest.Point", { x = 1, z = 3 })
        assert(bytes == "\8\1\24\3")
        assert(pb.decode("lumara.pbtest.Point", bytes).z == 3)
        assert(pb.decode("lumara.pbtest.Everything", pb.encode("lumara.pbtest.Everything", { f_point = { z = 4 } })).f_point.z == 4)
    )"),
              "");
}

TEST_F(PbTest, Proto2RequiredFieldsMayBeMissing) {
    // The field name is declared required, yet encode writes the message without it and decode
    // reads it back. libprotobuf's ParseFromString would refuse the same bytes.
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local t = pb.decode("lumara.pbtest2.Settings", pb.encode("lumara.pbtest2.Settings", { volume = 3 }))
        assert(t.volume == 3 and t.name == nil)
    )"),
              "");
}

// A type name of the test files; a bare one is of the proto3 file.
std::string TestType(const char* name) {
    // "Everything" becomes "lumara.pbtest.Everything", while "lumara.pbtest2.Legacy" has a dot
    // already and stays as it is.
    return std::string(name).find('.') == std::string::npos ? std::string("lumara.pbtest.") + name
                                                            : std::string(name);
}

// Bytes written by hand (Lua escapes) decode as libprotobuf reads them: every
// wire form a field may arrive in, repeated and merged occurrences, unknown
// fields skipped.
TEST_F(PbTest, DecodeReadsEveryWireForm) {
    // A tag is the field number times 8 plus the wire type: 0 varint, 1 eight bytes, 2 length and
    // bytes, 3 and 4 start and end of a group, 5 four bytes. Tags from 128 up take two bytes, low
    // seven bits first: \146\1 is 18 + 1 * 128 = 146, which is field 18 with wire type 2, the
    // packed form of r_int32, and \144\1 is the same field unpacked.
    struct Case {
        const char* type;
        // Raw literals keep the backslashes, so it is Lua that makes the bytes. A Lua escape takes
        // up to three decimal digits and stops at the first other character: \1a is the byte 1
        // followed by the letter a.
        const char* bytes;
        // Signed fields of the sint kind are zigzag coded: 3 reads as -2, and 4294967294 as
        // 2147483647. Negative zero equals zero in Lua, so its checks divide 1 by the value and
        // look for a negative result. In the case of unknown fields, number 99 appears in each
        // wire type and \8\9 follows, which only reads as f_int32 = 9 if every skip ended on the
        // right byte.
        const char* check;  // a Lua expression over the decoded table t
    } cases[] = {
        {"Everything", R"(\8\255\255\255\255\255\255\255\255\255\1)", "t.f_int32 == -1"},
        {"Everything", R"(\8\135\128\128\128\16)", "t.f_int32 == 7"},  // 2^32 + 7 keeps its low 32 bits
        {"Everything", R"(\24\255\255\255\255\15)", "t.f_uint32 == 4294967295"},
        {"Everything", R"(\40\3\48\1)", "t.f_sint32 == -2 and t.f_sint64 == -1"},
        {"Everything", R"(\40\254\255\255\255\15)", "t.f_sint32 == 2147483647"},
        {"Everything", R"(\48\255\255\255\255\255\255\255\255\255\1)",
         "tostring(t.f_sint64) == '-9223372036854775808LL'"},
        {"Everything", R"(\16\128\128\128\128\128\128\128\16)", "t.f_int64 == 2^53"},
        {"Everything", R"(\16\129\128\128\128\128\128\128\16)",
         "tostring(t.f_int64) == '9007199254740993LL'"},
        {"Everything", R"(\61\255\255\255\255\77\254\255\255\255)",
         "t.f_fixed32 == 4294967295 and t.f_sfixed32 == -2"},
        {"Everything", R"(\65\1\0\0\0\0\0\0\0\81\255\255\255\255\255\255\255\255)",
         "t.f_fixed64 == 1 and t.f_sfixed64 == -1"},
        {"Everything", R"(\93\0\0\192\63\97\0\0\0\0\0\0\240\191)", "t.f_float == 1.5 and t.f_double == -1"},
        {"Everything", R"(\104\2)", "t.f_bool == true"},
        // Only a zero of every bit is a default: negative zero is set.
        {"Everything", R"(\97\0\0\0\0\0\0\0\128\93\0\0\0\128\97\0\0\0\0\0\0\0\0)",
         "t.f_double == nil and 1 / t.f_float < 0"},
        {"Everything", R"(\97\0\0\0\0\0\0\0\128)", "1 / t.f_double < 0"},
        {"Everything", R"(\114\0\122\2\0\255)", "t.f_string == nil and t.f_bytes == '\\0\\255'"},
        // A singular field seen twice keeps the last value; zero in a field
        // without presence leaves it unset.
        {"Everything", R"(\8\1\8\2)", "t.f_int32 == 2"},
        {"Everything", R"(\8\5\8\0)", "t.f_int32 == nil"},
        {"Everything", R"(\128\1\0\128\1\2)", "t.f_enum == 'GREEN'"},
        {"Everything", R"(\128\1\7)", "t.f_enum == 7"},
        // Repeated scalars arrive packed, unpacked or both.
        {"Everything", R"(\146\1\3\1\2\3)", "#t.r_int32 == 3 and t.r_int32[3] == 3"},
        {"Everything", R"(\144\1\5\146\1\2\6\7\144\1\8)",
         "#t.r_int32 == 4 and t.r_int32[1] == 5 and t.r_int32[3] == 7 and t.r_int32[4] == 8"},
        {"Everything", R"(\146\1\0)", "t.r_int32 == nil"},
        {"Everything", R"(\168\1\1\170\1\2\2\9)",
         "t.r_enum[1] == 'RED' and t.r_enum[2] == 'GREEN' and t.r_enum[3] == 9"},
        {"Everything", R"(\154\1\0\154\1\1a)", "t.r_string[1] == '' and t.r_string[2] == 'a'"},
        // A message seen twice merges; a present empty message is a table.
        {"Everything", R"(\138\1\2\8\1\138\1\2\16\2)", "t.f_point.x == 1 and t.f_point.y == 2"},
        {"Everything", R"(\138\1\0)", "next(t.f_point) == nil"},
        {"Everything", R"(\162\1\0\162\1\2\8\4)", "#t.r_point == 2 and t.r_point[2].x == 4"},
        // The last member of a oneof wins, and a zero in one is present.
        {"Everything", R"(\194\1\1a\200\1\0)", "t.c_name == nil and t.c_number == 0"},
        {"Everything", R"(\200\1\3\194\1\1a)", "t.c_number == nil and t.c_name == 'a'"},
        // Map entries: a missing key or value is its default, the last
        // entry for a key wins, unknown fields inside are skipped.
        {"Everything", R"(\178\1\3\10\1a\178\1\2\16\9)", "t.m_counts.a == 0 and t.m_counts[''] == 9"},
        {"Everything", R"(\178\1\5\10\1a\16\1\178\1\5\10\1a\16\2)", "t.m_counts.a == 2"},
        {"Everything", R"(\178\1\7\24\5\10\1a\16\3)", "t.m_counts.a == 3"},
        {"Everything", R"(\186\1\2\8\5)", "next(t.m_points[5]) == nil"},
        {"Everything", R"(\186\1\6\8\5\18\2\16\1)", "t.m_points[5].y == 1"},
        // Unknown numbers of every wire type, and a known number in the
        // wrong wire type, are skipped.
        {"Everything", R"(\152\6\1\153\6\0\0\0\0\0\0\0\0\154\6\1x\155\6\8\1\156\6\157\6\0\0\0\0\8\9)",
         "t.f_int32 == 9"},
        {"Everything", R"(\13\1\0\0\0\112\5)", "next(t) == nil"},
        // proto2: presence for defaults, closed enums drop numbers they do
        // not name, groups, packing by choice.
        {"lumara.pbtest2.Settings", R"(\16\0\24\5)", "t.volume == 0 and t.level == 'HIGH'"},
        {"lumara.pbtest2.Settings", R"(\24\2)", "t.level == nil"},
        {"lumara.pbtest2.Settings", R"(\10\1\255)", "t.name == '\\255'"},
        {"lumara.pbtest2.Legacy", R"(\11\16\3\12)", "t.extra.a == 3"},
        {"lumara.pbtest2.Legacy", R"(\18\3\1\2\3)",
         "t.packed_sint[1] == -1 and t.packed_sint[2] == 1 and t.packed_sint[3] == -2"},
        {"lumara.pbtest2.Legacy", R"(\16\4)", "t.packed_sint[1] == 2"},
        {"lumara.pbtest2.Legacy", R"(\26\8\1\0\0\0\255\255\255\255\29\2\0\0\0)",
         "#t.packed_fixed == 3 and t.packed_fixed[2] == 4294967295 and t.packed_fixed[3] == 2"},
        {"lumara.pbtest2.Legacy", R"(\32\1\32\2\32\5\34\2\5\1)",
         "#t.levels == 4 and t.levels[1] == 'LOW' and t.levels[2] == 'HIGH' and t.levels[4] == 'LOW'"},
        // A map value a closed enum does not name reads as its default.
        {"lumara.pbtest2.Legacy", R"(\42\4\8\1\16\1\42\4\8\2\16\2)",
         "t.mode_map[1] == 'MODE_ON' and t.mode_map[2] == 'MODE_OFF'"},
        {"lumara.pbtest2.Legacy", R"(\49\0\0\0\0\0\0\0\0\50\8\0\0\0\0\0\0\0\64)",
         "t.doubles[1] == 0 and t.doubles[2] == 2"},
        {"lumara.pbtest2.Legacy", R"(\58\3\0\1\2\56\0)",
         "#t.flags == 4 and not t.flags[1] and t.flags[2] and t.flags[3] and not t.flags[4]"},
        {"lumara.pbtest2.Legacy", R"(\66\0\66\2\0\255)", "t.blobs[1] == '' and t.blobs[2] == '\\0\\255'"},
    };
    for (const auto& c : cases) {
        const std::string type = TestType(c.type);
        // The bytes and the check are pasted into the chunk as they stand, with the bytes between
        // single quotes, so a case must not contain a bare quote in its bytes.
        const std::string code = "local pb = require 'pb' local t = pb.decode('" + type + "', '" + c.bytes +
                                 "') assert(" + c.check + ")";
        EXPECT_EQ(Lua(code), "") << c.bytes << " -> " << c.check;
    }
}

// Malformed bytes fail as a whole, never as a partly filled table.
TEST_F(PbTest, DecodeRefusesMalformedBytes) {
    // Some sums behind the cases: \14 and \15 are field 1 with wire types 6 and 7, which do not
    // exist. \155\6 opens group 99 and \164\6 closes group 100. The length \255\255\255\255\15 is
    // 2^32 - 1, which a bounds check must refuse without adding it to a position in 32 bits. A
    // varint has at most ten bytes. \192\128 spells the character 0 in two bytes where one is
    // enough, which UTF-8 forbids.
    struct Case {
        const char* type;
        const char* bytes;
    } cases[] = {
        {"Everything", R"(\8)"},                                            // a tag and no value
        {"Everything", R"(\8\255)"},                                        // a varint cut short
        {"Everything", R"(\8\255\255\255\255\255\255\255\255\255\255\1)"},  // eleven bytes
        {"Everything", R"(\114\5ab)"},                                      // a length past the end
        {"Everything", R"(\114\255\255\255\255\15ab)"},                     // a huge length
        {"Everything", R"(\61\1\0)"},                                       // fixed32 cut short
        {"Everything", R"(\65\1\0\0\0)"},                                   // fixed64 cut short
        {"Everything", R"(\14\0)"},                                         // wire type 6
        {"Everything", R"(\15\0)"},                                         // wire type 7
        {"Everything", R"(\0)"},                                            // tag 0
        {"Everything", R"(\2\0)"},                                          // field number 0
        {"Everything", R"(\156\6)"},                                        // an end of group at the top
        {"Everything", R"(\155\6\8\1)"},                                    // a group never closed
        {"Everything", R"(\155\6\164\6)"},                                  // closed by another number
        {"Everything", R"(\146\1\2\1\255)"},                                // packed, last varint cut short
        {"Everything", R"(\138\1\3\8\1)"},                                  // a message past the end
        {"Everything", R"(\138\1\1\8)"},                                    // a message cut inside
        {"Everything", R"(\114\1\255)"},                                    // proto3 text not UTF-8
        {"Everything", R"(\154\1\2\192\128)"},                              // an overlong form
        {"Everything", R"(\178\1\3\10\1\255)"},                             // a map key not UTF-8
        {"lumara.pbtest2.Legacy", R"(\26\3\1\0\0)"},                        // packed fixed32, 3 bytes
        {"lumara.pbtest2.Legacy", R"(\11\16\3)"},                           // a group never closed
        {"lumara.pbtest2.Legacy", R"(\11\20)"},  // a group closed by another number
    };
    for (const auto& c : cases) {
        const std::string type = TestType(c.type);
        const std::string error = Lua("local pb = require 'pb' pb.decode('" + type + "', '" + c.bytes + "')");
        // Each case must give the same message, whatever was wrong and however deep it sat, and it
        // names the type asked for, not a nested one.
        EXPECT_NE(error.find("Failed to decode '" + type + "': the bytes are not a valid message."),
                  std::string::npos)
            << c.bytes << " -> " << error;
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// A given table is filled only from bytes that read well as a whole.
TEST_F(PbTest, DecodeLeavesAGivenTableAloneOnMalformedBytes) {
    // The refused bytes start with two good fields, f_int32 = 1 and f_int64 = 2, and only then
    // comes a string of length 5 with two bytes left. A decoder that wrote into t as it read would
    // have replaced the 7 and set f_int64 before it noticed.
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local t = { kept = 1, f_int32 = 7 }
        assert(not pcall(pb.decode, "lumara.pbtest.Everything", "\8\1\16\2\114\5ab", t))
        assert(t.kept == 1 and t.f_int32 == 7 and t.f_int64 == nil)
        -- A field at its default leaves what the table had; a set one replaces it.
        assert(pb.decode("lumara.pbtest.Everything", "\8\0\16\3", t) == t)
        assert(t.kept == 1 and t.f_int32 == 7 and t.f_int64 == 3)
    )"),
              "");
}

// Messages nest as deep as libprotobuf parses them and no deeper, and the
// encoder's limit stays where it was.
TEST_F(PbTest, NestingLimits) {
    // nested(100) is a top message with 100 child levels below it, the most that both directions
    // accept. The encoder refuses 101, so the bytes for the decoder's check are built by hand:
    // \210\1 is 210 = 26 * 8 + 2, the tag of child, followed by the length and the message. The
    // helper varint writes seven bits at a time, low ones first, so 300 becomes \172\2.
    EXPECT_EQ(Lua(R"(
        local pb = require "pb"
        local function nested(levels)
          local t = { f_int32 = 1 }
          for _ = 1, levels do t = { child = t } end
          return t
        end
        local function depth(t) local n = 0 while t.child do n = n + 1 t = t.child end return n end
        local ok = pb.encode("lumara.pbtest.Everything", nested(100))
        assert(depth(pb.decode("lumara.pbtest.Everything", ok)) == 100)
        local deep, err = pcall(pb.encode, "lumara.pbtest.Everything", nested(101))
        assert(not deep and err:find("nests deeper than 100 messages"), err)
        -- One more level written by hand: a child wraps the deepest message.
        local bytes = ok
        local function varint(n)
          local out = ""
          while n >= 128 do out = out .. string.char(n % 128 + 128) n = math.floor(n / 128) end
          return out .. string.char(n)
        end
        bytes = "\210\1" .. varint(#bytes) .. bytes
        local parsed, perr = pcall(pb.decode, "lumara.pbtest.Everything", bytes)
        assert(not parsed and perr:find("not a valid message"), perr)
        -- Map entries count as a level.
        local m = { f_int32 = 1 }
        for _ = 1, 49 do m = { m_points = { [1] = { } } } end
        assert(pcall(pb.decode, "lumara.pbtest.Everything", pb.encode("lumara.pbtest.Everything", m)))
    )"),
              "");
}

// Encoded bytes equal libprotobuf's own serialisation of the same values
// (no maps here: their entry order is free).
TEST_F(PbTest, EncodeWritesWhatLibprotobufWrites) {
    using lumara::pbtest::Everything;
    using lumara::pbtest2::Legacy;
    using lumara::pbtest2::Settings;
    struct Case {
        const char* type;
        // Lua source of the table to encode, pasted into the call as it stands.
        const char* table;
        // Builds the same values with the generated class. It is a function so that each message
        // is made only when its case is compared.
        std::function<std::string()> expected;
    } cases[] = {
        {"lumara.pbtest.Everything", "{ f_int32 = -1, f_int64 = -2, f_uint32 = 4294967295 }",
         [] {
             Everything m;
             // A negative int32 is extended to 64 bits before it is written, so -1 takes ten bytes
             // after the tag, not five.
             m.set_f_int32(-1);
             m.set_f_int64(-2);
             m.set_f_uint32(4294967295u);
             return m.SerializeAsString();
         }},
        {"lumara.pbtest.Everything",
         "{ f_sint32 = -2147483648, f_sint64 = '-9223372036854775808', f_fixed32 = 4294967295, "
         "f_fixed64 = '18446744073709551615', f_sfixed32 = -1, f_sfixed64 = -3, f_uint64 = 2^63 }",
         [] {
             Everything m;
             // Zigzag maps the lowest int32 to 4294967295, the largest value the field can carry.
             // The table gives the 64-bit extremes as text, but 2^63 as a number, since a power of
             // two is exact in a double.
             m.set_f_sint32(std::numeric_limits<int32_t>::min());
             m.set_f_sint64(std::numeric_limits<int64_t>::min());
             m.set_f_fixed32(4294967295u);
             m.set_f_fixed64(std::numeric_limits<uint64_t>::max());
             m.set_f_sfixed32(-1);
             m.set_f_sfixed64(-3);
             m.set_f_uint64(uint64_t(1) << 63);
             return m.SerializeAsString();
         }},
        {"lumara.pbtest.Everything", "{ f_float = 0.1, f_double = -0.5, f_bool = true, f_enum = 'RED' }",
         [] {
             Everything m;
             // Lua holds 0.1 as a double, so the encoder has to round it to the nearest float to
             // match 0.1f.
             m.set_f_float(0.1f);
             m.set_f_double(-0.5);
             m.set_f_bool(true);
             m.set_f_enum(lumara::pbtest::RED);
             return m.SerializeAsString();
         }},
        // Defaults of fields without presence are not written.
        {"lumara.pbtest.Everything",
         "{ f_int32 = 0, f_uint64 = 0, f_float = 0, f_bool = false, f_string = '', f_bytes = '', "
         "f_enum = 'COLOR_NONE', r_int32 = {}, r_point = {} }",
         [] { return std::string(); }},
        {"lumara.pbtest.Everything", "{ f_enum = -3, r_enum = { -1, 'GREEN' } }",
         [] {
             Everything m;
             // No enumerator has this value, hence the cast. The enum is open, so encode must
             // write the number rather than refuse it.
             m.set_f_enum(static_cast<lumara::pbtest::Color>(-3));
             m.add_r_enum(static_cast<lumara::pbtest::Color>(-1));
             m.add_r_enum(lumara::pbtest::GREEN);
             return m.SerializeAsString();
         }},
        // Oneof: a zero is written; of two members the later declared wins.
        // Keys that name no field are ignored, array items and other kinds included.
        {"lumara.pbtest.Everything", "{ 1, 2, f_int32 = 5, [true] = 1, [2.5] = 'x', other = {} }",
         [] {
             Everything m;
             m.set_f_int32(5);
             return m.SerializeAsString();
         }},
        {"lumara.pbtest.Everything", "{ c_number = 0 }",
         [] {
             Everything m;
             // A oneof records which member is set, so this zero is serialised, while f_int32 = 0
             // in the earlier case gives no bytes.
             m.set_c_number(0);
             return m.SerializeAsString();
         }},
        {"lumara.pbtest.Everything", "{ c_name = 'x', c_number = 4 }",
         [] {
             Everything m;
             // A Lua table does not record which key was assigned last, so the winner has to
             // follow from the declaration. Only c_number is set here, and c_name must leave no
             // trace in the bytes.
             m.set_c_number(4);
             return m.SerializeAsString();
         }},
        // Lengths of one and of several bytes, empty messages, nesting.
        {"lumara.pbtest.Everything",
         "{ f_point = {}, child = { f_string = string.rep('x', 300), child = { r_int32 = { 1, 300, -1 } } }, "
         "r_string = { '', 'b' }, r_point = { {}, { x = 1 } } }",
         [] {
             Everything m;
             // Asking for the mutable message is enough to make it present: it is written as its
             // tag and a length of zero.
             m.mutable_f_point();
             // With 300 characters the string's length needs two bytes, and so does the length of
             // the child around it, which has to count the inner length bytes correctly.
             m.mutable_child()->set_f_string(std::string(300, 'x'));
             auto* inner = m.mutable_child()->mutable_child();
             inner->add_r_int32(1);
             inner->add_r_int32(300);
             inner->add_r_int32(-1);
             m.add_r_string("");
             m.add_r_string("b");
             m.add_r_point();
             m.add_r_point()->set_x(1);
             return m.SerializeAsString();
         }},
        {"lumara.pbtest.Everything",
         "{ r_int32 = (function() local t = {} for i = 1, 200 do t[i] = i * 1000 end return t end)() }",
         [] {
             Everything m;
             // The first 16 values, up to 16000, take two bytes each and the other 184 take three.
             // Packed, that is 32 + 552 = 584 bytes, so the length itself needs two.
             for (int i = 1; i <= 200; ++i) m.add_r_int32(i * 1000);
             return m.SerializeAsString();
         }},
        // proto2: defaults are written when set, repeated fields unpacked
        // unless asked, groups.
        {"lumara.pbtest2.Settings",
         "{ volume = 7, enabled = true, title = '', tags = { 1, 2 }, origin = {} }",
         [] {
             Settings m;
             // 7 is the declared default of volume, as true is that of enabled. Proto2 tracks
             // presence, so both are written all the same.
             m.set_volume(7);
             m.set_enabled(true);
             m.set_title("");
             m.add_tags(1);
             m.add_tags(2);
             m.mutable_origin();
             // The required field name is not set, and SerializeAsString expects a complete
             // message. The partial form writes what is there.
             return m.SerializePartialAsString();
         }},
        {"lumara.pbtest2.Legacy",
         "{ extra = { a = 5 }, packed_sint = { -1, 1, -2 }, packed_fixed = { 1, 4294967295 }, levels = { "
         "'LOW', 5 }, "
         "doubles = { 0, 2 }, flags = { true, false }, blobs = { '', '\\0\\255' }, next = { extra = {} } }",
         [] {
             Legacy m;
             m.mutable_extra()->set_a(5);
             // Zigzag turns -1, 1 and -2 into 1, 2 and 3, one byte each.
             m.add_packed_sint(-1);
             m.add_packed_sint(1);
             m.add_packed_sint(-2);
             m.add_packed_fixed(1);
             m.add_packed_fixed(4294967295u);
             m.add_levels(lumara::pbtest2::LOW);
             // The table gives this one as the number 5, which is HIGH, so a name and a number
             // must lead to the same kind of output.
             m.add_levels(lumara::pbtest2::HIGH);
             m.add_doubles(0);
             m.add_doubles(2);
             m.add_flags(true);
             m.add_flags(false);
             m.add_blobs("");
             m.add_blobs(std::string("\0\xff", 2));
             // An empty group inside a nested message still has to appear, as a start tag directly
             // followed by its end tag.
             m.mutable_next()->mutable_extra();
             return m.SerializeAsString();
         }},
    };
    // Written by number whatever the declaration order; of two oneof members
    // the later declared one is kept.
    for (const char* table : {"{ b = 2, a = 1 }", "{ late = 1, early = 2 }"}) {
        ASSERT_EQ(Lua(std::string("BYTES = require('pb').encode('lumara.pbtest.Shuffled', ") + table + ")"),
                  "");
        lumara::pbtest::Shuffled m;
        // The third character of the table text tells the two cases apart: b for the first, l for
        // the second.
        if (table[2] == 'b') {
            m.set_a(1);
            m.set_b(2);
        } else {
            m.set_late(1);
            // Setting the second member of the oneof clears the first, so the expected bytes hold
            // early = 2 alone.
            m.set_early(2);
        }
        EXPECT_EQ(Global("BYTES"), m.SerializeAsString()) << table;
    }
    for (const auto& c : cases) {
        ASSERT_EQ(Lua(std::string("BYTES = require('pb').encode('") + c.type + "', " + c.table + ")"), "")
            << c.table;
        EXPECT_EQ(Global("BYTES"), c.expected()) << c.table;
    }
    // Maps: every entry arrives, whatever the order.
    ASSERT_EQ(
        Lua("BYTES = require('pb').encode('lumara.pbtest2.Legacy', { mode_map = { [1] = 'MODE_OFF', [-7] = "
            "1 } })"),
        "");
    // Parsing replaces the byte comparison here, since two correct encodings may list the entries
    // differently. The table uses a name for one value and the number 1, MODE_ON, for the other,
    // under a negative key.
    Legacy m;
    ASSERT_TRUE(m.ParseFromString(Global("BYTES")));
    ASSERT_EQ(m.mode_map_size(), 2);
    EXPECT_EQ(m.mode_map().at(1), lumara::pbtest2::MODE_OFF);
    EXPECT_EQ(m.mode_map().at(-7), lumara::pbtest2::MODE_ON);
    ASSERT_EQ(
        Lua("BYTES = require('pb').encode('lumara.pbtest.Everything', { m_counts = { a = 0, [''] = 2 } })"),
        "");
    Everything e;
    ASSERT_TRUE(e.ParseFromString(Global("BYTES")));
    // Both entries hold a default, the value 0 in one and the empty key in the other. Neither may
    // be dropped, although a plain proto3 field at its default is.
    ASSERT_EQ(e.m_counts_size(), 2);
    EXPECT_EQ(e.m_counts().at("a"), 0);
    EXPECT_EQ(e.m_counts().at(""), 2);
}

// Values the encoder refuses, with the field named as it sits.
TEST_F(PbTest, EncodeRefusesWrongValuesWhereverTheySit) {
    // The path in a message shows where the value sits: list items by one-based index, map entries
    // as "key" or "value", nested fields joined by dots. Values are not converted, so 1 is no
    // boolean and '1' no double. 2^63 is one past the largest int64. \237\160\128 is the surrogate
    // U+D800, which UTF-8 does not allow. In the oneof case c_name would lose to c_number, yet its
    // wrong type is still reported.
    struct Case {
        const char* type;
        const char* table;
        const char* message;
    } cases[] = {
        {"lumara.pbtest.Everything", "{ r_int32 = { 1, 'x' } }",
         "field 'r_int32[2]' expects an integer, got string"},
        {"lumara.pbtest.Everything", "{ r_int32 = 5 }", "field 'r_int32' expects a table, got number"},
        {"lumara.pbtest.Everything", "{ m_counts = 5 }", "field 'm_counts' expects a table, got number"},
        {"lumara.pbtest.Everything", "{ m_points = { x = {} } }",
         "field 'm_points key' expects a 64-bit integer"},
        {"lumara.pbtest.Everything", "{ child = { m_points = { [1] = { y = 0.5 } } } }",
         "field 'child.m_points value.y' expects an integer in range"},
        {"lumara.pbtest.Everything", "{ f_point = 1 }", "field 'f_point' expects a table, got number"},
        {"lumara.pbtest.Everything", "{ f_bool = 1 }", "field 'f_bool' expects a boolean, got number"},
        {"lumara.pbtest.Everything", "{ f_double = '1' }", "field 'f_double' expects a number, got string"},
        {"lumara.pbtest.Everything", "{ f_bytes = 1 }", "field 'f_bytes' expects a string, got number"},
        {"lumara.pbtest.Everything", "{ f_enum = true }",
         "field 'f_enum' expects an enum name or number, got boolean"},
        {"lumara.pbtest.Everything", "{ r_string = { 'a', '\\237\\160\\128' } }",
         "field 'r_string[2]' expects UTF-8 text"},
        {"lumara.pbtest.Everything", "{ f_int64 = 2^63 }", "field 'f_int64' expects a 64-bit integer"},
        {"lumara.pbtest.Everything", "{ f_int64 = '12x' }", "field 'f_int64' expects a 64-bit integer"},
        {"lumara.pbtest.Everything", "{ c_name = 5, c_number = 1 }",
         "field 'c_name' expects a string, got number"},
        {"lumara.pbtest2.Legacy", "{ levels = { 'LOW', 2 } }", "field 'levels[2]' has no enum value 2"},
        {"lumara.pbtest2.Legacy", "{ mode_map = { [1] = 'MID' } }",
         "field 'mode_map value' has no enum value named 'MID'"},
        {"lumara.pbtest2.Legacy", "{ next = { next = { extra = { a = 'x' } } } }",
         "field 'next.next.extra.a' expects an integer"},
    };
    for (const auto& c : cases) {
        const std::string error = Lua(std::string("require('pb').encode('") + c.type + "', " + c.table + ")");
        // The position matters as well as the words: the path must follow directly after the type
        // that was passed to encode, even when the fault lies in a nested message of another type.
        EXPECT_NE(error.find(std::string("Failed to encode '") + c.type + "': " + c.message),
                  std::string::npos)
            << c.table << " -> " << error;
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Proto2 text need not be UTF-8; bytes never.
    EXPECT_EQ(Lua("local pb = require 'pb' "
                  "assert(pb.decode('lumara.pbtest2.Settings', pb.encode('lumara.pbtest2.Settings', { name = "
                  "'\\255' })).name == '\\255') "
                  "assert(pb.decode('lumara.pbtest.Everything', pb.encode('lumara.pbtest.Everything', { "
                  "f_bytes = '\\255' })).f_bytes == '\\255')"),
              "");
}

}  // namespace
