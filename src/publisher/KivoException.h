#pragma once
#include <optional>
#include <string>

#include "framework/KivoObject.h"

// The error record of every kit result. A record without a kit exception
// answers true to both isNone and isOccurred: success readers test isNone
// first, the wrapper's own failures set a custom code and are read through
// isOccurred and getCode.
class KivoException : public KivoObject {
public:
    KivoException() = default;
    explicit KivoException(const android::JavaValue& exception) : KivoObject(exception) {}

    bool isNone() const;
    bool isOccurred() const;
    // The kit's code, or the custom code for a record without an exception.
    std::optional<std::string> getCode() const;
    // Kept, but reported only by a record without a kit exception.
    void setCode(std::string code) { customCode = std::move(code); }
    // Empty text without a kit exception.
    std::string getReadableUniqueCode() const;
    // A record without object when there is no kit exception or the kit has none.
    KivoException getUnderlyingException() const;
    // "KivoException: null" without a kit exception; empty text otherwise,
    // so that no code or message of the kit reaches a log through it.
    std::string ToString() const;

    std::optional<std::string> customCode;
};
