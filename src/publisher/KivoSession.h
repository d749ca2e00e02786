#pragma once
#include <functional>
#include <optional>
#include <string>

#include "framework/KivoObject.h"
#include "publisher/KivoException.h"
#include "publisher/KivoListenerAdapter.h"
#include "publisher/KivoSDKConstant.h"

// The signed-in account of the kit. Every value is read from the kit's
// session when asked; a record without one answers empty text, false and
// NONE, and never calls the kit.
class KivoSession : public KivoObject {
public:
    static constexpr const char* SessionClassName = "com.qsk.sdk.account.QSKSession";
    static constexpr const char* SessionManagerClassName = "com.qsk.sdk.account.QSKSessionManager";
    static constexpr const char* SSOTokenInterface =
        "com.qsk.sdk.account.QSKSession$QSKRequestSSOTokenForWebListener";

    // The adapter of the web sign-on token request; the token reaches the
    // callback on the main thread, absent when the kit answered an object.
    class KivoRequestSSOTokenForWebListener
        : public KivoListenerAdapter<std::function<void(KivoException, std::optional<std::string>)>> {
    public:
        using Listener = std::function<void(KivoException ex, std::optional<std::string> ssotoken)>;
        explicit KivoRequestSSOTokenForWebListener(Listener listener);

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    KivoSession() = default;
    using KivoObject::KivoObject;

    // A new record over the kit's current session at each call, so a record
    // taken before an account switch keeps answering for its own session.
    static KivoSession currentSession();
    static void invalidateCurrentSession();

    std::string getKivoId() const;
    std::string getAccesskey() const;
    bool isHasBind() const;
    bool isValid() const;
    KivoLoginType getLoginType() const;
    std::string getThirdPlatformId() const;
    std::string getThirdPlatformAccessKey() const;
    void requestSSOTokenForWeb(KivoRequestSSOTokenForWebListener::Listener listener) const;
    // Four lines; neither access key is part of it.
    std::string ToString() const;

private:
    std::string Text(const char* method) const;
    bool Flag(const char* method) const;
};
