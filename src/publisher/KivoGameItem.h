#pragma once
#include <cstdint>
#include <string>

#include "framework/KivoObject.h"
#include "publisher/KivoSDKConstant.h"

// The item records of the payment kit. Each holds one kit object and asks it
// on every read; a record without one answers empty text, false and 0.

// One price of an item.
class KivoGameItemPrice : public KivoObject {
public:
    using KivoObject::KivoObject;

    std::string getCurrency() const;
    double getAmount() const;
    double getOriginalAmount() const;
    std::string ToString() const;
};

// The price text the store shows.
class KivoGameItemPriceTag : public KivoObject {
public:
    using KivoObject::KivoObject;

    bool isDiscounted() const;
    std::string getOriginalPriceText() const;
    std::string getText() const;
    std::string ToString() const;
};

// How an item is priced.
class KivoGameItemPricing : public KivoObject {
public:
    using KivoObject::KivoObject;

    KivoGameItemPrice getInStorePrice() const;
    bool isInStorePriceAvailable() const;
    bool isStandardPriceAvailable() const;
    KivoGameItemPriceTag getPriceTag() const;
    std::string ToString() const;
};

// What the store shows about a purchase of the item.
class KivoGameItemPurchase : public KivoObject {
public:
    using KivoObject::KivoObject;

    std::string getCurrencyDisplay() const;
    std::string getmemoDisplay() const;
    std::string getThirdPlatformCurrencyPrice() const;
    std::string ToString() const;
};

// One purchasable item.
class KivoGameItem : public KivoObject {
public:
    using KivoObject::KivoObject;

    std::string getId() const;
    int32_t getPoint() const;
    int32_t getFreePoint() const;
    std::string getTitle() const;
    KivoSDKConstant::KivoGameItemType getType() const;
    KivoSDKConstant::KivoGameItemFlag getFlag() const;
    KivoGameItemPurchase getPurchase() const;
    KivoGameItemPricing getPricing() const;

    std::string LocaleCurrencySymbol() const;
    std::string LocaleCurrencyCode() const;
    std::string LocalPrices() const;
    bool HasProduct() const;
    std::string PriceText() const;
    std::string ToString() const;

    // The symbol a displayed price carries: what is left of the text once
    // letters are dropped, up to the first character that is not a digit,
    // a full stop, a comma or an ASCII space; one whole UTF-8 character.
    static std::string CurrencySymbolOf(const std::string& priceText);
    // The amount in the general number format ("%.15g").
    static std::string FormatAmount(double amount);
};
