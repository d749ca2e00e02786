#pragma once
#include <string>

#include "framework/KivoObject.h"
#include "publisher/KivoSDKConstant.h"

// One platform bound to the account, read from the kit on demand.
class KivoUserBindingProfile : public KivoObject {
public:
    using KivoObject::KivoObject;

    // "qskaccount" answered as "kivoaccount".
    std::string getType() const;
    KivoLoginType getTypeEnum() const;
    bool isHasBound() const;
    std::string getDisplayName() const;
    std::string getKey() const;
    // "type:{0} name:{1} bind:{2} key:{3}". It carries the whole key, which
    // for a guest binding holds the device id: log lines use the masked form.
    std::string ToString() const;
    std::string MaskedString() const;
};

// "…" and the last four characters; nothing of a key that short.
std::string MaskKey(const std::string& key);
