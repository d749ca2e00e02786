#pragma once
// The kit's scene classes as the fake registers them, for scripting their
// answers and reading their journal.
#include "publisher/KivoAccountManagementGuideline.h"

namespace publishertest {

constexpr const char* kGuideline = KivoAccountManagementGuideline::GuidelineClassName;
#define SCENE "com.qsk.sdk.accountmanagementguideline.loginscene."
constexpr const char* kGuest = SCENE "QSKGuestLoginScene";
constexpr const char* kThird = SCENE "QSKThirdPartyAccountLoginScene";
constexpr const char* kVessra = SCENE "QSKVessraLoginScene";
constexpr const char* kVessraContext = SCENE "QSKVessraLoginContext";
#undef SCENE
constexpr const char* kThirdBind =
    "com.qsk.sdk.accountmanagementguideline.bindscene.QSKThirdPartyAccountBindingScene";
constexpr const char* kVessraBind = "com.qsk.sdk.accountmanagementguideline.bindscene.QSKVessraBindingScene";

}  // namespace publishertest
