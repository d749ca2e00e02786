#pragma once
#include <cstdint>

// The publisher kit's shared enumerations and constants. Members number as
// the kit's own enums declare them, since values are read back by ordinal.
namespace KivoSDKConstant {

enum class KivoIDC : int32_t { SND = 0, TW = 1, SG = 2, EU = 3 };
enum class DeviceIdStrategy : int32_t { LEGACY = 0, STANDARD = 1 };
enum class PaymentStrategy : int32_t { LEGACY_STRATEGY = 0, NEW_STRATEGY = 1 };
enum class GuestBindState : int32_t { NONE = 0, BIND_CURRENT_DEVICE = 1, BIND_NO_CURRENT_DEVICE = 2 };
// The publisher's brand families, as the kit's family enum declares them.
enum class KivoFamily : int32_t { KIVO = 0, QSK = 1, VESSRA = 2 };

struct PaymentErrorCode {
    static constexpr const char* SAMSUNG_PAYMENT_ERROR_FOR_PAY_BUT_ANOTHER_OPERATION_RUNNING = "120913";
    static constexpr const char* SUBSCRIBED = "subscribed";
};

}  // namespace KivoSDKConstant

enum class AccountState : int32_t { CreateAccount = 0, ChangeAccount = 1 };

enum class KivoLoginType : int32_t {
    NONE = 0,
    GUEST = 1,
    GOOGLE_PLAY = 2,
    KIVO = 3,
    Email = 4,
    FACEBOOK = 5,
    PHONE_NO = 6,
    WECHAT = 7,
    AMAZON = 8,
    VK = 9,
    TWITTER = 10,
    LINE = 11,
    INSTAGRAM = 12,
    KIVO_VESSRA = 13,
    HUAWEI = 14,
    GAMECENTER = 15,
    apple = 16,
    QSK_ACCOUNT = 17,
};

// The account platforms by the texts the kit and the scripts use.
struct ThirdAccountPlatformType {
    static constexpr const char* GUEST = "guest";
    static constexpr const char* GAMECENTER = "applegamecenter";
    static constexpr const char* GOOGLE_PLAY = "googleplus";
    static constexpr const char* FACEBOOK = "facebook";
    static constexpr const char* WECHAT = "wechat";
    static constexpr const char* AMAZON = "amazon";
    static constexpr const char* VK = "vk";
    static constexpr const char* TWITTER = "twitter";
    static constexpr const char* LINE = "line";
    static constexpr const char* INSTAGRAM = "instagram";
    static constexpr const char* KIVO = "kivo";
    static constexpr const char* PHONE_NO = "phone_no";
    static constexpr const char* EMAIL = "email";
    static constexpr const char* KIVOACCOUNT = "kivoaccount";
    static constexpr const char* ALL_TYPE = "all_type";
    static constexpr const char* APPLEACCOUNT = "apple";
    static constexpr const char* QSKACCOUNT = "qskaccount";
    static constexpr const char* HUAWEI = "huawei";
};

namespace KivoSDKConstant {

// The kinds of agreement a player signs, by the kit's ordinals.
enum class KivoAgreementType : int32_t { TermsOfService = 1, PrivacyPolicy = 2, TermsOfSubscription = 3 };

// The payment kit's enumerations, numbered as the kit declares them.
enum class KivoPaymentType : int32_t {
    GOOGLE_PLAY = 0,
    BAZAAR = 1,
    SAMSUNG = 2,
    HUAWEI = 3,
    TSTORE = 4,
    AMAZON = 5
};
enum class KivoPaymentPurchaseLimitation : int32_t {
    KivoPaymentPurchaseLimitationNone = 0,
    KivoPaymentPurchaseLimitationUser = 1,
    KivoPaymentPurchaseLimitationDevice = 2,
    KivoPaymentPurchaseLimitationBoth = 3,
    KivoPaymentPurchaseLimitationRunOutOfQuota = 4,
};
enum class KivoGameItemType : int32_t { KivoGameItemTypeCash = 1, KivoGameItemTypeCoin = 2 };
enum class KivoGameItemFlag : int32_t {
    KivoGameItemFlagNormal = 1,
    KivoGameItemFlagDiscounted = 2,
    KivoGameItemFlagHot = 3,
    KivoGameItemFlagNew = 4,
};

}  // namespace KivoSDKConstant
