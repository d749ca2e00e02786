#pragma once
#include <string>

// A configuration asset type of the kit with an account id and a token.
// Its defaults are placeholders, not credentials; nothing reads the asset,
// and it has no text form, so the token shows in no log.
struct KivoSDKDefaultConfig {
    std::string KivoID = "1000000000";
    std::string Token = "placeholdertokn";
};
