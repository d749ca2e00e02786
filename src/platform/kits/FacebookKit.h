#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kits {

// The Facebook kit's login result as its callers read it.
struct FacebookLoginResult {
    std::string error;  // non-empty on an error
    bool cancelled = false;
    std::string rawResult;
    std::optional<std::string> accessToken;  // the token text, when logged in
};

// A stand-in for the Facebook kit: initialisation, log-out, log-in with read
// permissions and app events, all journalled (class "FacebookKit"). Answers
// come on the main thread at a later frame, never inside the call: whoever
// drives frames calls Frame once per frame. Unscripted, the kit is not
// initialised, Init completes and leaves it initialised, and a log-in is
// cancelled.
class FacebookKit {
public:
    using LoginHandler = std::function<void(const FacebookLoginResult* result)>;  // null: no response

    static bool IsInitialized();
    static void Init(std::function<void()> onInitComplete);
    static void LogOut();
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler);
    static void LogAppEvent(const std::string& name, std::optional<float> value,
                            const std::map<std::string, std::string>& parameters);

    // Delivers the answers that were due before this frame.
    static void Frame();

    static void SetInitialized(bool initialized);
    // The next log-ins answer this (absent: no response at all).
    static void ScriptLogin(std::optional<FacebookLoginResult> result);
    static void Reset();
};

}  // namespace kits
