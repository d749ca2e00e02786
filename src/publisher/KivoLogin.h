#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/KivoObject.h"
#include "platform/android/JavaClass.h"
#include "publisher/KivoException.h"
#include "publisher/KivoListenerAdapter.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoSDKConstant.h"
#include "publisher/KivoSession.h"

// The login wrapper of the kit: the automatic and guest logins, switching to
// and binding another platform's account, and the session-expired notices.
// Every answer reaches the caller's listener as one pair; an absent record
// (nullopt) is a failure the wrapper found itself before reaching the kit.
// Nothing of a request is kept here: each keeps its own listener, scene and
// profile in the closures it hands on, until its last callback.
class KivoLogin : public KivoObject {
public:
    static constexpr const char* LoginClassName = "com.qsk.sdk.account.QSKLogin";

    // onLoginFinished(exception, session). Nothing makes it yet; it is kept
    // for the kit's own login listener interface.
    class KivoLoginListener
        : public KivoListenerAdapter<
              std::function<void(std::optional<KivoException>, std::optional<KivoSession>)>> {
    public:
        static constexpr const char* Interface = "com.qsk.sdk.account.QSKLoginListener";
        using Listener =
            std::function<void(std::optional<KivoException> exception, std::optional<KivoSession> session)>;
        using Listener2 =
            std::function<void(std::optional<KivoException> exception, std::optional<std::string> kivoid)>;
        explicit KivoLoginListener(Listener listener) : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    // onSessionExpired(session), posted to the main thread.
    class KivoLoginDelegate : public KivoListenerAdapter<std::function<void(KivoSession)>> {
    public:
        static constexpr const char* Interface = "com.qsk.sdk.account.QSKLoginDelegate";
        using Listener = std::function<void(KivoSession expiredSession)>;
        explicit KivoLoginDelegate(Listener listener) : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    using CheckStateReturn = std::function<void(bool bSure)>;
    using CheckStateBox = std::function<void(const std::string& kivoid, AccountState accountState,
                                             KivoLoginType loginType, CheckStateReturn callback)>;

    // The one wrapper, made on first use; safe from any thread.
    static std::shared_ptr<KivoLogin> shareInstance();

    // Expiries through the core and through the account guideline both
    // reach the listener, each as its own queued action.
    void setLoginDelegate(KivoLoginDelegate::Listener listener);
    void start(KivoSDK::KivoQuickLoginListener::Listener listener);
    void AutoLogin(KivoSDK::KivoQuickLoginListener::Listener listener);
    // Read when a candidate check answers, not when a request starts.
    void setCheckStateBox(CheckStateBox box);
    CheckStateBox getCheckStateBox() const;

    void GuestLogin(KivoLoginListener::Listener listener);
    void SwitchToFacebook(KivoLoginListener::Listener listener);
    void BindToFacebook(KivoLoginListener::Listener2 listener2);
    void SwitchToGooglePlay(KivoLoginListener::Listener listener);
    void BindToGooglePlay(KivoLoginListener::Listener2 listener2);
    void SwitchToHuawei(KivoLoginListener::Listener listener);
    void BindToHuawei(KivoLoginListener::Listener2 listener2);
    // No WeChat login on this platform: these only log.
    void SwitchToWechat(KivoLoginListener::Listener listener);
    void BindToWechat(KivoLoginListener::Listener2 listener2);
    // The Game Center and Apple scenes do nothing here, so these never answer.
    void SwitchToGameCenter(KivoLoginListener::Listener listener);
    void SwitchToAppleAccount(KivoLoginListener::Listener listener);
    void BindToGameCenter(KivoLoginListener::Listener2 listener2);
    void BindToAppleAccount(KivoLoginListener::Listener2 listener2);
    void SwitchToKivoVessra(KivoLoginListener::Listener listener);
    void BindToKivoVessra(KivoLoginListener::Listener2 listener2);

    // Login types 2, 5, 7 and 14 only; any other starts nothing. Huawei
    // ignores the token and signs in with the plug-in's player data.
    void SwitchByThirdAccount(KivoLoginType loginType, const std::string& token,
                              KivoLoginListener::Listener listener);
    void BindByThirdAccount(KivoLoginType loginType, const std::string& token,
                            KivoLoginListener::Listener2 listener2);

    // Fetch the platform's token, then switch (bind false) or bind. The
    // Google Play and Huawei answers, and what follows them, run on the
    // plug-in's thread.
    void LoginFacebook(KivoLoginListener::Listener loginListener, KivoLoginListener::Listener2 bindListener,
                       bool bBind);
    void LoginGooglePlay(KivoLoginListener::Listener loginListener, KivoLoginListener::Listener2 bindListener,
                         bool bBind);
    void LoginHuawei(KivoLoginListener::Listener loginListener, KivoLoginListener::Listener2 bindListener,
                     bool bind);

    static inline std::shared_ptr<android::JavaClass> mKivoLoginClass;

private:
    void LoginWechat();

    mutable std::mutex m_boxMutex;
    CheckStateBox mCheckStateBox;
};
