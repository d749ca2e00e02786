#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaProxy.h"

// Answers the kit's guideline when it asks, from its own threads, for the
// current session and the login types the game supports.
class KivoAccountManagerGuidelineCompatProxy : public android::JavaProxy {
public:
    static constexpr const char* Interface =
        "com.qsk.sdk.accountmanagementguideline.QSKAccountManagerGuidelineCompatProxy";
    using TypeList = std::vector<std::string>;

    KivoAccountManagerGuidelineCompatProxy();

    // The class-wide list every proxy answers with. It is replaced on the
    // main thread while kit threads read it, so it is published whole as an
    // immutable snapshot: a reader sees the old list or the new one. The
    // lock guards only the swap of the pointer (libstdc++'s atomic
    // shared_ptr is invisible to the thread checker).
    static void setSupportTypes(TypeList types);
    static std::shared_ptr<const TypeList> SupportTypes();

private:
    static std::optional<android::JavaValue> Answer(const android::ProxyCall& call);

    static inline std::mutex s_typesMutex;
    static inline std::shared_ptr<const TypeList> mSupportLoginTypes = std::make_shared<const TypeList>();
};
