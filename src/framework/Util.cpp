/*
 * Static helpers that mostly read from or write to the current host. The logging and reporting
 * ones quietly do nothing without a host, while the others go through Host::Current(). The two
 * stopwatches keep separate shared time points, so using one does not disturb the other.
 */
#include "framework/Util.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "framework/CrashReporter.h"
#include "framework/EventMsgCenter.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "platform/host/Host.h"
#include "framework/ActivityBridge.h"
#include "platform/lua/Callback.h"

namespace FrameWork {

std::string Util::DataPath() {
    return host::Host::Current().Device().streamingAssetsPath + "/";
}

void Util::LogFirebaseException(const std::string& text) {
    if (!host::Host::CurrentOrNull()) return;  // nowhere to record without a host
    if (!host::Host::OnMainThread()) {
        // File checks and extraction run on workers; the host's records,
        // where the report lands, belong to the main thread.
        EventMsgCenter::Instance().FireMsgMainThread([text] { LogFirebaseException(text); });
        // The posted call owns a copy of the text and passes through both checks again, so
        // CrashReporter's readiness is judged on the main thread at delivery.
        return;
    }
    if (CrashReporter::IsReady()) CrashReporter::LogException(text);
}

// The report goes into the host's records and nowhere else from here.
void Util::ReportUMengError(const std::string& errorString) {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("report", "ReportUMengError", errorString);
}

void Util::Log(const std::string& text) {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Log(host::LogType::Log, text);
}

void Util::LogWarning(const std::string& text) {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Log(host::LogType::Warning, text);
}

void Util::LogError(const std::string& text) {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Log(host::LogType::Error, text);
}

FrameWorkConfig* Util::GetGameConfig() {
    return GameConfig::Config();
}

bool Util::FileExists(const std::string& filePath) {
    return FileHelper::FileExists(filePath);
}

// Reachability 1 and 2 both count as connected; 2 alone counts as Wi-Fi below.
bool Util::CanConnectToNetWork() {
    const int reachability = host::Host::Current().App().reachability;
    return reachability == 1 || reachability == 2;
}

bool Util::IsUseWifiConnectNetWork() {
    return host::Host::Current().App().reachability == 2;
}

int32_t Util::GetSystemMemoryMB() {
    return static_cast<int32_t>(host::Host::Current().Device().systemMemorySize);
}

std::string Util::GetOperatingsSystemInfo() {
    return host::Host::Current().Device().operatingSystem;
}

// Walks all interfaces and keeps the last IPv4 address, so the result depends on the system's
// order and may be the loopback one. Empty when the query fails or no IPv4 address exists.
std::string Util::GetIP() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string last;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) last = text;
    }
    freeifaddrs(list);
    return last;
}

void Util::Vibrate() {
    host::Host::Current().Records().Add("device", "Vibrate");
}

void Util::CopyContentToClipBoard(const std::string& content) {
    host::Host::Current().Records().Add("device", "CopyContentToClipBoard", content);
}

void Util::UnloadUnusedAssets() {
    host::Host::Current().UnloadUnusedAssets();
}

void Util::FetchObb(luab::Ref luafun, luab::Ref target) {
    ActivityBridge::ActivityListener::Listener4 report;
    // Without a Lua function the listener stays empty and the fetch is still requested.
    if (luafun.IsFunction()) {
        // The callback moves into the lambda, so it lives as long as the listener does, beyond
        // this call.
        report = [callback = luab::Callback(std::move(luafun), std::move(target))](int code) {
            callback.Call({luab::Value(code)});
        };
    }
    ActivityBridge::FetchObb(std::move(report));
}

// Milliseconds since the Unix epoch by the wall clock, which can jump when the system time is
// changed.
int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Gives the milliseconds since the previous call by any caller, because lastDT is shared, and
// restarts the count.
float Util::CaculateTimeSpend(const std::string& /*tag*/, bool /*bClear*/) {
    const auto now = std::chrono::system_clock::now();
    const std::chrono::duration<double, std::milli> spent = now - lastDT;
    lastDT = now;
    return static_cast<float>(spent.count());
}

void Util::CaputureCurrentTime() {
    _CaputureTime = std::chrono::system_clock::now();
}

// Whole seconds since the last CaputureCurrentTime, with the fraction cut off: 2.9 s gives 2.
int32_t Util::DelTimeFromLastCaputureTime() {
    const auto elapsed = std::chrono::system_clock::now() - _CaputureTime;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

}  // namespace FrameWork
