/*
 * Keeps two process-wide flags: debug logging starts on, socket support starts off, and each
 * setter simply overwrites its flag.
 */
#include "platform/lua/Settings.h"

namespace luab {

namespace {
bool g_debugLogging = true;
bool g_socketSupport = false;
}  // namespace

bool Settings::DebugLogging() {
    return g_debugLogging;
}
void Settings::SetDebugLogging(bool on) {
    g_debugLogging = on;
}
bool Settings::SocketSupport() {
    return g_socketSupport;
}
void Settings::SetSocketSupport(bool on) {
    g_socketSupport = on;
}

}  // namespace luab
