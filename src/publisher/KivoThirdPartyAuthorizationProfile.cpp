/*
 * Creates the kit's Java sign-in profiles and forwards property access to them, so the values live
 * in the Java object and not in C++ fields. The general profile holds a platform and a token; the
 * Google, WeChat and Huawei types choose another Java class and add what that class needs.
 * Construction runs through the OfClass constructor, which makes the one Java object that the
 * inherited accessors then work on.
 */
#include "publisher/KivoThirdPartyAuthorizationProfile.h"

using android::JavaType;

KivoThirdPartyAuthorizationProfile::KivoThirdPartyAuthorizationProfile()
    : KivoThirdPartyAuthorizationProfile(OfClass{ProfileClassName}) {}

// Derived types come through here with their own class name, so the general profile's Java class
// is not instantiated for them first.
KivoThirdPartyAuthorizationProfile::KivoThirdPartyAuthorizationProfile(OfClass cls)
    : KivoObject(KivoCall::New(cls.className)) {}

std::string KivoThirdPartyAuthorizationProfile::ToString() const {
    // The text names the platform and leaves the token out.
    return "KivoThirdPartyAuthorizationProfile platform: " + getPlatform();
}

void KivoThirdPartyAuthorizationProfile::setPlatform(const std::string& platform) {
    Call("setPlatform", JavaType::Void, {platform});
}

std::string KivoThirdPartyAuthorizationProfile::getPlatform() const {
    return KivoCall::Text(Call("getPlatform", JavaType::String));
}

std::string KivoThirdPartyAuthorizationProfile::getToken() const {
    return KivoCall::Text(Call("getToken", JavaType::String));
}

void KivoThirdPartyAuthorizationProfile::setToken(const std::string& token) {
    Call("setToken", JavaType::Void, {token});
}

KivoGoogleAccountAuthenticationProfile::KivoGoogleAccountAuthenticationProfile()
    : KivoThirdPartyAuthorizationProfile(OfClass{GoogleProfileClassName}) {}

android::JavaRef KivoGoogleAccountAuthenticationProfile::getIdTokenEnum() {
    // Java's valueOf finds the constant by its exact name. The wrapper is a temporary, and the
    // reference is returned by value, so it remains usable afterwards.
    return KivoObject(KivoCall::Static(googleAccountTokenType, "valueOf", JavaType::Object,
                                       {std::string("ID_TOKEN")}))
        .GetObject();
}

// Takes the enum object itself, such as the one from getIdTokenEnum, and not its name.
void KivoGoogleAccountAuthenticationProfile::setTokenType(const android::JavaRef& tokenType) {
    Call("setTokenType", JavaType::Void, {tokenType});
}

KivoWechatAccountAuthenticationProfile::KivoWechatAccountAuthenticationProfile()
    : KivoThirdPartyAuthorizationProfile(OfClass{WechatProfileClassName}) {}

// Asks the same Java getter as the base class, so both give the same answer for one object.
std::string KivoWechatAccountAuthenticationProfile::getPlatform() const {
    return KivoCall::Text(Call("getPlatform", JavaType::String));
}

std::string KivoWechatAccountAuthenticationProfile::ToString() const {
    return "KivoWechatAccountAuthenticationProfile platform: " + getPlatform();
}

// The plug-in's package is the app's own.
const std::string KivoHuaweiAuthenticationProfile::HuaweiProfileClassName =
    "com.tovira.lumara.plugin.QSKHuaweiAuthenticationProfileV2";

// The class name is a std::string set up during static initialisation in this file, so a Huawei
// profile must not be built from a static initialiser elsewhere, which might run earlier.
KivoHuaweiAuthenticationProfile::KivoHuaweiAuthenticationProfile()
    : KivoThirdPartyAuthorizationProfile(OfClass{HuaweiProfileClassName.c_str()}) {}

std::string KivoHuaweiAuthenticationProfile::ToString() const {
    // The account's ids and display name appear in this text, but the access token does not; keep
    // it so when adding fields, as the text may be logged.
    return "KivoHuaweiAuthenticationProfile platform: " + getPlatform() + " playerId: " + getPlayerId() +
           " displayName: " + getDisplayName() + " openId: " + getOpenId() + " unionId: " + getUnionId();
}

// Get and Set carry the text properties below; the method name must match the Java accessor
// exactly, since it is looked up by that text at run time.
std::string KivoHuaweiAuthenticationProfile::Get(const char* method) const {
    return KivoCall::Text(Call(method, JavaType::String));
}
void KivoHuaweiAuthenticationProfile::Set(const char* method, const std::string& value) {
    Call(method, JavaType::Void, {value});
}

std::string KivoHuaweiAuthenticationProfile::getPlayerId() const {
    return Get("getPlayerId");
}
void KivoHuaweiAuthenticationProfile::setPlayerId(const std::string& value) {
    Set("setPlayerId", value);
}
std::string KivoHuaweiAuthenticationProfile::getDisplayName() const {
    return Get("getDisplayName");
}
void KivoHuaweiAuthenticationProfile::setDisplayName(const std::string& value) {
    Set("setDisplayName", value);
}
std::string KivoHuaweiAuthenticationProfile::getAccessToken() const {
    return Get("getAccessToken");
}
void KivoHuaweiAuthenticationProfile::setAccessToken(const std::string& value) {
    Set("setAccessToken", value);
}
std::string KivoHuaweiAuthenticationProfile::getOpenId() const {
    return Get("getOpenId");
}
void KivoHuaweiAuthenticationProfile::setOpenId(const std::string& value) {
    Set("setOpenId", value);
}
std::string KivoHuaweiAuthenticationProfile::getUnionId() const {
    return Get("getUnionId");
}
void KivoHuaweiAuthenticationProfile::setUnionId(const std::string& value) {
    Set("setUnionId", value);
}

// Writes the five values one after another, so an empty argument overwrites the earlier value
// instead of being skipped. The access token goes to setAccessToken, which is separate from the
// base type's setToken, and the platform is left as it was.
void KivoHuaweiAuthenticationProfile::SetPlayer(const std::string& playerId, const std::string& disPlayName,
                                                const std::string& accessToken, const std::string& openId,
                                                const std::string& unionId) {
    setPlayerId(playerId);
    setDisplayName(disPlayName);
    setAccessToken(accessToken);
    setOpenId(openId);
    setUnionId(unionId);
}
