#pragma once

namespace luab {

// Process-wide switches of the bridge. The start-up turns the debug logging
// off; socket support is turned on only for debug builds of the scripts, so a
// release VM never gets network modules preloaded.
class Settings {
public:
    static bool DebugLogging();
    static void SetDebugLogging(bool on);
    static bool SocketSupport();
    static void SetSocketSupport(bool on);
};

}  // namespace luab
