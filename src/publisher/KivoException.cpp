/*
 * Forwards questions about a kit error to the held Java object. Each method tests isNull first,
 * since a default record has no object to call: getCode then falls back to customCode, and
 * getUnderlyingException returns another empty record, so walking down the causes ends without a
 * Java call.
 */
#include "publisher/KivoException.h"

using android::JavaType;

bool KivoException::isNone() const {
    return isNull() || KivoCall::Flag(Call("isNone", JavaType::Bool));
}

bool KivoException::isOccurred() const {
    return isNull() || KivoCall::Flag(Call("isOccurred", JavaType::Bool));
}

std::optional<std::string> KivoException::getCode() const {
    if (isNull()) return customCode;
    return KivoCall::Text(Call("getCode", JavaType::String));
}

std::string KivoException::getReadableUniqueCode() const {
    if (isNull()) return {};
    return KivoCall::Text(Call("getReadableUniqueCode", JavaType::String));
}

KivoException KivoException::getUnderlyingException() const {
    if (isNull()) return {};
    return KivoException(Call("getUnderlyingException", JavaType::Object));
}

std::string KivoException::ToString() const {
    return isNull() ? "KivoException: null" : std::string();
}
