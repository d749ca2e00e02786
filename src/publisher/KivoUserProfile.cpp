/*
 * Reads the account's fields from the kit on each call but keeps the bound platforms in a list,
 * which getBindingProfiles refills and getBindingProfile searches.
 */
#include "publisher/KivoUserProfile.h"

#include "publisher/KivoLoginTypes.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;

std::string KivoUserProfile::getKivoID() const {
    return KivoCall::Text(Call("getUserId", JavaType::String));
}

std::string KivoUserProfile::getLoginType() const {
    return KivoLoginTypes::ReadPlatform(KivoCall::Text(Call("getLoginType", JavaType::String)));
}

KivoLoginType KivoUserProfile::getLoginTypeEnum() const {
    return KivoLoginTypes::FromPlatform(getLoginType());
}

KivoSDKConstant::GuestBindState KivoUserProfile::getDeviceBindState() const {
    // The copy shares mUsers with this record, so a refill through it would also change an already
    // made list here.
    KivoUserProfile profile = *this;
    return KivoSDK::shareInstance()->GetGuestBindState(profile);
}

const std::shared_ptr<KivoUserProfile::BindingList>& KivoUserProfile::getBindingProfiles() {
    // Clearing invalidates iterators, so do not call this while looping over the list; elements
    // held by their own pointer live on.
    if (!mUsers)
        mUsers = std::make_shared<BindingList>();
    else
        mUsers->clear();
    if (isNull()) return mUsers;
    const JavaValue list = Call("getBindingProfiles", JavaType::Object);
    if (android::IsNull(list)) return mUsers;
    const int64_t size = KivoCall::Number(KivoCall::Method(list, "size", JavaType::Int));
    for (int64_t i = 0; i < size; ++i) {
        const JavaValue item = KivoCall::Method(list, "get", JavaType::Object, {static_cast<int32_t>(i)});
        // Skipped nulls close the gap, so positions here can differ from the kit's.
        if (android::IsNull(item)) continue;
        mUsers->push_back(std::make_shared<KivoUserBindingProfile>(item));
    }
    return mUsers;
}

std::shared_ptr<KivoUserBindingProfile> KivoUserProfile::getBindingProfile(KivoLoginType type) {
    // The call makes a list even without a kit object, so the loop can dereference mUsers. A list
    // that came back empty counts as made and is not read again here.
    if (!mUsers) getBindingProfiles();
    for (const auto& binding : *mUsers)
        if (binding->getTypeEnum() == type) return binding;
    return nullptr;
}
