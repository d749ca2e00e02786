/*
 * Builds the Java listener proxies for the kit's rating module. Each proxy compares the name of
 * the incoming method, wraps the first argument in the matching record or text, and queues the
 * callback for the main thread. A notice with an unknown name is reported as not handled, whereas
 * a known one counts as handled even if its callback is missing.
 */
#include "publisher/KivoAppRating.h"

#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

namespace Args = KivoProxyArgs;

namespace {

// Queues callback(Record(the notice's first argument)) when the callback is set.
template <class Record, class Callback>
void Queue(const Callback& callback, const android::ProxyCall& call) {
    if (!callback) return;
    // The record is made before queuing, so the closure owns what it needs and does not refer to
    // the call.
    Record record(Args::Arg(call, 0));
    KivoSDK::RunInMainThread([callback, record] { callback(record); });
}

// A proxy answering one "onComplete" notice.
template <class Record, class Callback>
std::shared_ptr<android::JavaProxy> OnComplete(const char* interfaceName, Callback callback) {
    // The proxy keeps its own copy of the callback, so the caller's function object may go away.
    return Args::MakeProxy(interfaceName, [callback](const android::ProxyCall& call) {
        if (call.method != "onComplete") return false;
        Queue<Record>(callback, call);
        return true;
    });
}

}  // namespace

// Does not use OnComplete, because the argument is text and not a kit object to wrap. The string
// is extracted before queuing for the same reason as the record in Queue.
KivoFeedbackWebPageURLResultListener::KivoFeedbackWebPageURLResultListener(
    std::function<void(std::string url)> callback)
    : KivoRatingListenerProxy(Args::MakeProxy(Interface, [callback](const android::ProxyCall& call) {
          if (call.method != "onComplete") return false;
          if (callback) {
              std::string url = Args::Text(call, 0);
              KivoSDK::RunInMainThread([callback, url] { callback(url); });
          }
          return true;
      })) {}

KivoFeedbackResultListener::KivoFeedbackResultListener(std::function<void(KivoException exception)> callback)
    : KivoRatingListenerProxy(OnComplete<KivoException>(Interface, std::move(callback))) {}

KivoAppRatingResultListener::KivoAppRatingResultListener(
    std::function<void(KivoException exception)> callback)
    : KivoRatingListenerProxy(OnComplete<KivoException>(Interface, std::move(callback))) {}

KivoRequestReviewListener::KivoRequestReviewListener(std::function<void(KivoAppRatingStatus)> callback1,
                                                     std::function<void(KivoException)> callback2,
                                                     std::function<void(KivoMinimizedAppRating)> callback3,
                                                     std::function<void(KivoStarndardAppRating)> callback4)
    : KivoRatingListenerProxy(Args::MakeProxy(
          Interface, [callback1, callback2, callback3, callback4](const android::ProxyCall& call) {
              // Exactly one branch runs per notice, and the callbacks are independent: leaving
              // callback2 unset drops errors but not the other three answers. Names must match the
              // kit's letter for letter.
              if (call.method == "onDisabled")
                  Queue<KivoAppRatingStatus>(callback1, call);
              else if (call.method == "onError")
                  Queue<KivoException>(callback2, call);
              else if (call.method == "onMinimizedModeEnabled")
                  Queue<KivoMinimizedAppRating>(callback3, call);
              else if (call.method == "onStarndardModeEnabled")
                  Queue<KivoStarndardAppRating>(callback4, call);
              else
                  return false;
              return true;
          })) {}
