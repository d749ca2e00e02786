/*
 * Gives Lua test scripts a module for steering the fake publisher kit and reading what the code
 * under test called on the Java side. PreloadKitHarness registers Open as the loader, and Open
 * builds the function table that a script gets from require. Scripts pass plain Lua values, which
 * ToJava turns into JavaValue; values with no plain Lua form travel as userdata made by PushValue
 * and destroyed by CollectValue. Script fills a kits::Answer for KitFake, and Journal goes the
 * other way, turning recorded calls into Lua tables. The fake, the journal and the wall clock are
 * reached through static calls, so KitReset resets them after a test.
 */
#include "support/KitHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <lua.hpp>
#include <mutex>

#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"
#include "platform/host/WallClock.h"
#include "platform/kits/AppsFlyerKit.h"
#include "platform/kits/FacebookKit.h"
#include "platform/kits/FirebaseAnalyticsKit.h"
#include "platform/kits/KitFake.h"
#include "platform/lua/State.h"

namespace testsupport {

namespace {

// googletest calls OnTestEnd after the fixture has been torn down, so a TearDown can still read
// the journal and the scripted answers.
class KitReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        kits::KitFake::Reset();
        kits::FacebookKit::Reset();
        kits::AppsFlyerKit::Reset();
        kits::FirebaseAnalyticsKit::Reset();
        host::WallClock::Set(std::nullopt);
        android::JavaJournal::Clear();
    }
};

using android::JavaValue;

// Registry name of the metatable. PushValue, CollectValue and ToJava must agree on it, since it is
// how a JavaValue userdata is told from a foreign one.
constexpr const char* ValueMeta = "kitharness.value";
int NullKey = 0;  // its address marks kit.null

// Copies the value into memory that Lua owns and leaves the userdata on the stack. The metatable
// goes on only after the JavaValue is constructed, so __gc can't run on raw memory.
void PushValue(lua_State* L, const JavaValue& value) {
    auto* slot = static_cast<JavaValue*>(lua_newuserdata(L, sizeof(JavaValue)));
    new (slot) JavaValue(value);
    luaL_getmetatable(L, ValueMeta);
    lua_setmetatable(L, -2);
}

// The __gc handler. Lua frees the block itself but knows nothing of C++, so only the destructor is
// run here; without it, strings and references held by the value would leak.
int CollectValue(lua_State* L) {
    auto* slot = static_cast<JavaValue*>(luaL_checkudata(L, 1, ValueMeta));
    slot->~JavaValue();
    return 0;
}

JavaValue ToJava(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: {
            double n = lua_tonumber(L, index);
            // A whole number in int32 range becomes an int and the rest stay double: 3 gives int32
            // 3, while 3.5 and 2147483648 give doubles. Long and Float exist because a plain
            // number can't ask for those types.
            if (n == std::floor(n) && n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
            return n;
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            // The explicit length keeps zero bytes inside the string.
            return std::string(s, len);
        }
        case LUA_TUSERDATA:
            if (auto* slot = static_cast<JavaValue*>(luaL_testudata(L, index, ValueMeta))) return *slot;
            break;
        case LUA_TLIGHTUSERDATA:
            // Light userdata of whatever address becomes an empty JavaRef; kit.null, set up in
            // Open, is such a value.
            return android::JavaRef{};
        default:
            break;
    }
    // Nil, tables, functions and foreign userdata end here as a default-constructed value.
    return {};
}

// An array argument that may hold nils: its length is "n" when given.
std::vector<JavaValue> ToJavaList(lua_State* L, int index) {
    // The index must be absolute, as the pushes below would shift a negative one. Anything but a
    // table gives an empty list.
    std::vector<JavaValue> out;
    if (!lua_istable(L, index)) return out;
    lua_getfield(L, index, "n");
    // With {1, nil, 3, n = 3} the list gets three values, the middle one from nil. Without "n" Lua
    // may report a length of 1 or 3 for such a table.
    int n =
        lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : static_cast<int>(lua_objlen(L, index));
    lua_pop(L, 1);
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, i);
        out.push_back(ToJava(L, lua_gettop(L)));
        lua_pop(L, 1);
    }
    return out;
}

// Unlike ToJavaList this ignores "n", and an element that is neither string nor number raises a
// Lua error. The index must be absolute here too.
std::vector<std::string> ToStrings(lua_State* L, int index) {
    std::vector<std::string> out;
    if (!lua_istable(L, index)) return out;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, index)); ++i) {
        lua_rawgeti(L, index, i);
        out.emplace_back(luaL_checkstring(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

// Numbers count as strings, so code = 7 reads as "7"; other types and missing fields give the
// fallback. The text is copied before the pop, after which Lua may free it.
std::string Field(lua_State* L, int index, const char* name, const char* fallback = "") {
    lua_getfield(L, index, name);
    std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : fallback;
    lua_pop(L, 1);
    return out;
}

// Follows Lua's truth rule: nil, false and a missing field are false, but 0 and "" are true.
bool BoolField(lua_State* L, int index, const char* name) {
    lua_getfield(L, index, name);
    bool out = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return out;
}

// Not an exact inverse of ToJava: int, long, float and double all arrive as Lua numbers, and a
// long beyond 2^53 may be rounded. What has no Lua form goes as userdata, which a script can pass
// back in.
void PushJavaToLua(lua_State* L, const JavaValue& value) {
    if (auto* b = std::get_if<bool>(&value))
        lua_pushboolean(L, *b);
    else if (auto* i = std::get_if<int32_t>(&value))
        lua_pushnumber(L, *i);
    else if (auto* l = std::get_if<int64_t>(&value))
        lua_pushnumber(L, static_cast<double>(*l));
    else if (auto* d = std::get_if<double>(&value))
        lua_pushnumber(L, *d);
    else if (auto* f = std::get_if<float>(&value))
        lua_pushnumber(L, *f);
    else if (auto* s = std::get_if<std::string>(&value))
        lua_pushlstring(L, s->data(), s->size());
    else if (android::IsNull(value))
        lua_pushnil(L);
    else
        PushValue(L, value);
}

// Runs a body that may raise a Java error, turning it into a Lua error.
template <typename F>
int Guarded(lua_State* L, F body) {
    // The message is copied out because the exception object is gone once the catch block ends.
    // Raising goes through "%s", so a percent sign in the message isn't read as a format.
    std::string error;
    try {
        return body();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return luaL_error(L, "%s", error.c_str());
}

// Any other name, "now" included, means Now.
kits::Where WhereOf(const std::string& name) {
    if (name == "kit") return kits::Where::Kit;
    if (name == "ui") return kits::Where::Ui;
    if (name == "plugin") return kits::Where::Plugin;
    return kits::Where::Now;
}

// Reads the options table at index 3 field by field into one Answer. Each block must leave the
// stack as it found it, since the relative indices count on that.
int Script(lua_State* L) {
    std::string cls = luaL_checkstring(L, 1);
    std::string method = luaL_checkstring(L, 2);
    luaL_checktype(L, 3, LUA_TTABLE);
    kits::Answer answer;
    lua_getfield(L, 3, "value");
    // A nil or absent value leaves answer.value untouched, so a scripted Java null has to be
    // written as kit.null.
    if (!lua_isnil(L, -1)) answer.value = ToJava(L, lua_gettop(L));
    lua_pop(L, 1);
    lua_getfield(L, 3, "throw");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        // The table has moved from -1 to -2, because the class name was just pushed above it.
        lua_rawgeti(L, -2, 2);
        answer.thrown =
            std::make_pair(std::string(luaL_checkstring(L, -2)), std::string(luaL_optstring(L, -1, "")));
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    lua_getfield(L, 3, "calls");
    if (lua_istable(L, -1)) {
        int calls = lua_gettop(L);
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, calls)); ++i) {
            lua_rawgeti(L, calls, i);
            int call = lua_gettop(L);
            lua_getfield(L, call, "args");
            auto args = ToJavaList(L, lua_gettop(L));
            lua_getfield(L, call, "types");
            auto types = ToStrings(L, lua_gettop(L));
            answer.Then(Field(L, call, "method"), std::move(args), std::move(types));
            // Drops the call, args and types entries in one go, leaving the calls table on top for
            // the next round.
            lua_settop(L, calls);
        }
    }
    lua_pop(L, 1);
    answer.where = WhereOf(Field(L, 3, "on", "now"));
    lua_getfield(L, 3, "after");
    // A missing "after" is nil, which converts to 0 and so means no delay; fractions of a
    // millisecond are cut off.
    answer.delay = std::chrono::milliseconds(static_cast<int64_t>(lua_tonumber(L, -1)));
    lua_getfield(L, 3, "times");
    if (lua_isnumber(L, -1)) answer.times = static_cast<int>(lua_tointeger(L, -1));
    lua_getfield(L, 3, "kitThread");
    answer.kitThread = static_cast<int>(lua_tointeger(L, -1));
    // Removes after, times and kitThread together.
    lua_pop(L, 3);
    answer.held = BoolField(L, 3, "held");
    kits::KitFake::Script(cls, method, std::move(answer));
    return 0;
}

int Unscript(lua_State* L) {
    kits::KitFake::Unscript(luaL_checkstring(L, 1), luaL_checkstring(L, 2));
    return 0;
}

int Release(lua_State* L) {
    lua_pushnumber(
        L, static_cast<double>(kits::KitFake::Release(luaL_checkstring(L, 1), luaL_checkstring(L, 2))));
    return 1;
}

int ReleaseAll(lua_State* L) {
    lua_pushnumber(L, static_cast<double>(kits::KitFake::ReleaseAll()));
    return 1;
}

// Running out of time is reported as the returned boolean, not as a Lua error, so a script has to
// check it.
int WaitIdle(lua_State* L) {
    auto ms = static_cast<int64_t>(luaL_optnumber(L, 1, 5000));
    lua_pushboolean(L, android::JavaThreads::WaitIdle(std::chrono::milliseconds(ms)));
    return 1;
}

int ClearJournal(lua_State*) {
    android::JavaJournal::Clear();
    return 0;
}

// An empty filter matches everything, so journal("", "OnError") selects by method alone.
int Journal(lua_State* L) {
    std::string cls = luaL_optstring(L, 1, "");
    std::string method = luaL_optstring(L, 2, "");
    auto entries = android::JavaJournal::Entries();
    lua_newtable(L);
    int row = 0;
    for (const auto& e : entries) {
        if (!cls.empty() && e.className != cls) continue;
        if (!method.empty() && e.method != method) continue;
        lua_newtable(L);
        lua_pushstring(L, e.className.c_str());
        lua_setfield(L, -2, "class");
        lua_pushnumber(L, static_cast<double>(e.objectId));
        lua_setfield(L, -2, "id");
        lua_pushstring(L, e.method.c_str());
        lua_setfield(L, -2, "method");
        lua_pushstring(L, e.signature.c_str());
        lua_setfield(L, -2, "signature");
        lua_pushstring(L, e.threadLabel.c_str());
        lua_setfield(L, -2, "thread");
        lua_newtable(L);
        for (size_t i = 0; i < e.args.size(); ++i) {
            PushJavaToLua(L, e.args[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        // A null argument is pushed as nil and leaves a hole, so the count is stored apart: two
        // arguments with the second null give {x, n = 2}.
        lua_pushnumber(L, static_cast<double>(e.args.size()));
        lua_setfield(L, -2, "n");
        lua_setfield(L, -2, "args");
        // Rows are numbered after filtering, so matches at entries 2 and 5 become rows 1 and 2.
        lua_rawseti(L, -2, ++row);
    }
    return 1;
}

int Long(lua_State* L) {
    PushValue(L, static_cast<int64_t>(luaL_checknumber(L, 1)));
    return 1;
}

int Float(lua_State* L) {
    PushValue(L, static_cast<float>(luaL_checknumber(L, 1)));
    return 1;
}

int Exception(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    kits::ExceptionFields fields;
    fields.code = Field(L, 1, "code");
    fields.readableCode = Field(L, 1, "readable");
    lua_getfield(L, 1, "underlying");
    // Set only when given, so an absent "underlying" keeps the field's default, whereas the other
    // codes become empty strings.
    if (lua_isstring(L, -1)) fields.underlyingCode = lua_tostring(L, -1);
    lua_pop(L, 1);
    fields.underlyingBaseErrorCode = Field(L, 1, "base");
    return Guarded(L, [&] {
        PushValue(L, kits::MakeException(fields));
        return 1;
    });
}

int NoException(lua_State* L) {
    return Guarded(L, [&] {
        PushValue(L, kits::MakeNoException());
        return 1;
    });
}

// Only the table itself is required: missing texts become empty, missing flags false, and
// loginType falls back to "GUEST".
int Session(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    kits::SessionFields f;
    f.userId = Field(L, 1, "userId");
    f.accessKey = Field(L, 1, "accessKey");
    f.hasBind = BoolField(L, 1, "hasBind");
    f.expired = BoolField(L, 1, "expired");
    f.thirdPlatformId = Field(L, 1, "thirdId");
    f.thirdPlatformAccessKey = Field(L, 1, "thirdKey");
    f.loginType = Field(L, 1, "loginType", "GUEST");
    return Guarded(L, [&] {
        PushValue(L, kits::MakeSession(f));
        return 1;
    });
}

// Goes through ToJavaList, so "n" is honoured and kit.list{"a", n = 2} has two elements.
int List(lua_State* L) {
    auto items = ToJavaList(L, 1);
    return Guarded(L, [&] {
        PushValue(L, kits::MakeList(items));
        return 1;
    });
}

int Enum(lua_State* L) {
    std::string cls = luaL_checkstring(L, 1);
    std::string name = luaL_checkstring(L, 2);
    return Guarded(L, [&] {
        PushValue(L, kits::EnumConstant(cls, name));
        return 1;
    });
}

int Open(lua_State* L) {
    // The metatable must exist before a script can make a value, since PushValue looks it up by
    // name.
    luaL_newmetatable(L, ValueMeta);
    lua_pushcfunction(L, CollectValue);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    static const luaL_Reg functions[] = {
        {"script", Script},
        {"unscript", Unscript},
        {"release", Release},
        {"releaseAll", ReleaseAll},
        {"waitIdle", WaitIdle},
        {"journal", Journal},
        {"clearJournal", ClearJournal},
        {"long", Long},
        {"float", Float},
        {"exception", Exception},
        {"noException", NoException},
        {"session", Session},
        {"list", List},
        {"enum", Enum},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    // A null library name makes luaL_register fill the table on top of the stack and create no
    // global.
    luaL_register(L, nullptr, functions);
    // A table field can't hold nil, so null needs a stand-alone value of its own.
    lua_pushlightuserdata(L, &NullKey);
    lua_setfield(L, -2, "null");
    return 1;
}

}  // namespace

// The listener is added once, since a second would repeat the resets after each test, while
// Install runs on every call. googletest takes ownership of the appended listener.
void UseKitFake() {
    static std::once_flag listener;
    std::call_once(listener, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new KitReset); });
    kits::KitFake::Install();
}

void PreloadKitHarness(luab::State& state) {
    state.Preload(KitHarnessModule, &Open);
}

}  // namespace testsupport
