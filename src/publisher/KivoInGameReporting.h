#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/Component.h"
#include "platform/host/Routine.h"

// The two reports the game sends to the publisher's report service: a
// complaint about another player and a score with a star rating. Each is a
// form post signed with an MD5 over its sorted, percent-encoded fields, sent
// from a routine of its own; the parsed reply reaches the callback on the
// main thread.
class KivoInGameReporting : public host::Component {
public:
    static constexpr const char* ObjectName = "KivoInGameReporting";
    // Settings: the report service's base address (with its scheme) for each report.
    static constexpr const char* ComplaintBaseUrlKey = "reports.complaintBaseUrl";
    static constexpr const char* ScoreBaseUrlKey = "reports.scoreBaseUrl";

    struct WebRequestReturn {
        struct Error {
            int32_t code = 0;
            std::string message;
        };
        Error error;
        // {"error": {"code": 32-bit integer, "message": text}}; null for any other body.
        static std::optional<WebRequestReturn> Parse(std::string_view body);
    };
    // successed is false and retData absent when the request itself failed.
    using RequestCallback = std::function<void(bool successed, std::optional<WebRequestReturn> retData)>;

    // The component, made on first use on its own object below the kit
    // bridge's. A destroyed instance counts as none.
    static std::shared_ptr<KivoInGameReporting> shareInstance();

    void ReportComplain(std::string target_kivoid, std::string target_nickname, std::string content,
                        RequestCallback callback);
    void ReportComplain(std::string target_kivoid, std::string target_nickname, std::string content,
                        std::string type_id, RequestCallback callback);
    void ReportScore(std::string content, int32_t star, RequestCallback callback);
    void ReportScore(std::string content, int32_t star, std::string type_id, RequestCallback callback);

    static std::optional<std::string> GetMd5Hash(const std::optional<std::string>& input);
    // Percent-encoding of every byte outside A-Z, a-z, 0-9 and "-._~", with
    // upper-case hex digits.
    static std::string UrlEncode(std::string_view input);
    // key=UrlEncode(value) for each entry in key order, joined by "&".
    static std::string SigningText(const std::map<std::string, std::string>& fields);

private:
    host::Routine Send(std::string path, std::string baseUrlKey, std::map<std::string, std::string> fields,
                       RequestCallback callback);
    // The fields every report carries, taken now.
    static std::map<std::string, std::string> CommonFields(std::string content, std::string type_id);

    static inline std::weak_ptr<KivoInGameReporting> _instance;
};
