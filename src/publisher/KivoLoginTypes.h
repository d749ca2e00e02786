#pragma once
#include <string>

#include "publisher/KivoSDKConstant.h"

// The kit names its own account service "qskaccount" in profile texts and
// QSK_ACCOUNT (17) in sessions; the game knows it only as the branded
// account service, so both readings are folded into that one here.
namespace KivoLoginTypes {

// "qskaccount" read as "kivoaccount"; every other text unchanged.
std::string ReadPlatform(std::string platform);
// The login type a platform text names; NONE for "all_type" and any unknown text.
KivoLoginType FromPlatform(const std::string& platform);
// QSK_ACCOUNT read as KIVO_VESSRA; every other value unchanged.
KivoLoginType ReadOrdinal(int32_t ordinal);
// The member name, as the session's text form shows it.
std::string Name(KivoLoginType type);

}  // namespace KivoLoginTypes
