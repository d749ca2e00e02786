/*
 * Turns the login kit's callbacks into SDKMessage records for listeners, and starts the kit's bind
 * and switch operations by platform text. Login and bind answers are sorted by their exception and
 * their session or id, then queued for the main thread, while session expiries and check-state
 * questions fire at once. A successful login also sets up attribution, ids, push and payment
 * before its message goes out. The cached login type and the stored check-state route carry state
 * from one call to the next.
 */
#include "services/BaseKivoSDK.h"

#include <charconv>
#include <memory>
#include <utility>

#include "platform/lua/AnyObject.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoLoginTypes.h"
#include "publisher/KivoPayment.h"
#include "publisher/KivoPushNotification.h"
#include "publisher/KivoSDK.h"
#include "services/SDKManager.h"
#include "services/SDKSession.h"

namespace FrameWork::KivoSDKFrameWork {

namespace {

using Listener = KivoLogin::KivoLoginListener::Listener;
using Listener2 = KivoLogin::KivoLoginListener::Listener2;

// The wrapper's answers may come after the hub dropped this adapter (and on
// the plug-in's thread), so they find the hub's adapter when they arrive.
Listener ReLoginListener() {
    return [](std::optional<KivoException> exception, std::optional<KivoSession> session) {
        // With no adapter in the hub the answer is dropped and no message follows.
        if (auto* adapter = SDKManager::KivoAdapter())
            adapter->OnReLoginFinished(std::move(exception), std::move(session));
    };
}

Listener2 BindListener() {
    return [](std::optional<KivoException> exception, std::optional<std::string> kivoid) {
        if (auto* adapter = SDKManager::KivoAdapter())
            adapter->OnBindFinished(std::move(exception), std::move(kivoid));
    };
}

// A signed 64-bit decimal, or 0 for anything else.
int64_t CharacterId(const std::string& id) {
    int64_t value = 0;
    const char* end = id.data() + id.size();
    // Parsing stops at the first character that is not a digit, so the end check rejects trailing
    // text: "42" gives 42, while "42a" stops at the a and gives 0. A number beyond 64 bits sets
    // the error and gives 0 too, as does a leading plus sign or blank.
    auto [ptr, error] = std::from_chars(id.data(), end, value);
    if (error != std::errc() || ptr != end || id.empty()) return 0;
    return value;
}

std::shared_ptr<SDKMessage> Message(SDKMessageType type, std::any value = {}) {
    auto msg = std::make_shared<SDKMessage>();
    msg->Type = type;
    msg->Value = std::move(value);
    return msg;
}

// An exception without a code yields an empty any, so a reader must check for a value before
// casting.
std::any CodeOf(const KivoException& exception) {
    auto code = exception.getCode();
    return code ? std::any(*code) : std::any();
}

}  // namespace

void BaseKivoSDK::InstallSessionDelegate() {
    KivoLogin::shareInstance()->setLoginDelegate([](KivoSession expiredSession) {
        if (auto* adapter = SDKManager::KivoAdapter()) adapter->onSessionExpired(expiredSession);
    });
}

// The type held in Value tells the two cases apart: a std::string for a null session, an int with
// the login type otherwise. The cached name is updated before the fire, so a listener that reads
// it sees the new state.
void BaseKivoSDK::onSessionExpired(const KivoSession& expiredSession) {
    auto msg = Message(SDKMessageType::Null);
    if (expiredSession.isNull()) {
        CacheLastLoginType.clear();
        msg->Value = std::string();
    } else {
        const KivoLoginType type = expiredSession.getLoginType();
        CacheLastLoginType = KivoLoginTypes::Name(type);
        msg->Value = static_cast<int>(type);
    }
    FireMsg(MsgKivoSessionResult, msg);
}

void BaseKivoSDK::OnAutoLoginFinished(std::optional<KivoException> exception,
                                      std::optional<KivoSession> session) {
    OnLoginFinished(std::move(exception), std::move(session), false);
}

void BaseKivoSDK::OnReLoginFinished(std::optional<KivoException> exception,
                                    std::optional<KivoSession> session) {
    OnLoginFinished(std::move(exception), std::move(session), true);
}

void BaseKivoSDK::OnLoginFinished(std::optional<KivoException> exception, std::optional<KivoSession> session,
                                  bool reLogin) {
    // The exception object is a status record, so its absence does not mean success. If it or the
    // session is absent, a re-login reports Cancel and an automatic login TakenFaile, with the
    // code when there is one.
    if (!exception || !session) {
        OnLoginResult(Message(reLogin ? SDKMessageType::Cancel : SDKMessageType::TakenFaile,
                              exception ? CodeOf(*exception) : std::any()));
        return;
    }
    if (!exception->isNone()) {
        // The exception's own code is tested first, so 111303 gives MulCancel even when the
        // underlying exception carries 911. Everything else stays Error, and the outer code
        // travels along in all three cases.
        const auto code = exception->getCode();
        SDKMessageType type = SDKMessageType::Error;
        if (code == "111303")
            type = SDKMessageType::MulCancel;
        else if (exception->getUnderlyingException().getCode() == "911")
            type = SDKMessageType::AccountClosed;
        OnLoginResult(Message(type, CodeOf(*exception)));
        return;
    }
    CacheLastLoginType = KivoLoginTypes::Name(session->getLoginType());
    auto account = std::make_shared<SDKSession>();
    account->ID = session->getKivoId();
    account->Accesskey = session->getAccesskey();
    auto msg = Message(SDKMessageType::Success, luab::AnyObject(account));
    FetchKivoIdStep(account->ID);
    auto bridge = KivoSDK::shareInstance();
    // Both ids are set before the payment service starts. The character id is the account id read
    // as a number, so an account id such as "a12" is passed on as 0.
    bridge->setServerID(CacheServerID);
    bridge->setCharID(CharacterId(account->ID));
    KivoPushNotification::shareInstance()->initialize();
    PaymentInitStep();
    // Queued last, so listeners hear of the login only after the steps above have been started.
    OnLoginResult(msg);
}

void BaseKivoSDK::FetchKivoIdStep(const std::string& kivoid) {
    // Attribution hears the account before anything else does.
    KivoAdvertisementSDK::shareInstance()->OnFetchKivoID(kivoid);
}

void BaseKivoSDK::PaymentInitStep() {
    // The listener holds its own share of the list and not the adapter, so a late answer still
    // writes to living memory. The list is replaced as a whole, not appended to.
    KivoPayment::shareInstance()->initialize(
        [items = m_loadedItems](std::vector<KivoGameItem> gameItems) { *items = std::move(gameItems); });
}

// The order of the tests decides the result. An absent id differs from the empty text, so an
// occurred exception without an id gives Faile with an empty value, and one with id "77" gives
// Faile carrying "77". The code matters only when the id is present but empty: 111405 then gives
// Cancel, any other code Error.
void BaseKivoSDK::OnBindFinished(std::optional<KivoException> exception, std::optional<std::string> kivoid) {
    std::shared_ptr<SDKMessage> msg;
    if (!exception)
        msg = Message(kivoid ? SDKMessageType::Null : SDKMessageType::TakenFaile);
    else if (exception->isOccurred() && kivoid != std::string())
        msg = Message(SDKMessageType::Faile, kivoid ? std::any(*kivoid) : std::any());
    else if (exception->isOccurred() && exception->getCode() == "111405")
        msg = Message(SDKMessageType::Cancel);
    else if (exception->isOccurred())
        msg = Message(SDKMessageType::Error, CodeOf(*exception));
    else if (exception->isNone())
        msg = Message(SDKMessageType::Success, std::any(kivoid.value_or(std::string())));
    else
        msg = Message(SDKMessageType::Null);
    OnBindCountResult(msg);
}

// Guest is not among the choices here, unlike in the switch below, so that text starts nothing.
void BaseKivoSDK::BindThirdAccountPlatform(const std::string& type) {
    using P = ThirdAccountPlatformType;
    auto login = KivoLogin::shareInstance();
    if (type == P::FACEBOOK)
        login->BindToFacebook(BindListener());
    else if (type == P::GOOGLE_PLAY)
        login->BindToGooglePlay(BindListener());
    else if (type == P::GAMECENTER)
        login->BindToGameCenter(BindListener());
    else if (type == P::KIVOACCOUNT)
        login->BindToKivoVessra(BindListener());
    else if (type == P::APPLEACCOUNT)
        login->BindToAppleAccount(BindListener());
    else if (type == P::WECHAT)
        login->BindToWechat(BindListener());
    else if (type == P::HUAWEI)
        login->BindToHuawei(BindListener());
}

// Answers come back as a re-login, so they end in a login result and not a bind result, and one
// without a session counts as Cancel.
void BaseKivoSDK::SiwtchToThirdAccountPlatform(const std::string& type) {
    using P = ThirdAccountPlatformType;
    auto login = KivoLogin::shareInstance();
    if (type == P::FACEBOOK)
        login->SwitchToFacebook(ReLoginListener());
    else if (type == P::GOOGLE_PLAY)
        login->SwitchToGooglePlay(ReLoginListener());
    else if (type == P::GAMECENTER)
        login->SwitchToGameCenter(ReLoginListener());
    else if (type == P::KIVOACCOUNT)
        login->SwitchToKivoVessra(ReLoginListener());
    else if (type == P::GUEST)
        login->GuestLogin(ReLoginListener());
    else if (type == P::APPLEACCOUNT)
        login->SwitchToAppleAccount(ReLoginListener());
    else if (type == P::WECHAT)
        login->SwitchToWechat(ReLoginListener());
    else if (type == P::HUAWEI)
        login->SwitchToHuawei(ReLoginListener());
}

std::function<void(bool)> BaseKivoSDK::SetCheckStateBox(bool setbox) {
    auto login = KivoLogin::shareInstance();
    if (setbox) {
        login->setCheckStateBox([](const std::string& kivoid, AccountState accountState,
                                   KivoLoginType loginType, KivoLogin::CheckStateReturn callback) {
            if (auto* adapter = SDKManager::KivoAdapter())
                adapter->CheckStateBox(kivoid, accountState, loginType, std::move(callback));
        });
    } else {
        login->setCheckStateBox(nullptr);
        _checkStateResultDel = nullptr;
    }
    // This is a copy of the route as it stands now: empty after clearing or before the first
    // question, and not updated by later ones. SetStateboxResult reads the member itself and so
    // reaches the newest question.
    return _checkStateResultDel;
}

void BaseKivoSDK::CheckStateBox(const std::string& kivoid, AccountState accountState, KivoLoginType loginType,
                                KivoLogin::CheckStateReturn callback) {
    // Stored before the fire below, because listeners run at once and may answer from inside their
    // handler. A newer question replaces the route of an older one.
    _checkStateResultDel = [callback](bool result) {
        if (callback) callback(result);
    };
    auto msg = Message(SDKMessageType::Null);
    if (accountState == AccountState::ChangeAccount) {
        const KivoSession current = KivoSession::currentSession();
        // With no valid current session the kit is told true right here, without waiting for the
        // scripts.
        if (!current.isValid()) {
            msg->Type = SDKMessageType::Success;
            if (callback) callback(true);
        } else if (loginType == current.getLoginType() && kivoid == current.getKivoId()) {
            msg->Type = SDKMessageType::AccountCurrent;
        } else {
            // Both login type and id must match to count as current, so the same id under another
            // login type also lands here. The message carries the id asked about.
            msg->Type = SDKMessageType::AccountChange;
            msg->Value = kivoid;
        }
    } else if (accountState == AccountState::CreateAccount) {
        msg->Type = SDKMessageType::AccountCreate;
    }
    // An account state other than the two above still goes out, with the type Null.
    FireMsg(MsgKivoCheckStateResult, msg);
}

void BaseKivoSDK::SetStateboxResult(bool result) {
    if (_checkStateResultDel) _checkStateResultDel(result);
}

}  // namespace FrameWork::KivoSDKFrameWork
