/*
 * Reads one bound platform through calls to the kit and prints it in a whole or a masked form.
 * Both forms share one layout and differ only in the key they pass to it.
 */
#include "publisher/KivoUserBindingProfile.h"

#include <fmt/format.h>

#include "publisher/KivoLoginTypes.h"

using android::JavaType;

std::string KivoUserBindingProfile::getType() const {
    return KivoLoginTypes::ReadPlatform(KivoCall::Text(Call("getType", JavaType::String)));
}

KivoLoginType KivoUserBindingProfile::getTypeEnum() const {
    // Goes through getType, so the enum is chosen from the name after ReadPlatform has rewritten
    // it.
    return KivoLoginTypes::FromPlatform(getType());
}

bool KivoUserBindingProfile::isHasBound() const {
    return KivoCall::Flag(Call("isHasBound", JavaType::Bool));
}

std::string KivoUserBindingProfile::getDisplayName() const {
    return KivoCall::Text(Call("getDisplayName", JavaType::String));
}

std::string KivoUserBindingProfile::getKey() const {
    return KivoCall::Text(Call("getKey", JavaType::String));
}

namespace {
std::string Form(const KivoUserBindingProfile& binding, const std::string& key) {
    return fmt::format("type:{0} name:{1} bind:{2} key:{3}", binding.getType(), binding.getDisplayName(),
                       binding.isHasBound() ? "True" : "False", key);
}
}  // namespace

std::string KivoUserBindingProfile::ToString() const {
    return Form(*this, getKey());
}

std::string KivoUserBindingProfile::MaskedString() const {
    return Form(*this, MaskKey(getKey()));
}

std::string MaskKey(const std::string& key) {
    constexpr size_t kShown = 4;
    // A key of four bytes or fewer would be shown whole by its tail, so "1234" gives "…" while
    // "12345678" gives "…5678".
    if (key.size() <= kShown) return "…";
    return "…" + key.substr(key.size() - kShown);
}
