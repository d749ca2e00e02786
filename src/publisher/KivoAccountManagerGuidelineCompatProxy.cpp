/*
 * Serves the kit's Java interface by matching each call's method name: two reads, for the session
 * and the login types, and one write of the types. The types live in one class-wide snapshot
 * behind a lock, so a list set through one proxy, or by the static setter, is what every proxy
 * answers with next.
 */
#include "publisher/KivoAccountManagerGuidelineCompatProxy.h"

#include "framework/KivoObject.h"
#include "publisher/KivoSession.h"

using android::JavaValue;

KivoAccountManagerGuidelineCompatProxy::KivoAccountManagerGuidelineCompatProxy()
    : android::JavaProxy(Interface, &KivoAccountManagerGuidelineCompatProxy::Answer) {}

void KivoAccountManagerGuidelineCompatProxy::setSupportTypes(TypeList types) {
    // Declared before the guard and so destroyed after it, which keeps the old list's release
    // outside the lock.
    auto snapshot = std::make_shared<const TypeList>(std::move(types));
    std::lock_guard lock(s_typesMutex);
    mSupportLoginTypes.swap(snapshot);
    // The old list is released after the lock, by whoever holds it last.
}

std::shared_ptr<const KivoAccountManagerGuidelineCompatProxy::TypeList>
KivoAccountManagerGuidelineCompatProxy::SupportTypes() {
    std::lock_guard lock(s_typesMutex);
    return mSupportLoginTypes;
}

std::optional<JavaValue> KivoAccountManagerGuidelineCompatProxy::Answer(const android::ProxyCall& call) {
    if (call.method == "getKivoSession") return KivoSession::currentSession().Value();
    if (call.method == "getSupportedLoginTypes") {
        // This reference keeps the list alive while it is converted, even if another thread
        // replaces it meanwhile.
        auto types = SupportTypes();
        if (!types) return android::JavaRef{};
        return KivoObject::ListToList(*types);
    }
    if (call.method == "setSupportTypes") {
        // The kit hands a list over; read it whole before publishing.
        TypeList types;
        const JavaValue list = call.args.empty() ? JavaValue{} : call.args[0];
        // A null or absent list leaves the current types in place; an empty one replaces them with
        // none.
        if (android::IsNull(list)) return JavaValue{};
        const int64_t size = KivoCall::Number(KivoCall::Method(list, "size", android::JavaType::Int));
        for (int64_t i = 0; i < size; ++i)
            types.push_back(KivoCall::Text(
                KivoCall::Method(list, "get", android::JavaType::Object, {static_cast<int32_t>(i)})));
        setSupportTypes(std::move(types));
        return JavaValue{};
    }
    return std::nullopt;
}
