/*
 * Registers the storage and in-game reporting services, with their reply types, for use from Lua
 * scripts. A script call enters a lambda that passes its arguments on to the service, wrapping a
 * reply callback with FromScript first. The answer comes back the other way: the service calls the
 * wrapper, which moves the optional reply into a shared object and calls the script. Callbacks
 * that carry plain text need no such wrapper.
 */
#include "publisher/KivoWebServiceBindings.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/lua/Module.h"
#include "publisher/KivoInGameReporting.h"
#include "publisher/KivoStorageService.h"

namespace {

using Storage = KivoStorageService;
using Reporting = KivoInGameReporting;
using StorageReply = Storage::WebRequestReturn;
using ReportReply = Reporting::WebRequestReturn;
using ReportError = Reporting::WebRequestReturn::Error;

// Scripts receive the reply as an object of its own, nil when absent.
template <class Reply>
using ScriptCallback = std::function<void(bool, std::shared_ptr<Reply>)>;

// Adapts a script callback to the form the services call. A reply of (true, value) reaches the
// script as true and an object, and (false, nothing) as false and nil.
template <class Reply>
std::function<void(bool, std::optional<Reply>)> FromScript(ScriptCallback<Reply> callback) {
    // An absent callback must stay empty so that the service can test for it; a wrapper around it
    // would look present and throw std::bad_function_call when called.
    if (!callback) return {};
    return [callback](bool successed, std::optional<Reply> reply) {
        // The reply is the lambda's own by-value copy, so moving out of it takes nothing from the
        // service.
        callback(successed, reply ? std::make_shared<Reply>(std::move(*reply)) : nullptr);
    };
}

// Keeps absent data apart from empty data: no bytes object gives nullopt, a zero-length one an
// empty string. Copying by range keeps zero bytes, so the three bytes 'a', 0, 'b' give a string of
// length 3.
std::optional<std::string> Text(const std::optional<luab::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

void RegisterKivoWebServiceBindings(luab::State& state) {
    luab::Module module(state);
    module.Enum<KivoStorageTime>("KivoStorageTime")
        .Value("None", KivoStorageTime::None)
        .Value("Three", KivoStorageTime::Three)
        .Value("Five", KivoStorageTime::Five)
        .Value("Thirty", KivoStorageTime::Thirty);
    // The properties have getters only and return their values by copy, so a script can read a
    // reply but not change it through them.
    module.Class<StorageReply>("KivoStorageWebRequestReturn")
        .Property("errcode", [](const StorageReply& r) { return r.errcode; })
        .Property("errmsg", [](const StorageReply& r) { return r.errmsg; })
        .Property("data", [](const StorageReply& r) { return r.data; });
    module.Class<ReportError>("KivoInGameReportingError")
        .Property("code", [](const ReportError& e) { return e.code; })
        .Property("message", [](const ReportError& e) { return e.message; });
    // Each read of "error" makes a new ReportError copy, which stays valid after the reply itself
    // is released.
    module.Class<ReportReply>("KivoInGameReportingWebRequestReturn")
        .Property("error", [](const ReportReply& r) { return std::make_shared<ReportError>(r.error); });

    using TextCallback = std::function<void(bool, std::optional<std::string>)>;
    // SendCDKey and UtilWebRequestPost hand their TextCallback straight on, so an empty one
    // reaches the service empty.
    module.Class<Storage, host::Component>("KivoStorageService")
        .StaticMethod("shareInstance", &Storage::shareInstance)
        .StaticMethod("GetMd5Hash", &Storage::GetMd5Hash)
        .Property("mStoragePath", [](const Storage& s) { return s.mStoragePath; })
        .Method("UploadFile",
                [](Storage& self, KivoStorageTime type, const std::string& file,
                   ScriptCallback<StorageReply> callback, const std::string& rename,
                   const std::optional<luab::Bytes>& data, bool bUseCDN) {
                    // The callback is the third argument here, ahead of rename, data and bUseCDN;
                    // keep that order, since scripts pass arguments by position.
                    self.UploadFile(type, file, FromScript(std::move(callback)), rename, Text(data), bUseCDN);
                })
        .Method("DownloadFile",
                [](Storage& self, const std::string& url, ScriptCallback<StorageReply> callback,
                   const std::string& saveFolder, bool bRedownload) {
                    self.DownloadFile(url, FromScript(std::move(callback)), saveFolder, bRedownload);
                })
        .Method("DeleteFile",
                [](Storage& self, const std::string& file, ScriptCallback<StorageReply> callback) {
                    self.DeleteFile(file, FromScript(std::move(callback)));
                })
        .Method("SendCDKey",
                [](Storage& self, const std::string& url, const std::string& token, const std::string& gameid,
                   const std::string& cdkey,
                   TextCallback callback) { self.SendCDKey(url, token, gameid, cdkey, std::move(callback)); })
        .Method("UtilWebRequestPost",
                [](Storage& self, const std::string& url,
                   const std::optional<std::map<std::string, std::string>>& fields,
                   TextCallback callback) { self.UtilWebRequestPost(url, fields, std::move(callback)); });

    // UrlEncode is registered through a lambda that fixes the script's form to a single text
    // argument.
    module.Class<Reporting, host::Component>("KivoInGameReporting")
        .StaticMethod("shareInstance", &Reporting::shareInstance)
        .StaticMethod("GetMd5Hash", &Reporting::GetMd5Hash)
        .StaticMethod("UrlEncode", [](const std::string& input) { return Reporting::UrlEncode(input); })
        .Method("ReportComplain",
                [](Reporting& self, const std::string& targetKivoid, const std::string& targetNickname,
                   const std::string& content, ScriptCallback<ReportReply> callback) {
                    self.ReportComplain(targetKivoid, targetNickname, content,
                                        FromScript(std::move(callback)));
                })
        .Method(
            "ReportComplain",
            [](Reporting& self, const std::string& targetKivoid, const std::string& targetNickname,
               const std::string& content, const std::string& typeId, ScriptCallback<ReportReply> callback) {
                // Registered under the same name as the form above and told apart by typeId before
                // the callback: a script passes four arguments without it and five with it.
                self.ReportComplain(targetKivoid, targetNickname, content, typeId,
                                    FromScript(std::move(callback)));
            })
        .Method("ReportScore",
                [](Reporting& self, const std::string& content, int32_t star,
                   ScriptCallback<ReportReply> callback) {
                    self.ReportScore(content, star, FromScript(std::move(callback)));
                })
        .Method("ReportScore", [](Reporting& self, const std::string& content, int32_t star,
                                  const std::string& typeId, ScriptCallback<ReportReply> callback) {
            // The same pairing as for ReportComplain, here with three arguments without typeId and
            // four with it.
            self.ReportScore(content, star, typeId, FromScript(std::move(callback)));
        });
}
