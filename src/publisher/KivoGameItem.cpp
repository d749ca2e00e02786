/*
 * Reads store items from the payment kit and derives display values from them. The getters go
 * through the helpers below, which answer a default when a record holds no Java object, so chains
 * such as item, pricing, tag and text need no null checks on the way. Nothing is cached: a derived
 * value such as LocalPrices walks the chain again on each call. The ToString methods build on the
 * same getters.
 */
#include "publisher/KivoGameItem.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

using android::JavaType;

namespace {

std::string Text(const KivoObject& record, const char* method) {
    if (record.isNull()) return {};
    return KivoCall::Text(record.Call(method, JavaType::String));
}

bool Flag(const KivoObject& record, const char* method) {
    if (record.isNull()) return false;
    return KivoCall::Flag(record.Call(method, JavaType::Bool));
}

// A result that does not hold a double counts as 0, so a price of 0 can also mean that no amount
// was delivered.
double Amount(const KivoObject& record, const char* method) {
    if (record.isNull()) return 0;
    auto value = record.Call(method, JavaType::Double);
    if (auto* d = std::get_if<double>(&value)) return *d;
    return 0;
}

// Asks for an object rather than a primitive, because the kit method returns a boxed number; the
// type is part of the Java method's signature. KivoCall::Number takes the value out, and it is
// then narrowed to 32 bits.
int32_t BoxedNumber(const KivoObject& record, const char* method) {
    if (record.isNull()) return 0;
    return static_cast<int32_t>(KivoCall::Number(record.Call(method, JavaType::Object)));
}

// The null reference becomes an empty record in the caller, which in turn answers its own
// defaults. This is what lets getters be chained without checks.
android::JavaValue Member(const KivoObject& record, const char* method) {
    if (record.isNull()) return android::JavaRef{};
    return record.Call(method, JavaType::Object);
}

// Compares ranges instead of using the C library, so the result does not depend on the locale and
// bytes of a multi-byte character are not taken for letters.
bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the UTF-8 character that starts with this byte; a stray
// continuation byte counts as one, so a bad text never reads past its end.
size_t CharacterLength(unsigned char lead) {
    // Tested from the highest range down, as each lower bound also admits the longer forms. The
    // euro sign starts with 0xE2, which gives 3.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string KivoGameItemPrice::getCurrency() const {
    return Text(*this, "getCurrency");
}
double KivoGameItemPrice::getAmount() const {
    return Amount(*this, "getAmount");
}
double KivoGameItemPrice::getOriginalAmount() const {
    return Amount(*this, "getOriginalAmount");
}
std::string KivoGameItemPrice::ToString() const {
    // An empty record prints "Currency: Amount:0 OriginalAmount:0 ", with the closing space.
    return fmt::format("Currency:{0} Amount:{1} OriginalAmount:{2} ", getCurrency(),
                       KivoGameItem::FormatAmount(getAmount()),
                       KivoGameItem::FormatAmount(getOriginalAmount()));
}

bool KivoGameItemPriceTag::isDiscounted() const {
    return Flag(*this, "isDiscounted");
}
std::string KivoGameItemPriceTag::getOriginalPriceText() const {
    return Text(*this, "getOriginalPriceText");
}
std::string KivoGameItemPriceTag::getText() const {
    return Text(*this, "getText");
}
std::string KivoGameItemPriceTag::ToString() const {
    return fmt::format("isDiscounted:{0} originalPriceText:{1} Text:{2} ", isDiscounted(),
                       getOriginalPriceText(), getText());
}

KivoGameItemPrice KivoGameItemPricing::getInStorePrice() const {
    return KivoGameItemPrice(Member(*this, "getInStorePrice"));
}
bool KivoGameItemPricing::isInStorePriceAvailable() const {
    return Flag(*this, "isInStorePriceAvailable");
}
bool KivoGameItemPricing::isStandardPriceAvailable() const {
    return Flag(*this, "isStandardPriceAvailable");
}
KivoGameItemPriceTag KivoGameItemPricing::getPriceTag() const {
    return KivoGameItemPriceTag(Member(*this, "getPriceTag"));
}
std::string KivoGameItemPricing::ToString() const {
    return fmt::format("isInStorePriceAvailable:{0} isStandardPriceAvailable:{1} Tag:{2} ",
                       isInStorePriceAvailable(), isStandardPriceAvailable(), getPriceTag().ToString());
}

std::string KivoGameItemPurchase::getCurrencyDisplay() const {
    return Text(*this, "getCurrencyDisplay");
}
std::string KivoGameItemPurchase::getmemoDisplay() const {
    // The kit's method is getMemo; the wrapper's name differs, and the string must follow the kit.
    return Text(*this, "getMemo");
}
std::string KivoGameItemPurchase::getThirdPlatformCurrencyPrice() const {
    return Text(*this, "getThirdPlatformCurrencyPrice");
}
std::string KivoGameItemPurchase::ToString() const {
    return fmt::format("getCurrencyDisplay:{0} getThirdPlatformCurrencyPrice:{1} ", getCurrencyDisplay(),
                       getThirdPlatformCurrencyPrice());
}

std::string KivoGameItem::getId() const {
    // The kit's id is a number and is turned into text here, so an empty record answers "0" and
    // not an empty text.
    return std::to_string(BoxedNumber(*this, "getId"));
}
int32_t KivoGameItem::getPoint() const {
    return BoxedNumber(*this, "getPoint");
}
int32_t KivoGameItem::getFreePoint() const {
    // The Java name has a plural s that the wrapper lacks; the two must not be aligned.
    return BoxedNumber(*this, "getFreePoints");
}
std::string KivoGameItem::getTitle() const {
    return Text(*this, "getTitle");
}
KivoSDKConstant::KivoGameItemType KivoGameItem::getType() const {
    // Answers the value 0 at once, so ObjectToEnum is not asked to convert the null that Member
    // would return.
    if (isNull()) return static_cast<KivoSDKConstant::KivoGameItemType>(0);
    return static_cast<KivoSDKConstant::KivoGameItemType>(ObjectToEnum(Member(*this, "getType")));
}
KivoSDKConstant::KivoGameItemFlag KivoGameItem::getFlag() const {
    if (isNull()) return static_cast<KivoSDKConstant::KivoGameItemFlag>(0);
    return static_cast<KivoSDKConstant::KivoGameItemFlag>(ObjectToEnum(Member(*this, "getFlag")));
}
KivoGameItemPurchase KivoGameItem::getPurchase() const {
    return KivoGameItemPurchase(Member(*this, "getPurchase"));
}
KivoGameItemPricing KivoGameItem::getPricing() const {
    return KivoGameItemPricing(Member(*this, "getPricing"));
}

std::string KivoGameItem::CurrencySymbolOf(const std::string& priceText) {
    std::string rest;
    // Letters go first so that a country prefix does not hide the symbol: "US$ 1,234.50" becomes
    // "$ 1,234.50" and yields "$". Bytes above 0x7F are kept, since they belong to symbols.
    for (unsigned char c : priceText)
        if (!IsAsciiLetter(c)) rest.push_back(static_cast<char>(c));
    for (size_t i = 0; i < rest.size();) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        const bool plain = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ';
        // Takes the whole character, not just its first byte. In "12,34 €" the digits, the comma
        // and the space are skipped, then the three bytes of the euro sign are returned. The
        // minimum limits a character cut off at the end of the text to the bytes present.
        if (!plain) return rest.substr(i, std::min(CharacterLength(c), rest.size() - i));
        ++i;
    }
    // A text of only letters, digits and separators, such as "USD 5", has no symbol.
    return {};
}

std::string KivoGameItem::FormatAmount(double amount) {
    char text[64];
    // Fifteen significant digits hide binary rounding noise and drop trailing zeros: 0.1 + 0.2
    // prints as "0.3" and 5.0 as "5". From 1e15 upwards the format switches to an exponent, as in
    // "1e+15".
    std::snprintf(text, sizeof text, "%.15g", amount);
    return text;
}

std::string KivoGameItem::LocaleCurrencySymbol() const {
    // Taken from the displayed price text, whereas the code and the amount below come from the
    // in-store price record.
    return CurrencySymbolOf(PriceText());
}
std::string KivoGameItem::LocaleCurrencyCode() const {
    return getPricing().getInStorePrice().getCurrency();
}
std::string KivoGameItem::LocalPrices() const {
    return FormatAmount(getPricing().getInStorePrice().getAmount());
}
bool KivoGameItem::HasProduct() const {
    auto pricing = getPricing();
    // Either kind of price is enough. Without a pricing record both flags are false, so the item
    // counts as having no product.
    return pricing.isInStorePriceAvailable() || pricing.isStandardPriceAvailable();
}
std::string KivoGameItem::PriceText() const {
    return getPricing().getPriceTag().getText();
}
std::string KivoGameItem::ToString() const {
    // Held once because it is used twice: the pricing text covers the flags and the tag but not
    // the in-store price, which is added separately.
    auto pricing = getPricing();
    return fmt::format("title:{0} Id:{1} Point:{2} FreePoint:{3} Purchase:{4} Pricing:{5} Price:{6}",
                       getTitle(), getId(), getPoint(), getFreePoint(), getPurchase().ToString(),
                       pricing.ToString(), pricing.getInStorePrice().ToString());
}
