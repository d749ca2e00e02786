#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "publisher/KivoSDKConstant.h"
#include "publisher/KivoUserBindingProfile.h"

// The account of the account-management guideline and the platforms bound
// to it. Only the binding list is kept: one list object for the record's
// life, refilled in place, whose elements callers share.
class KivoUserProfile : public KivoObject {
public:
    using BindingList = std::vector<std::shared_ptr<KivoUserBindingProfile>>;

    KivoUserProfile() = default;
    explicit KivoUserProfile(const android::JavaValue& object) : KivoObject(object) {}

    // Empty text when the kit answers nothing.
    std::string getKivoID() const;
    // Empty text when the kit answers nothing; "qskaccount" as "kivoaccount".
    std::string getLoginType() const;
    KivoLoginType getLoginTypeEnum() const;
    KivoSDKConstant::GuestBindState getDeviceBindState() const;
    // Refills the list from the kit and answers it.
    const std::shared_ptr<BindingList>& getBindingProfiles();
    // The first binding of the type in the list as last filled; the list is
    // read from the kit only when it was never made.
    std::shared_ptr<KivoUserBindingProfile> getBindingProfile(KivoLoginType type);

    std::shared_ptr<BindingList> mUsers;
};
