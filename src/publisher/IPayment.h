#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/KivoObject.h"
#include "publisher/KivoException.h"
#include "publisher/KivoGameItem.h"

class KivoPaymentPayload;

// One purchase notification; bIsUserCancle only for a purchase the user cancelled.
using OnItemBuy = std::function<void(KivoException ex, bool bIsUserCancle)>;
// The item list.
using OnItemLoad = std::function<void(std::vector<KivoGameItem> gameItems)>;

// The payment service as the service layer and the bridge see it.
class IPayment {
public:
    virtual ~IPayment() = default;

    virtual bool onActivityResult(int requestCode, int resultCode, const KivoObject& intent) = 0;
    virtual void SetUseLecagyPayment(bool useLecagy) = 0;
    virtual int32_t buyItem(const KivoGameItem& item, OnItemBuy listener,
                            const KivoPaymentPayload* payload) = 0;
    virtual void initialize(OnItemLoad listener) = 0;
};
