/*
 * Sends player complaints and score ratings to the report service and hands the parsed reply to a
 * callback. The public methods gather their fields in a sorted map, starting from CommonFields,
 * and start Send as a routine on this component. Send looks up the service address, signs the
 * fields, posts them as a form and turns the body into a WebRequestReturn. The fields must be
 * complete before Send runs, because the signature covers the whole map.
 */
#include "publisher/KivoInGameReporting.h"

#include <cctype>
#include <chrono>

#include <nlohmann/json.hpp>

#include "framework/LMDebuger.h"
#include "framework/ServiceSettings.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoSession.h"
#include "publisher/KivoStorageService.h"
#include "publisher/KivoWebPost.h"

using FrameWork::LMDebuger;
using FrameWork::LoggeTag;

std::optional<KivoInGameReporting::WebRequestReturn> KivoInGameReporting::WebRequestReturn::Parse(
    std::string_view body) {
    // With exceptions switched off, bad JSON gives a discarded value, which is not an object and
    // so fails the next test.
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto error = json.find("error");
    if (error == json.end() || !error->is_object()) return std::nullopt;
    auto code = error->find("code");
    if (code == error->end() || !code->is_number_integer()) return std::nullopt;
    // Unsigned values are compared as unsigned first: read as int64_t, 18446744073709551615 would
    // become -1 and pass as a valid code. Signed values are checked at both ends of the 32-bit
    // range.
    if (code->is_number_unsigned() ? code->get<uint64_t>() > INT32_MAX
                                   : (code->get<int64_t>() < INT32_MIN || code->get<int64_t>() > INT32_MAX))
        return std::nullopt;
    WebRequestReturn reply;
    reply.error.code = static_cast<int32_t>(code->get<int64_t>());
    auto message = error->find("message");
    // The message is optional: {"error":{"code":0}} is a valid reply. A message that is present
    // but not text rejects the whole reply.
    if (message != error->end() && !message->is_null()) {
        if (!message->is_string()) return std::nullopt;
        reply.error.message = message->get<std::string>();
    }
    return reply;
}

std::shared_ptr<KivoInGameReporting> KivoInGameReporting::shareInstance() {
    auto instance = _instance.lock();
    // A component may be marked destroyed while something still holds a reference to it, so a live
    // pointer is not enough and a new component is made in that case.
    if (instance && !instance->IsDestroyed()) return instance;
    auto bridge = KivoSDK::shareInstance();
    auto object = host::Host::Current().CreateObject(ObjectName, bridge->Object());
    instance = object->AddComponent<KivoInGameReporting>();
    // _instance is locked on each use and does not own the component, so storing it here does not
    // prolong the component's life.
    _instance = instance;
    return instance;
}

std::optional<std::string> KivoInGameReporting::GetMd5Hash(const std::optional<std::string>& input) {
    return KivoStorageService::GetMd5Hash(input);
}

std::string KivoInGameReporting::UrlEncode(std::string_view input) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(input.size());
    // Works on bytes, so "é" in UTF-8 becomes "%C3%A9", and a space becomes "%20" rather than "+".
    // The unsigned type keeps std::isalnum defined for bytes above 127 and the table index c >> 4
    // within 0 to 15.
    for (unsigned char c : input) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string KivoInGameReporting::SigningText(const std::map<std::string, std::string>& fields) {
    std::string text;
    // The map yields its keys in byte order, which fixes the order of the signed text however the
    // fields were added. Content "a b" and star "5" give "content=a%20b&star=5". Only values are
    // encoded, so keys must be plain names.
    for (const auto& [key, value] : fields) {
        if (!text.empty()) text.push_back('&');
        text += key + "=" + UrlEncode(value);
    }
    return text;
}

std::map<std::string, std::string> KivoInGameReporting::CommonFields(std::string content,
                                                                     std::string type_id) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Milliseconds since the Unix epoch, rounded to the nearest one.
    const auto millis = std::chrono::round<std::chrono::milliseconds>(now).count();
    return {{"content", std::move(content)},
            {"game_id", KivoSDK::shareInstance()->getGameId()},
            {"kivoid", KivoSession::currentSession().getKivoId()},
            {"timestamp", std::to_string(millis)},
            {"type_id", std::move(type_id)}};
}

void KivoInGameReporting::ReportComplain(std::string target_kivoid, std::string target_nickname,
                                         std::string content, RequestCallback callback) {
    ReportComplain(std::move(target_kivoid), std::move(target_nickname), std::move(content), "1",
                   std::move(callback));
}

void KivoInGameReporting::ReportComplain(std::string target_kivoid, std::string target_nickname,
                                         std::string content, std::string type_id, RequestCallback callback) {
    auto fields = CommonFields(std::move(content), std::move(type_id));
    fields["nickname"] = std::to_string(KivoSDK::shareInstance()->getCharID());
    // Added before Send starts so that the signature includes them.
    fields["target_kivoid"] = std::move(target_kivoid);
    fields["target_nickname"] = std::move(target_nickname);
    StartRoutine(Send("/complain/do", ComplaintBaseUrlKey, std::move(fields), std::move(callback)),
                 "ReportComplain");
}

void KivoInGameReporting::ReportScore(std::string content, int32_t star, RequestCallback callback) {
    ReportScore(std::move(content), star, "1", std::move(callback));
}

void KivoInGameReporting::ReportScore(std::string content, int32_t star, std::string type_id,
                                      RequestCallback callback) {
    auto fields = CommonFields(std::move(content), std::move(type_id));
    fields["star"] = std::to_string(star);
    StartRoutine(Send("/score/do", ScoreBaseUrlKey, std::move(fields), std::move(callback)), "ReportScore");
}

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle once the starting method has returned.
host::Routine KivoInGameReporting::Send(std::string path, std::string baseUrlKey,
                                        std::map<std::string, std::string> fields, RequestCallback callback) {
    const std::string base = FrameWork::ServiceSettings::Current()->Get(baseUrlKey);
    if (base.empty()) {
        LMDebuger::LogError("Send Error: no report service address (" + baseUrlKey + ")", LoggeTag::SDK);
        // A missing address still reaches the callback as a failure, so the caller is not left
        // waiting.
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    // Computed before the sign field is added to the form, so the signature does not cover itself.
    // The dereference relies on GetMd5Hash returning a value when it is given a text.
    const std::string sign = *GetMd5Hash(SigningText(fields));
    host::WebForm form;
    // The form receives the raw values; the percent-encoding above serves the signing text only.
    for (auto& [key, value] : fields) form.AddField(key, value);
    form.AddField("sign", sign);
    host::Routine post = KivoWebPost::Send(
        base + path, std::move(form),
        "Send Error: ", [callback = std::move(callback)](std::optional<std::string> body) {
            std::optional<WebRequestReturn> reply;
            // No body leaves the reply empty without a further log line here, while a body that
            // does not parse is logged below.
            if (body) reply = WebRequestReturn::Parse(*body);
            if (body && !reply)
                LMDebuger::LogError("Send Error: the reply is not a report reply", LoggeTag::SDK);
            // True means that a well-formed reply arrived, whatever its error code, so callers
            // must still look at the code. Moving from an optional leaves it engaged, so has_value
            // gives the same answer in whichever order the arguments are evaluated.
            if (callback) callback(reply.has_value(), std::move(reply));
        });
    // Waiting here keeps this routine running until the post has finished.
    co_await std::move(post);
}
