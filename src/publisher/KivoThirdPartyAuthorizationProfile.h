#pragma once
#include <string>

#include "framework/KivoObject.h"

// Another platform's authorization carried into a login or bind: a platform
// text and a token, held by the kit's own profile object. No text form
// carries a token.
class KivoThirdPartyAuthorizationProfile : public KivoObject {
public:
    static constexpr const char* ProfileClassName =
        "com.qsk.sdk.account.bean.QSKThirdPartyAuthorizationProfile";

    // A new kit profile.
    KivoThirdPartyAuthorizationProfile();
    explicit KivoThirdPartyAuthorizationProfile(const android::JavaValue& object) : KivoObject(object) {}

    virtual std::string ToString() const;
    virtual void setPlatform(const std::string& platform);
    virtual std::string getPlatform() const;
    virtual std::string getToken() const;
    virtual void setToken(const std::string& token);

protected:
    // A new object of the subclass's kit class.
    struct OfClass {
        const char* className;
    };
    explicit KivoThirdPartyAuthorizationProfile(OfClass cls);
};

class KivoGoogleAccountAuthenticationProfile : public KivoThirdPartyAuthorizationProfile {
public:
    static constexpr const char* GoogleProfileClassName =
        "com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile";
    static constexpr const char* googleAccountTokenType =
        "com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile$QSKGoogleAccountTokenType";

    KivoGoogleAccountAuthenticationProfile();
    // The token type ID_TOKEN of the kit.
    static android::JavaRef getIdTokenEnum();
    void setTokenType(const android::JavaRef& tokenType);
};

class KivoWechatAccountAuthenticationProfile : public KivoThirdPartyAuthorizationProfile {
public:
    static constexpr const char* WechatProfileClassName =
        "com.qsk.sdk.account.bean.QSKWechatAccountAuthenticationProfile";

    KivoWechatAccountAuthenticationProfile();
    std::string getPlatform() const override;
    std::string ToString() const override;
};

// The Huawei player's authorization, a profile class of the app's plug-in.
class KivoHuaweiAuthenticationProfile : public KivoThirdPartyAuthorizationProfile {
public:
    static const std::string HuaweiProfileClassName;

    KivoHuaweiAuthenticationProfile();
    std::string ToString() const override;

    std::string getPlayerId() const;
    void setPlayerId(const std::string& value);
    std::string getDisplayName() const;
    void setDisplayName(const std::string& value);
    std::string getAccessToken() const;
    void setAccessToken(const std::string& value);
    std::string getOpenId() const;
    void setOpenId(const std::string& value);
    std::string getUnionId() const;
    void setUnionId(const std::string& value);
    void SetPlayer(const std::string& playerId, const std::string& disPlayName,
                   const std::string& accessToken, const std::string& openId, const std::string& unionId);

private:
    std::string Get(const char* method) const;
    void Set(const char* method, const std::string& value);
};
