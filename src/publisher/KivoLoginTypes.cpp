/*
 * Translates the kit's platform texts and session ordinals into KivoLoginType and turns a type
 * back into its name, using two constant tables. FromPlatform has no row for the "qskaccount"
 * text, so a caller must pass the text through ReadPlatform first or it reads as NONE.
 */
#include "publisher/KivoLoginTypes.h"

#include <array>
#include <utility>

namespace KivoLoginTypes {

namespace {

// The array size must match the number of rows: a missing row would leave a null text, which the
// string comparison in FromPlatform must not meet.
constexpr std::array<std::pair<const char*, KivoLoginType>, 16> kPlatforms = {{
    {ThirdAccountPlatformType::GUEST, KivoLoginType::GUEST},
    {ThirdAccountPlatformType::GOOGLE_PLAY, KivoLoginType::GOOGLE_PLAY},
    {ThirdAccountPlatformType::KIVO, KivoLoginType::KIVO},
    {ThirdAccountPlatformType::EMAIL, KivoLoginType::Email},
    {ThirdAccountPlatformType::FACEBOOK, KivoLoginType::FACEBOOK},
    {ThirdAccountPlatformType::PHONE_NO, KivoLoginType::PHONE_NO},
    {ThirdAccountPlatformType::WECHAT, KivoLoginType::WECHAT},
    {ThirdAccountPlatformType::AMAZON, KivoLoginType::AMAZON},
    {ThirdAccountPlatformType::VK, KivoLoginType::VK},
    {ThirdAccountPlatformType::TWITTER, KivoLoginType::TWITTER},
    {ThirdAccountPlatformType::LINE, KivoLoginType::LINE},
    {ThirdAccountPlatformType::INSTAGRAM, KivoLoginType::INSTAGRAM},
    {ThirdAccountPlatformType::KIVOACCOUNT, KivoLoginType::KIVO_VESSRA},
    {ThirdAccountPlatformType::HUAWEI, KivoLoginType::HUAWEI},
    {ThirdAccountPlatformType::GAMECENTER, KivoLoginType::GAMECENTER},
    {ThirdAccountPlatformType::APPLEACCOUNT, KivoLoginType::apple},
}};

// Indexed by the enum's numeric value, so the order must follow KivoLoginType; 17 gives
// "QSK_ACCOUNT".
constexpr std::array<const char*, 18> kNames = {
    "NONE",      "GUEST",       "GOOGLE_PLAY", "KIVO",       "Email",   "FACEBOOK",
    "PHONE_NO",  "WECHAT",      "AMAZON",      "VK",         "TWITTER", "LINE",
    "INSTAGRAM", "KIVO_VESSRA", "HUAWEI",      "GAMECENTER", "apple",   "QSK_ACCOUNT"};

}  // namespace

std::string ReadPlatform(std::string platform) {
    if (platform == ThirdAccountPlatformType::QSKACCOUNT) return ThirdAccountPlatformType::KIVOACCOUNT;
    return platform;
}

KivoLoginType FromPlatform(const std::string& platform) {
    for (const auto& [text, type] : kPlatforms)
        if (platform == text) return type;
    return KivoLoginType::NONE;
}

KivoLoginType ReadOrdinal(int32_t ordinal) {
    if (ordinal == static_cast<int32_t>(KivoLoginType::QSK_ACCOUNT)) return KivoLoginType::KIVO_VESSRA;
    // The range is not checked here: an ordinal of 99 becomes a type with no member, which Name
    // then shows as "99".
    return static_cast<KivoLoginType>(ordinal);
}

std::string Name(KivoLoginType type) {
    const auto index = static_cast<int32_t>(type);
    if (index < 0 || static_cast<size_t>(index) >= kNames.size()) return std::to_string(index);
    return kNames[static_cast<size_t>(index)];
}

}  // namespace KivoLoginTypes
