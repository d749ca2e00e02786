/*
 * Asks the kit's restriction object for its text object at construction and then formats every tip
 * through that stored object.
 */
#include "publisher/KivoPurchaseRestriction.h"

using android::JavaType;

KivoPurchaseRestriction::KivoPurchaseRestriction(const android::JavaValue& restriction)
    : KivoObject(restriction), m_text(KivoCall::Method(restriction, "getText", JavaType::Object)) {}

std::string KivoPurchaseRestriction::restrciedOf(double usedQuote) const {
    return KivoCall::Text(KivoCall::Method(m_text.Value(), "restrciedOf", JavaType::String, {usedQuote}));
}
