#!/usr/bin/env bash
# Usage: check-layers-test.sh <source root> <scratch folder>
set -uo pipefail
root=$1
scratch=$2
check="$root/scripts/check-layers"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the check on a folder; sets $out and $rc.
run() {
  out=$(python3 "$check" "$1" 2>&1)
  rc=$?
}

run "$root/src"
[ "$rc" -eq 0 ] || fail "the tree itself does not pass: $out"

fresh_copy() {
  rm -rf "$scratch"
  mkdir -p "$scratch"
  cp -r "$root/src" "$scratch/src"
}

# An upward include in framework names the file, the line and the include.
fresh_copy
victim="$scratch/src/framework/Util.cpp"
echo '#include "app/GameApp.h"' >>"$victim"
line=$(wc -l <"$victim")
run "$scratch/src"
[ "$rc" -eq 1 ] || fail "an include of app/GameApp.h in framework passed (rc $rc)"
grep -qF "src/framework/Util.cpp:$line: #include \"app/GameApp.h\"" <<<"$out" ||
  fail "the report does not name the file and include: $out"

# An include a library reaches only through an undeclared folder fails too:
# script does not depend on sound.
fresh_copy
echo '#include "sound/SoundManager.h"' >>"$scratch/src/script/LuaManager.cpp"
run "$scratch/src"
[ "$rc" -eq 1 ] && grep -q 'src/script/LuaManager.cpp:.*sound/SoundManager.h' <<<"$out" ||
  fail "script including sound passed: $out"

# A transitive dependency is allowed: app reaches host through framework.
fresh_copy
echo '#include "platform/host/Host.h"' >>"$scratch/src/app/UtilApp.cpp"
run "$scratch/src"
[ "$rc" -eq 0 ] || fail "an include through a declared dependency failed: $out"

# A cycle in the declared graph fails, naming it.
fresh_copy
sed -i 's/lumara_library(lumara_content DEPS /lumara_library(lumara_content DEPS lumara_script /' \
  "$scratch/src/content/CMakeLists.txt"
run "$scratch/src"
[ "$rc" -eq 1 ] && grep -q 'cycle in the declared libraries: .*lumara_content' <<<"$out" ||
  fail "a cycle content <-> script passed: $out"

# A platform library declaring a system library fails.
fresh_copy
sed -i 's/lumara_library(lumara_tween DEPS /lumara_library(lumara_tween DEPS lumara_framework /' \
  "$scratch/src/platform/tween/CMakeLists.txt"
run "$scratch/src"
[ "$rc" -eq 1 ] && grep -q 'platform library lumara_tween depends on system library lumara_framework' <<<"$out" ||
  fail "a platform library over a system library passed: $out"

rm -rf "$scratch"
if [ "$failures" -ne 0 ]; then
  echo "check-layers test: $failures case(s) failed"
  exit 1
fi
echo "check-layers: all cases as expected"
