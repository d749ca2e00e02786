#pragma once
#include <atomic>

#include "framework/KivoObject.h"

// The payment wrapper's switches that the bridge feeds. The payment
// operations themselves come with the payment wrapper.
class KivoPayment {
public:
    static void SetUseLecagyPayment(bool legacy) { s_useLegacy.store(legacy); }
    static bool UseLecagyPayment() { return s_useLegacy.load(); }
    // An activity result for the payment; nothing waits on one yet.
    static bool onActivityResult(int /*requestCode*/, int /*resultCode*/, const KivoObject& /*intent*/) {
        return false;
    }

private:
    static inline std::atomic<bool> s_useLegacy{true};
};
