#pragma once
#include <string>

namespace luab {
class State;
}

namespace testsupport {

// Every test host runs over the publisher kit fake: this installs it (with
// its defaults) and, once per test binary, a listener that after each test
// drops the test's scripts, held answers, journal and Java threads.
void UseKitFake();

// Makes the harness's Lua module available to a test state as
// require("kitharness"). Test states only: product code never sees it.
//
//   local kit = require("kitharness")
//   kit.script(class, method, {value = v} | {throw = {class, message}} |
//              {calls = {{method = "OnError", args = {...}, types = {...}}},
//               on = "now"|"kit"|"ui"|"plugin", after = ms, held = true, times = n})
//   kit.unscript(class, method); kit.release(class, method); kit.releaseAll()
//   kit.waitIdle([ms]) -> bool; kit.clearJournal()
//   kit.journal([class[, method]]) -> {{class, id, method, signature, thread, args = {n = ...}}, ...}
//   values: kit.null, kit.long(x), kit.float(x), kit.exception{code, readable, underlying, base},
//           kit.noException(), kit.session{userId, accessKey, hasBind, expired, thirdId, thirdKey,
//           loginType}, kit.list{...}, kit.enum(class, name)
void PreloadKitHarness(luab::State& state);
inline constexpr const char* KitHarnessModule = "kitharness";

}  // namespace testsupport
