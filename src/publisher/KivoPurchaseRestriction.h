#pragma once
#include <string>

#include "framework/KivoObject.h"

// The kit's purchase restriction of a compliance answer, with its text
// object taken once at construction.
class KivoPurchaseRestriction : public KivoObject {
public:
    using KivoObject::KivoObject;
    explicit KivoPurchaseRestriction(const android::JavaValue& restriction);

    const KivoObject& getText() const { return m_text; }
    // The tip for an amount already used.
    std::string restrciedOf(double usedQuote) const;

private:
    KivoObject m_text;
};
