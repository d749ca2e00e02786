/*
 * Describes the Java classes of the kits as data: a text table is parsed once into KitClass
 * records, which are then looked up by name. Parse reads the table line by line, Catalogue keeps
 * its result for the rest of the run, and FindKitClass builds a name index over that same vector.
 * FindKitMember then searches one class's members. Lookups can be chained, because a member's
 * answerClass is spelled the same way as a class's name. Nothing changes the records after
 * parsing, so the pointers handed out stay valid.
 */
#include "platform/kits/KitCatalogue.h"

#include <map>
#include <sstream>

namespace kits {

namespace {

// One class per "class", "new" (constructible class) or "enum" line; members
// below it as "[static|field|sfield] <name> <kind> [<answer class>]", kinds v z i j
// f d s o a (void, bool, int, long, float, double, String, object, array).
// "@" in a class name stands for the plug-in package.
constexpr const char* Table = R"(
class com.qsk.sdk.QSKSDK
 static tarsel o com.qsk.sdk.QSKSDK
 static reset v
 initialize v
 quickLogin v
 setLoginDelegate v
 startup v
 getPreparedAccountManagementGuideline o com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline
 getPreparedCompliance o com.qsk.sdk.compliance.QSKCompliance
 getPreparedAgreementSigning o com.qsk.sdk.agreementsigning.QSKAgreementSigning
 getPreparedTranslator o com.qsk.sdk.translate.QSKTranslator
 getAppRating o com.qsk.sdk.apprating.QSKAppRating
 setConfigurationProvider v
 setConfFileName v
 setGameDelegate v
 UDID s
 onGameSessionCreated v
 setAppId v
 getAppId s
 setGameId v
 getGameId s
 setApplication v
 setPushMessageCustomHandle v
 setGCMSenderId v
 getGCMSenderId s
 setSwitchHttps v
 isSwitchHttps z
 setDataCenter v
 setRegionalCenter v
 setFamily v
 setEnhancedSecretKey v
 getEnhancedSecretKey s
 setChinaMainland v
 isChinaMainland z
 setUseExternalStorage v
 isUseExternalStorage z
 isUMSTransportSecurityEnabled z
 onDestroy v
class com.qsk.sdk.QSKSDKFundamental
 static sharedInstance o com.qsk.sdk.QSKSDKFundamental
 getDeviceRegisterId o com.qsk.sdk.QSKDeviceIdInfo
 setUMSTransportSecurityEnabled v
class com.qsk.sdk.QSKDeviceIdInfo
new com.qsk.sdk.QSKConfigurationProvider
 setApplication v
 setGameDelegate v
 setGameId v
 getGameId s
 setChinaMainland v
 setIsOAIDEnabled v
 getDataCenter o com.qsk.sdk.QSKSDKConstant$QSKIDC
 getRegionalCenter o com.qsk.sdk.QSKSDKConstant$QSKIDC
 getFamily o com.qsk.sdk.QSKSDKConstant$QSKFamily
 getDeviceIdStrategy o com.qsk.sdk.QSKSDKConstant$QSKDeviceIdStrategy
 getPaymentStrategy o com.qsk.sdk.QSKSDKConstant$PaymentType
enum com.qsk.sdk.QSKSDKConstant$QSKIDC CN US SG EU RU
enum com.qsk.sdk.QSKSDKConstant$QSKFamily KIVO QSK VESSRA
enum com.qsk.sdk.QSKSDKConstant$PaymentType GOOGLE_PLAY AMAZON SAMSUNG HUAWEI
enum com.qsk.sdk.QSKSDKConstant$QSKDeviceIdStrategy DEFAULT ANDROID_ID OAID
enum com.qsk.sdk.QSKSDKConstant$QSKLoginType NONE GUEST GOOGLE_PLAY KIVO Email FACEBOOK PHONE_NO WECHAT AMAZON VK TWITTER LINE INSTAGRAM KIVO_VESSRA HUAWEI GAMECENTER apple QSK_ACCOUNT
class com.qsk.sdk.QSKAppConfig
 getRawString s
class com.qsk.sdk.QSKPrimaryAppConfigBackup
 field appConf o com.qsk.sdk.QSKAppConfig
class com.qsk.sdk.QSKEasternStandardTime
 getTimestamp o java.lang.Long
class com.qsk.sdk.QSKException
 isNone z
 isOccurred z
 getCode s
 getReadableUniqueCode s
 getUnderlyingException o
 getBaseErrorCode s
new com.qsk.sdk.bean.QSKCharacter
 setCharId v
 setCharName v
 setLevel v
new com.qsk.sdk.bean.QSKServerInfo
 setLineId v
 setServerId v
class com.qsk.sdk.account.QSKLogin
class com.qsk.sdk.account.QSKSessionManager
 static sharedInstance o com.qsk.sdk.account.QSKSessionManager
 currentSession o
class com.qsk.sdk.account.QSKSession
 static invalidateCurrentSession v
 getUserId s
 getAccesskey s
 isHasBind z
 isSessionExpired z
 getThirdPlatformId s
 getThirdPlatformAccessKey s
 getLoginType o com.qsk.sdk.QSKSDKConstant$QSKLoginType
 requestSSOTokenForWeb v
new com.qsk.sdk.account.bean.QSKThirdPartyAuthorizationProfile
 setPlatform v
 getPlatform s
 setToken v
 getToken s
new com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile
 setPlatform v
 getPlatform s
 setToken v
 getToken s
 setTokenType v
enum com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile$QSKGoogleAccountTokenType ACCESS_TOKEN ID_TOKEN AUTH_CODE
new com.qsk.sdk.account.bean.QSKWechatAccountAuthenticationProfile
 setPlatform v
 getPlatform s
 setToken v
 getToken s
new @QSKHuaweiAuthenticationProfileV2
 setPlatform v
 getPlatform s
 setToken v
 getToken s
 getPlayerId s
 setPlayerId v
 getDisplayName s
 setDisplayName v
 getAccessToken s
 setAccessToken v
 getOpenId s
 setOpenId v
 getUnionId s
 setUnionId v
class com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline
 static sharedInstance o com.qsk.sdk.accountmanagementguideline.QSKAccountManagementGuideline
 setAccountManagementGuidelineDelegate v
 setCompatProxy v
 getAccountLoginScene o com.qsk.sdk.accountmanagementguideline.QSKAccountLoginScene
 getAccountBindScene o com.qsk.sdk.accountmanagementguideline.QSKAccountBindScene
 getUserProfile o com.qsk.sdk.account.QSKUserProfile
 loadUser v
class com.qsk.sdk.accountmanagementguideline.QSKAccountLoginScene
 getGuestLoginScene o com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene
 getThirdPartyAccountLoginScene o com.qsk.sdk.accountmanagementguideline.loginscene.QSKThirdPartyAccountLoginScene
 getVessraLoginScene o com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginScene
 getGameCenterLoginScene o com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene
 getAppleAccountLoginScene o com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene
class com.qsk.sdk.accountmanagementguideline.QSKAccountBindScene
 getThirdPartyAccountBindingScene o com.qsk.sdk.accountmanagementguideline.bindscene.QSKThirdPartyAccountBindingScene
 getVessraBindingScene o com.qsk.sdk.accountmanagementguideline.bindscene.QSKVessraBindingScene
class com.qsk.sdk.accountmanagementguideline.loginscene.QSKGuestLoginScene
 check v
 checkCandidate v
 login v
 createAndLogin v
class com.qsk.sdk.accountmanagementguideline.loginscene.QSKThirdPartyAccountLoginScene
 check v
 checkCandidate v
 login v
 createAndLogin v
class com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginScene
 setBehavior v
 check v
 checkCandidate v
 getContext o com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginContext
class com.qsk.sdk.accountmanagementguideline.loginscene.QSKVessraLoginContext
 login v
 createAndLogin v
class com.qsk.sdk.accountmanagementguideline.loginscene.KivoGameCenterLoginScene
 check v
 checkCandidate v
 login v
 createAndLogin v
class com.qsk.sdk.accountmanagementguideline.bindscene.QSKThirdPartyAccountBindingScene
 bind v
class com.qsk.sdk.accountmanagementguideline.bindscene.QSKVessraBindingScene
 setBehavior v
 bind v
enum com.qsk.sdk.account.vessra.bean.QSKVessraLoginBehavior QSKVessraLoginBehaviorWebView QSKVessraLoginBehaviorBrowser
class com.qsk.sdk.account.QSKUserProfile
 getUserId s
 getLoginType s
 getBindingProfiles o java.util.ArrayList
class com.qsk.sdk.account.QSKUserBindingProfile
 getType s
 isHasBound z
 getDisplayName s
 getKey s
new com.qsk.sdk.payment.QSKPayment
 initialize v
 destroy v
 loadItems v
 getPurchaseLimit o com.qsk.sdk.payment.QSKPaymentPurchaseLimitation
 pay i
 subscribeTo i
 onActivityResult z
 getGameItems o java.util.ArrayList
 getKivoGameItems o java.util.ArrayList
enum com.qsk.sdk.payment.QSKPaymentPurchaseLimitation NONE USER DEVICE BOTH QUOTA
enum com.qsk.sdk.payment.QSKPurchaseFailureType UNKNOWN CANCELLED PENDING PURCHASE_FAILED
new com.qsk.sdk.payment.bean.QSKPaymentPayload
class com.qsk.sdk.payment.bean.QSKGameItem
 getId o java.lang.Integer
 getPoint o java.lang.Integer
 getFreePoints o java.lang.Integer
 getTitle s
 getType o com.qsk.sdk.payment.bean.QSKGameItemType
 getFlag o com.qsk.sdk.payment.bean.QSKGameItemFlag
 getPurchase o com.qsk.sdk.payment.bean.QSKGameItemPurchase
 getPricing o com.qsk.sdk.payment.bean.QSKGameItemPricing
enum com.qsk.sdk.payment.bean.QSKGameItemType KivoGameItemTypeNormal KivoGameItemTypeMonthly KivoGameItemTypeCoin KivoGameItemTypeOther
enum com.qsk.sdk.payment.bean.QSKGameItemFlag NONE HOT NEW
class com.qsk.sdk.payment.bean.QSKGameItemPricing
 getInStorePrice o com.qsk.sdk.payment.bean.QSKGameItemPrice
 isInStorePriceAvailable z
 isStandardPriceAvailable z
 getPriceTag o com.qsk.sdk.payment.bean.QSKGameItemPriceTag
class com.qsk.sdk.payment.bean.QSKGameItemPrice
 getCurrency s
 getAmount d
 getOriginalAmount d
class com.qsk.sdk.payment.bean.QSKGameItemPriceTag
 isDiscounted z
 getOriginalPriceText s
 getText s
class com.qsk.sdk.payment.bean.QSKGameItemPurchase
 getCurrencyDisplay s
 getMemo s
 getThirdPlatformCurrencyPrice s
new com.qsk.sdk.payment.QSKRepayment
 destroy v
class com.qsk.sdk.agreementsigning.QSKAgreementSigning
 requestAssignedAgreements v
 signing o com.qsk.sdk.agreementsigning.QSKAgreementSigningController
 sign v
class com.qsk.sdk.agreementsigning.QSKAgreementSigningController
 informAsap v
 informKindly v
class com.qsk.sdk.agreementsigning.QSKAgreementSigningStatus
 prepareFileToBeSigned o com.qsk.sdk.agreementsigning.QSKAgreementSigningFile
class com.qsk.sdk.agreementsigning.QSKAgreementSigningFile
 getAgreements o java.util.ArrayList
 getLocalizedTitle s
 getLocalizedCaption s
 getLocalizedActionSign s
class com.qsk.sdk.agreementsigning.QSKAssignedAgreements
 getAgreements o java.util.ArrayList
class com.qsk.sdk.agreementsigning.QSKAgreement
 getId i
 getType o com.qsk.sdk.agreementsigning.QSKAgreementType
 getTitle s
 getLocalizedName s
 getVersion s
 getInnerVersion i
 getUrl s
enum com.qsk.sdk.agreementsigning.QSKAgreementType NONE TERMS_OF_SERVICE PRIVACY_POLICY TERMS_OF_SUBSCRIPTION
class com.qsk.sdk.compliance.QSKCompliance
 check v
 setConfigName v
 setAppearance v
 showRealNameVerificationPanel v
class com.qsk.sdk.compliance.QSKComplianceStatus
 getRealNameVerficationMode o com.qsk.sdk.compliance.QSKRealNameVerificationMode
 getRealNameVerificationResult o com.qsk.sdk.compliance.QSKRealNameVerificationResult
 isRealNameVerficationEnable z
 isGuestRestrictEnable z
 isMinorsRestrictEnable z
enum com.qsk.sdk.compliance.QSKRealNameVerificationMode NONE OPTIONAL FORCED
class com.qsk.sdk.compliance.QSKRealNameVerificationResult
 getState o com.qsk.sdk.compliance.QSKRealNameState
 getPi s
 isHoliday z
 getJuvenilesLevel i
enum com.qsk.sdk.compliance.QSKRealNameState UNVERIFIED VERIFYING VERIFIED FAILED
class com.qsk.sdk.compliance.QSKComplianceRestrictions
 advanceNotice s
 getTime o
 getDuration o
 getPurchase o
class com.qsk.sdk.compliance.QSKTimeRestriction
 getStart s
 getEnd s
 getText o
class com.qsk.sdk.compliance.QSKTimeRestrictionText
 restrcied s
 alert s
 executed s
class com.qsk.sdk.compliance.QSKDurationRestriction
 getDuration d
 getText o
class com.qsk.sdk.compliance.QSKDurationRestrictionText
 stagedOf s
 alertOf s
 executed s
 restrcied s
class com.qsk.sdk.compliance.QSKPurchaseRestriction
 getText o
 getRuleType o com.qsk.sdk.compliance.QSKPurchaseRuleType
 getUsedQuote d
class com.qsk.sdk.compliance.QSKPurchaseRestrictionText
 restrcied s
 restrciedOf s
enum com.qsk.sdk.compliance.QSKPurchaseRuleType SINGLE MONTHLY_LIMIT DAILY_LIMIT TOTAL_LIMIT
new com.qsk.sdk.realname.bean.QSKRealNameVerificationAppearance
 setHeaderBackgroundColor v
class com.qsk.sdk.translate.QSKTranslator
 setTargetLanguage v
 translateText v
new com.qsk.sdk.translate.QSKTranslationSource
 getText s
 getLanguage s
class com.qsk.sdk.translate.QSKTranslationSet
 getByIndex o com.qsk.sdk.translate.QSKTranslation
class com.qsk.sdk.translate.QSKTranslation
 getText s
 getLanguage s
 getSourceLanguage s
 getSourceText s
class com.qsk.sdk.QSKURLBundle
 static sharedInstance o com.qsk.sdk.QSKURLBundle
 forumURL v
 livechatURL v
 paymentLivechatURL v
 serviceURL v
class com.qsk.qvh.QSKQVHybrid
 sfield Companion o com.qsk.qvh.QSKQVHybrid$Companion
 getRepayment o
 registerRepayment v
 setUnreadMessageCountCallback v
 setQVHCompactProxy v
 showPanel v
 destroy v
class com.qsk.qvh.QSKQVHybrid$Companion
 sharedInstance o com.qsk.qvh.QSKQVHybrid
class com.qsk.qvh.photoselector.QVHPhotoSelectorHelper
 static initImageLoader v
class com.qsk.sdk.apprating.QSKAppRating
 requestReview v
 requestFeedbackWebPageURL v
 submitFeedback v
 rate v
class com.qsk.sdk.push.QSKFCMPushNotification
 static sharedInstance o com.qsk.sdk.push.QSKFCMPushNotification
 initialize v
class com.qsk.sdk.push.QSKMessageMarker
 static sharedInstance o com.qsk.sdk.push.QSKMessageMarker
 mark v
class @KivoSDKUtils
 static wakeUpApp z
 static FormatPrice s
 static ShareText v
 static ShareMore v
class @KivoNativeUtils
 static fetchGoogleToken v
class @HuaweiSDKWrap
 static getInstance o @HuaweiSDKWrap
 signIn v
 getGamePlayer v
new @IncidentManager
 collectIncident v
new @QVHCompactDefaultProxy
 SetGameId v
class androidx.core.app.ActivityCompat
 static requestPermissions v
)";

// Turns a table kind letter into the Java type of a member's answer. Void is the default branch,
// so 'v' has no case of its own, and a letter that is not listed also reads as void instead of
// raising an error. A new kind therefore needs a case here as well as its letter in the table.
android::JavaType KindOf(char c) {
    using android::JavaType;
    switch (c) {
        case 'z':
            return JavaType::Bool;
        case 'i':
            return JavaType::Int;
        case 'j':
            return JavaType::Long;
        case 'f':
            return JavaType::Float;
        case 'd':
            return JavaType::Double;
        case 's':
            return JavaType::String;
        case 'o':
            return JavaType::Object;
        case 'a':
            return JavaType::Array;
        default:
            return JavaType::Void;
    }
}

std::string Expand(std::string name) {
    // Only a leading '@' is replaced, and nothing is put between the two parts, so any separating
    // dot has to come from PluginPackage itself. "@IncidentManager" becomes PluginPackage followed
    // by "IncidentManager", while a full name such as "java.util.ArrayList" comes back unchanged.
    // The empty check comes first because a member without an answer class passes an empty string.
    if (!name.empty() && name[0] == '@') return PluginPackage + name.substr(1);
    return name;
}

// Reads the table in one pass. A line that starts in the first column opens a new class, and an
// indented line adds a member to the class opened last, so the order of lines carries meaning:
// moving a member line moves it to another class. Words are split on whitespace, so names cannot
// contain spaces, and the number of spaces between words does not matter.
std::vector<KitClass> Parse() {
    std::vector<KitClass> classes;
    std::istringstream in(Table);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        // Skips lines without a word. The raw string opens with a line break, so the first line
        // read is empty, and line[0] below relies on there being at least one character.
        if (!(words >> first)) continue;
        // The indentation is tested on the raw line, because extracting the first word has already
        // skipped any leading spaces. A class line that was indented by mistake would be taken for
        // a member named "class", "new" or "enum".
        if (line[0] != ' ') {
            KitClass cls;
            std::string name;
            words >> name;
            cls.name = Expand(name);
            // The opening word is kept only as these two flags. A "class" line leaves both false:
            // the class is known, but is neither an enum nor marked constructible.
            cls.isEnum = first == "enum";
            cls.constructible = first == "new";
            // Whatever follows the name becomes a constant, in table order and with its case
            // unchanged. The line for QSKFamily, ending in KIVO QSK VESSRA, gives three constants.
            // "class" and "new" lines end after the name, so the loop adds nothing for them.
            for (std::string constant; words >> constant;) cls.constants.push_back(constant);
            classes.push_back(std::move(cls));
            continue;
        }
        KitMember member;
        if (first == "static" || first == "field" || first == "sfield") {
            // Two flags cover the three prefixes: "static" is a static method (isStatic true,
            // isField false), "field" an instance field (false, true) and "sfield" a static field
            // (true, true). The name is then the second word, so it has to be read here before the
            // kind.
            member.isStatic = first != "field";
            member.isField = first != "static";
            words >> member.name;
        } else {
            // Without a prefix the first word is already the name, and both flags keep the
            // defaults of KitMember. A method actually called "static", "field" or "sfield" could
            // not be written this way, since its name would be taken for the prefix.
            member.name = first;
        }
        std::string kind, answerClass;
        // The answer class is optional. For "currentSession o" the second read finds nothing and
        // answerClass stays empty, which leaves the object's class unstated.
        words >> kind >> answerClass;
        // Only the first letter of the kind counts, and a missing kind reads as void; the test for
        // empty avoids relying on a character that is not there.
        member.answer = KindOf(kind.empty() ? 'v' : kind[0]);
        // Expanded just like a class name, so that the result can be passed straight to
        // FindKitClass. In "static getInstance o @HuaweiSDKWrap" the answer class comes out equal
        // to the name of the class that the line belongs to.
        member.answerClass = Expand(answerClass);
        // Needs a class line before it: back() on an empty vector is undefined behaviour, so the
        // table's first non-blank line must not be indented.
        classes.back().members.push_back(std::move(member));
    }
    return classes;
}

}  // namespace

const std::vector<KitClass>& Catalogue() {
    // Parsed at the first call, and the initialisation of a local static is thread-safe. The
    // vector is const and never grows afterwards, which is what lets FindKitClass and its callers
    // hold pointers to its elements.
    static const std::vector<KitClass> classes = Parse();
    return classes;
}

const KitClass* FindKitClass(const std::string& name) {
    // The index is built once from Catalogue and stores pointers, not copies, so a class found
    // here is the very element in the vector. Calling Catalogue inside the initialiser also makes
    // sure that the vector is complete before the first pointer is taken.
    static const std::map<std::string, const KitClass*> index = [] {
        std::map<std::string, const KitClass*> m;
        // The reference in the loop matters: with a copy, &cls would point to a loop variable that
        // is gone after each turn. Should two classes share a name, the later one in the table
        // would win.
        for (const auto& cls : Catalogue()) m[cls.name] = &cls;
        return m;
    }();
    // The match is exact and case-sensitive, on the expanded name: a plug-in class is found under
    // its full name, not under its "@" form. Nested classes keep their '$', as in
    // "com.qsk.qvh.QSKQVHybrid$Companion". An unknown name gives null, so check before using the
    // result.
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// Searches the members of this one class in table order and returns the first with the name, or
// null. Fields and methods share the search, so a caller that needs one or the other must look at
// isField, and arguments play no part, so overloads cannot be told apart. For example, "Companion"
// on QSKQVHybrid gives a static field whose answerClass leads through FindKitClass to the class
// that has sharedInstance. The pointer refers into kitClass and lives no longer than it does.
const KitMember* FindKitMember(const KitClass& kitClass, const std::string& name) {
    for (const auto& m : kitClass.members)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace kits
