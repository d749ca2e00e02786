#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace host {
class SceneObject;
}

namespace FrameWork {

class FrameWorkConfig;

// The scripts' static toolbox, which native code also uses for error
// reports and logging. Main thread, except md5Ex. The operations that reach
// the application's managers (calls into Lua, memory clean-up, resource
// handles, the soft restart, texture downloads) are UtilApp's, registered
// under the same script name.
class Util {
public:
    using LocalTime = std::chrono::system_clock::time_point;

    // Mark of CaculateTimeSpend; the scripts may read and write it.
    static inline LocalTime lastDT = std::chrono::system_clock::now();
    // Mark of CaputureCurrentTime.
    static inline LocalTime _CaputureTime = std::chrono::system_clock::now();

    // The packaged-content folder followed by "/".
    static std::string DataPath();

    // ---- memory
    static void UnloadUnusedAssets();

    // ---- reports and logging
    // The non-fatal error report: sent to the crash reporter once it is
    // ready (the analytics kit's start-up says so), dropped before that.
    static void LogFirebaseException(const std::string& text);
    static void ReportBug(const std::string& msg) { LogFirebaseException(msg); }
    // Receives every host error and exception (text, "\n", stack) from the
    // start-up's log hook. The analytics service it once fed is not used, so
    // it does nothing beyond recording the call on the host as
    // ("report", "ReportUMengError", text).
    static void ReportUMengError(const std::string& errorString);
    // The scripts' log: lines go to the host log as plain, warning and error
    // lines, where the runner shows them.
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
    static void PauseGame() {}
    static bool DebugMode() { return false; }
    static FrameWorkConfig* GetGameConfig();
    static bool FileExists(const std::string& filePath);

    // ---- child searches (a scene object stands for its own transform);
    // both raise std::invalid_argument for a null or destroyed start.
    // Depth first: the path below `trans`, then FindChild on each child in
    // order; the first hit wins.
    static std::shared_ptr<host::SceneObject> FindChild(host::SceneObject* trans, const std::string& subnode);
    // Breadth first by exact name, `aParent` itself first.
    static std::shared_ptr<host::SceneObject> RecursiveFindChild(host::SceneObject* aParent,
                                                                 const std::string& aName);

    // ---- device and network facts
    static bool Is64BitPlatorm() { return sizeof(void*) == 8; }
    static bool CanConnectToNetWork();
    static bool IsUseWifiConnectNetWork();
    static int32_t GetSystemMemoryMB();
    static std::string GetOperatingsSystemInfo();
    // The last IPv4 unicast address of all interfaces, empty when none.
    static std::string GetIP();
    // The host has no vibrator or clipboard: both are recorded on it as
    // ("device", "Vibrate") and ("device", "CopyContentToClipBoard").
    static void Vibrate();
    static void CopyContentToClipBoard(const std::string& content);
    // Starts the expansion-archive download; the result code
    // reaches luafun(target, code), or luafun(code) without a target.
    static void FetchObb(luab::Ref luafun, luab::Ref target);

    // ---- time
    // Milliseconds since 1970-01-01 UTC.
    static int64_t GetTime();
    // Milliseconds since the previous call (or the first use); both
    // arguments are accepted and not used.
    static float CaculateTimeSpend(const std::string& tag = {}, bool bClear = false);
    static void CaputureCurrentTime();
    static int32_t DelTimeFromLastCaputureTime();

    // ---- hashing and Base64 (texts as UTF-8)
    static std::string md5(const std::string& source);
    // Raises std::runtime_error "md5file() fail, error:..." for a missing or
    // unreadable file.
    static std::string md5file(const std::string& file);
    // Read in blocks of 8192 bytes; open and read failures raise. Any thread.
    static std::string md5Ex(const std::string& fileName);
    static std::string ToBase64String(const std::string& value);
    // Raises std::invalid_argument for malformed Base64; bytes that are not
    // UTF-8 become U+FFFD.
    static std::string UnBase64String(const std::string& value);

    // ---- numbers and texts
    // Numbers round half to even; decimal texts are parsed; true 1, false 0,
    // nil 0; anything else, or a value out of range, raises.
    static int32_t Int(const luab::Value& o);
    static int64_t Long(const luab::Value& o);
    // Single precision, then 2 decimals half to even.
    static float Float(const luab::Value& o);
    // Uniform in [min, max], both included.
    static float Random(float min, float max);
    static std::string Uid(const std::string& uid);
    // Whole-text patterns ^[+-]?\d*[.]?\d*$, ^[+-]?\d*$ and ^\d*[.]?\d*$;
    // \d is any decimal digit of Unicode.
    static bool IsNumeric(const std::string& value);
    static bool IsInt(const std::string& value);
    static bool IsUnsign(const std::string& value);
    // Any character of a Unicode punctuation category.
    static bool IsPunctuation(const std::string& str);
    // Whether version var1 >= var2 (two to four components; a missing one is
    // lower than any present). Raises std::invalid_argument for bad text.
    static bool CompareVersion(const std::string& var1, const std::string& var2);
    // "1023B", "1.50Kb", "1.00Mb", "3.00G", "T".
    static std::string FormatByteSize(uint32_t size);
    // Whether the text contains \d{3}-\d{8} or \d{4}-\d{7}.
    static bool isTel(const std::string& strInput);
};

}  // namespace FrameWork
