/*
 * Exposes ComplianceSystem to scripts as a class with a replaceable shared instance, methods,
 * plain properties and four array properties. Most members are bound directly by pointer. Two
 * kinds need translating: script functions are wrapped as FrameWork callbacks by CallbackOf, and
 * native arrays pass through luab::Value so that nil can stand for an absent array.
 * RegisterComplianceBindings does all of this on the given state.
 */
#include "publisher/ComplianceBindings.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "framework/CommonLuaCallFun.h"
#include "platform/lua/Module.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "platform/lua/ValueArray.h"
#include "publisher/ComplianceSystem.h"

namespace {

using C = ComplianceSystem;
using ArrayMember = std::shared_ptr<luab::ValueArray> C::*;

// A script's function and optional table as a callback; nil clears it.
std::shared_ptr<FrameWork::BaseCommonCallFun> CallbackOf(luab::Ref fun, luab::Ref target) {
    // Without a function the result is null even if a target was passed, so the target has no
    // effect by itself.
    if (!fun.IsPresent()) return nullptr;
    return std::make_shared<FrameWork::CommonLuaCallFun>(std::move(fun), std::move(target));
}

}  // namespace

void RegisterComplianceBindings(luab::State& state) {
    luab::Module module(state);
    auto binder = module.Class<C>("ComplianceSystem");
    // Objects are made with make_shared because the bridge and _instance both deal in shared
    // pointers. The strings are the interface scripts use, so odd spellings such as "SetMintutes"
    // must stay unless the scripts change with them.
    binder.Constructor([] { return std::make_shared<C>(); })
        .StaticProperty(
            "_instance", [] { return C::_instance.load(); },
            [](std::shared_ptr<C> instance) { C::_instance.store(std::move(instance)); })
        .StaticMethod("sharedInstance", &C::sharedInstance)
        .Method("SetConfigName", &C::SetConfigName)
        .Method("SetMintutes", &C::SetMintutes)
        .Method("Check", &C::Check)
        .Method("showRealNameVerificationPanel", &C::showRealNameVerificationPanel)
        .Method("CheckNeedRealName", &C::CheckNeedRealName)
        .Method("IsBetweenTime", &C::IsBetweenTime)
        .Method("SetComplianceCallBack",
                [](C& self, luab::Ref fun, luab::Ref target) {
                    // The native setter takes a callback object, not a script function, so the
                    // pair is wrapped first. Calling it with nil passes a null pointer on.
                    self.SetComplianceCallBack(CallbackOf(std::move(fun), std::move(target)));
                })
        .Method(
            "SetComplianceRealNamePanelCloseCallBack",
            [](C& self, luab::Ref fun, luab::Ref target) {
                self.SetComplianceRealNamePanelCloseCallBack(CallbackOf(std::move(fun), std::move(target)));
            })
        .Method("ToString", &C::ToString)
        .Property("RealName", &C::RealName)
        .Property("AntiAddiction", &C::AntiAddiction)
        .Property("IsGuest", &C::IsGuest)
        .Property("Adult", &C::Adult)
        .Property("During", &C::During)
        .Property("Violation", &C::Violation)
        .Property("ViolationDuring", &C::ViolationDuring)
        .Property("advanceNotice", &C::advanceNotice)
        .Property("staged", &C::staged)
        .Property("alert", &C::alert)
        .Property("executed", &C::executed)
        .Property("restricted", &C::restricted)
        .Property("stagedOf60Mintutes", &C::stagedOf60Mintutes)
        .Property("stagedOf120Mintutes", &C::stagedOf120Mintutes)
        .Property("alertOf179Minutes", &C::alertOf179Minutes)
        .Property("stagedOf30Mintutes", &C::stagedOf30Mintutes)
        .Property("alertOf89Minutes", &C::alertOf89Minutes)
        .Property("alertOf59Minutes", &C::alertOf59Minutes)
        .Property("forceOffline", &C::forceOffline)
        .Property("overTimeCannotEnterGame", &C::overTimeCannotEnterGame)
        .Property("BeginTime", &C::BeginTime)
        .Property("EndTime", &C::EndTime)
        .Property("PurchaseTips", &C::PurchaseTips)
        .Property("UsedQuotePurchaseTips", &C::UsedQuotePurchaseTips)
        .Property("IsHoliday", &C::IsHoliday)
        .Property("realNameState", &C::realNameState)
        .Property("pi", &C::pi)
        .Property("juvenilesLevel", &C::juvenilesLevel)
        .Property("realNameMode", &C::realNameMode)
        .Property("DataOk", &C::DataOk);
    // The four arrays cross as the bridge's native arrays, by reference, and
    // read nil until made.
    const std::pair<const char*, ArrayMember> arrays[] = {{"stageOfMintuteArray", &C::stageOfMintuteArray},
                                                          {"alertOfMintuteArray", &C::alertOfMintuteArray},
                                                          {"stageMintutes", &C::stageMintutes},
                                                          {"alertMintutes", &C::alertMintutes}};
    // One loop binds the four arrays alike, through pointers to members, so nil handling and the
    // type check stay the same for all of them.
    for (const auto& entry : arrays) {
        const char* name = entry.first;
        // Copied out so that the lambdas can capture the member pointer by value; they outlive
        // both this loop and the local table.
        const ArrayMember member = entry.second;
        binder.Property(
            name,
            [member](const C& self) {
                // Copies the shared pointer, not the elements, so a script's change to an element
                // shows on the native side too. An unset array becomes an empty Value.
                auto array = self.*member;
                return array ? luab::Value(array) : luab::Value();
            },
            [member, name = std::string(name)](C& self, luab::Value value) {
                // Nil releases this object's hold on the array; a script that still has it keeps
                // it alive.
                if (value.IsNil()) {
                    (self.*member).reset();
                    return;
                }
                // Checked before the assignment, so a refused value leaves the old array in place.
                // The name is captured as a string for this text, as in "stageMintutes takes a
                // native array or nil".
                if (!value.IsArray()) throw std::invalid_argument(name + " takes a native array or nil");
                self.*member = value.AsArray();
            });
    }
}
