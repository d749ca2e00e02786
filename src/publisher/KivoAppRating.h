#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/KivoObject.h"
#include "platform/android/JavaProxy.h"
#include "publisher/KivoException.h"

// The kit's app-rating module (the core's "getAppRating") and the records
// of a review request's answers.
class KivoAppRating : public KivoObject {
public:
    using KivoObject::KivoObject;
};
class KivoAppRatingStatus : public KivoObject {
public:
    using KivoObject::KivoObject;
};
class KivoMinimizedAppRating : public KivoObject {
public:
    using KivoObject::KivoObject;
};
class KivoStarndardAppRating : public KivoObject {
public:
    using KivoObject::KivoObject;
};

// The listener proxies of the rating module. Each queues its callback's
// call for the main thread with a new record over what the kit handed over,
// and drops a notice whose callback is not set. Nothing issues a rating
// request yet.
class KivoRatingListenerProxy {
public:
    // The proxy object handed to the kit.
    const std::shared_ptr<android::JavaProxy>& Proxy() const { return m_proxy; }

protected:
    explicit KivoRatingListenerProxy(std::shared_ptr<android::JavaProxy> proxy) : m_proxy(std::move(proxy)) {}

private:
    std::shared_ptr<android::JavaProxy> m_proxy;
};

class KivoFeedbackWebPageURLResultListener : public KivoRatingListenerProxy {
public:
    static constexpr const char* Interface = "com.qsk.sdk.apprating.QSKFeedbackWebPageURLResultListener";
    explicit KivoFeedbackWebPageURLResultListener(std::function<void(std::string url)> callback);
};

class KivoFeedbackResultListener : public KivoRatingListenerProxy {
public:
    static constexpr const char* Interface = "com.qsk.sdk.apprating.QSKFeedbackResultListener";
    explicit KivoFeedbackResultListener(std::function<void(KivoException exception)> callback);
};

class KivoAppRatingResultListener : public KivoRatingListenerProxy {
public:
    static constexpr const char* Interface = "com.qsk.sdk.apprating.QSKAppRatingResultListener";
    explicit KivoAppRatingResultListener(std::function<void(KivoException exception)> callback);
};

class KivoRequestReviewListener : public KivoRatingListenerProxy {
public:
    static constexpr const char* Interface = "com.qsk.sdk.apprating.QSKAppRating$QSKRequestReviewListener";
    // onDisabled, onError, onMinimizedModeEnabled and onStarndardModeEnabled, in that order.
    KivoRequestReviewListener(std::function<void(KivoAppRatingStatus)> callback1,
                              std::function<void(KivoException)> callback2,
                              std::function<void(KivoMinimizedAppRating)> callback3,
                              std::function<void(KivoStarndardAppRating)> callback4);
};
