/*
 * Runs the storage uploads, downloads and deletions, the gift-code request and the generic form
 * post as routines started by StartRoutine. An operation prepares its form or target, awaits its
 * worker thread or request, and ends in its callback. File bytes are handled on a
 * KivoWaitForThreadedTask, whose exceptions come back as a failure that AnsweredFailure reports.
 * The posts share PostForReply, which parses a storage reply, or PostForText, which returns Base64
 * text. Hosts, the signing key and the inflate limit are read from the settings when a call needs
 * them.
 */
#include "publisher/KivoStorageService.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/ServiceSettings.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "publisher/KivoGunzip.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoWaitForThreadedTask.h"
#include "publisher/KivoWebPost.h"

using FrameWork::LMDebuger;
using FrameWork::LoggeTag;

namespace {

namespace fs = std::filesystem;

std::string Setting(const std::string& key) {
    return FrameWork::ServiceSettings::Current()->Get(key);
}

// Accepts plain decimal digits and nothing else, because stoull by itself would also take leading
// spaces and a sign, and would wrap "-1" to a huge limit. "1024" gives 1024; "-1", "10 MB" and an
// empty setting give the default of 256 MiB.
uint64_t GunzipCap() {
    const std::string text = Setting(KivoStorageService::GunzipCapKey);
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return KivoStorageService::DefaultGunzipCapBytes;
    try {
        // A digit string too large for the type throws out_of_range here and ends in the default
        // as well.
        return std::stoull(text);
    } catch (const std::exception&) {
        return KivoStorageService::DefaultGunzipCapBytes;
    }
}

const char* DataCentreName(KivoSDKConstant::KivoIDC idc) {
    switch (idc) {
        case KivoSDKConstant::KivoIDC::SND:
            return "snd";
        case KivoSDKConstant::KivoIDC::TW:
            return "tw";
        case KivoSDKConstant::KivoIDC::SG:
            return "sg";
        case KivoSDKConstant::KivoIDC::EU:
            return "eu";
    }
    // Reached for a value outside the cases above; StorageHost treats the null as having no host.
    return nullptr;
}

// The storage host of the first Android game item's data centre; empty when
// there is no configuration, no item or no host for it.
std::string StorageHost() {
    auto items = KivoSDK::shareInstance()->gameItems();
    if (!items || items->empty()) {
        LMDebuger::LogError("KivoStorageService: no Android game item, so no storage host", LoggeTag::SDK);
        return {};
    }
    const char* centre = DataCentreName(items->front().DataCenter);
    // The centre's short name completes the settings key: SG reads "storage.baseUrl.sg".
    const std::string host =
        centre ? Setting(KivoStorageService::BaseUrlKeyPrefix + std::string(centre)) : "";
    if (host.empty())
        LMDebuger::LogError(fmt::format("KivoStorageService: no storage host for the data centre '{}'",
                                        centre ? centre : "?"),
                            LoggeTag::SDK);
    return host;
}

std::string LastPathElement(const std::string& path) {
    // Both separators count, so a Windows path works too. "pics/a.png" gives "a.png", while
    // "pics/" gives an empty name, which Upload refuses.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The unsigned parameter matters: as a signed char, a UTF-8 byte above 0x7f would be negative,
    // pass for a control character and get the name refused.
    return std::none_of(name.begin(), name.end(),
                        [](unsigned char c) { return c == '/' || c == '\\' || c < 0x20 || c == 0x7f; });
}

// Writes `bytes` to a new file beside `target` and renames it into place, so
// the target is either the earlier file or the whole new one; throws on any
// failure, leaving no new file behind.
void WriteWhole(const std::string& target, const std::string& bytes) {
    // Workers may write the same target at the same time; the atomic counter gives each write a
    // temporary file of its own.
    static std::atomic<uint64_t> serial{0};
    const fs::path path(target);
    // For "pics/a.png" and serial 0 this is "pics/.a.png.part0". Staying in the target's folder
    // keeps the rename within one file system, where it can replace the target in a single step.
    const fs::path temporary =
        path.parent_path() / fmt::format(".{}.part{}", path.filename().string(), serial.fetch_add(1));
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create '" + temporary.string() + "'");
    // All three results count, since buffered bytes may fail to reach the disk as late as the
    // flush or the close. The close runs even after a failed write, so the handle is not leaked.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code ignored;
    if (!written || !flushed || !closed) {
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot write '" + temporary.string() + "'");
    }
    std::error_code renamed;
    fs::rename(temporary, path, renamed);
    if (renamed) {
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot move into '" + target + "': " + renamed.message());
    }
}

// A worker that raised ends its call with failure, logged.
bool AnsweredFailure(const KivoWaitForThreadedTask& task,
                     const KivoStorageService::RequestCallback& callback) {
    // True means the callback has had its answer and the routine must end at once; false means
    // nothing has been answered yet.
    if (!task.Failed()) return false;
    LMDebuger::LogError("Send Error: " + task.Error(), LoggeTag::SDK);
    if (callback) callback(false, std::nullopt);
    return true;
}

}  // namespace

std::optional<KivoStorageService::WebRequestReturn> KivoStorageService::WebRequestReturn::Parse(
    std::string_view body) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // is no object and so yields null.
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto code = json.find("errcode");
    if (code == json.end() || !code->is_number_integer()) return std::nullopt;
    const auto value = code->get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    // A number above the int64 range wraps when read as signed: 18446744073709551615 becomes -1
    // and passes the check above. Reading it again as unsigned catches it.
    if (code->is_number_unsigned() && code->get<uint64_t>() > INT32_MAX) return std::nullopt;
    WebRequestReturn reply;
    reply.errcode = static_cast<int32_t>(value);
    // A missing or null text leaves its field empty, but a value of another type rejects the whole
    // reply.
    for (auto [key, field] : {std::pair{"errmsg", &reply.errmsg}, std::pair{"data", &reply.data}}) {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    return reply;
}

std::shared_ptr<KivoStorageService> KivoStorageService::shareInstance() {
    // The weak pointer does not keep the component alive, so both an expired pointer and a
    // component already marked destroyed lead to a new one.
    auto instance = _instance.lock();
    if (instance && !instance->IsDestroyed()) return instance;
    auto bridge = KivoSDK::shareInstance();
    auto object = host::Host::Current().CreateObject(ObjectName, bridge->Object());
    instance = object->AddComponent<KivoStorageService>();
    _instance = instance;
    return instance;
}

KivoStorageService::KivoStorageService() : mStoragePath(FrameWork::PathTool::KivoStaoragePath()) {
    if (mStoragePath.empty()) return;
    std::error_code error;
    fs::create_directories(mStoragePath, error);
    // A failure is logged and construction goes on; a later download into this folder then fails
    // in WriteWhole and reports that through its callback.
    if (error)
        LMDebuger::LogError(fmt::format("KivoStorageService: cannot make the storage folder '{}': {}",
                                        mStoragePath, error.message()),
                            LoggeTag::SDK);
}

std::optional<std::string> KivoStorageService::GetMd5Hash(const std::optional<std::string>& input) {
    // An absent input stays absent, whereas an empty text is still hashed.
    if (!input) return std::nullopt;
    return FrameWork::Util::md5(*input);
}

// The path "/a/pic.png.gz?v=2" gives the name "pic.png" with compressed set; "/a/pic.png" gives
// the same name without it.
std::optional<KivoStorageService::DownloadName> KivoStorageService::NameOfDownload(const std::string& url) {
    // The query and fragment go first, so that a slash or "://" inside them is not taken for part
    // of the path.
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        // The search starts behind the "://". An address with no slash after its host has no path,
        // and the empty result keeps the host from being used as a file name.
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    DownloadName result;
    result.name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::string gz = ".gz";
    if (result.name.size() >= gz.size() &&
        result.name.compare(result.name.size() - gz.size(), gz.size(), gz) == 0) {
        result.compressed = true;
        result.name.resize(result.name.size() - gz.size());
    }
    // This check has to follow the removal of ".gz", which can itself produce a refused name:
    // ".gz" becomes empty and "...gz" becomes "..".
    if (!SafeFileName(result.name)) return std::nullopt;
    return result;
}

void KivoStorageService::UploadFile(KivoStorageTime type, std::string file, RequestCallback callback,
                                    std::string rename, std::optional<std::string> data, bool bUseCDN) {
    // The arguments are taken by value and moved into the routine, which can outlive this call and
    // must not refer to the caller's objects.
    StartRoutine(
        Upload(type, std::move(file), std::move(callback), std::move(rename), std::move(data), bUseCDN),
        "UploadFile");
}

void KivoStorageService::DownloadFile(std::string url, RequestCallback callback, std::string saveFolder,
                                      bool bRedownload) {
    StartRoutine(Download(std::move(url), std::move(callback), std::move(saveFolder), bRedownload),
                 "DownloadFile");
}

void KivoStorageService::DeleteFile(std::string file, RequestCallback callback) {
    StartRoutine(Delete(std::move(file), std::move(callback)), "DeleteFile");
}

void KivoStorageService::SendCDKey(std::string url, std::string token, std::string gameid, std::string cdkey,
                                   TextCallback callback) {
    // An address without "://" yields an empty scheme and is refused; lower-casing lets "HTTPS"
    // through.
    const size_t colon = url.find("://");
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "https") {
        LMDebuger::LogWarning(
            fmt::format("SendCDKey refused: the scheme '{}' would carry the sign-on token in the clear",
                        scheme),
            LoggeTag::SDK);
        if (callback) callback(false, std::nullopt);
        return;
    }
    host::WebForm form;
    form.AddField("sso_token", std::move(token));
    form.AddField("game_id", std::move(gameid));
    form.AddField("cdkey", std::move(cdkey));
    StartRoutine(PostForText(std::move(url), std::move(form), "Send CDKey Error: ", std::move(callback)),
                 "SendCDKey");
}

void KivoStorageService::UtilWebRequestPost(std::string url,
                                            std::optional<std::map<std::string, std::string>> fields,
                                            TextCallback callback) {
    // Absent fields still send a post, with an empty form.
    host::WebForm form;
    if (fields)
        for (auto& [name, value] : *fields) form.AddField(name, value);
    StartRoutine(PostForText(std::move(url), std::move(form), "UtilWebPost Error: ", std::move(callback)),
                 "UtilWebRequestPost");
}

host::Routine KivoStorageService::Upload(KivoStorageTime type, std::string file, RequestCallback callback,
                                         std::string rename, std::optional<std::string> data, bool bUseCDN) {
    const std::string gameId = KivoSDK::shareInstance()->getGameId();
    const std::string name = rename.empty() ? LastPathElement(file) : rename;
    const std::string host = StorageHost();
    if (host.empty() || name.empty()) {
        if (name.empty()) LMDebuger::LogError("Send Error: the upload has no file name", LoggeTag::SDK);
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    host::WebForm form;
    form.multipart = true;
    // bUseCDN has an effect just for uploads without a period: they send v 3 with it or 2 without
    // it, and an empty day. Thirty sends v 3 and day 30 whatever the flag says. The period also
    // picks the endpoint further down.
    if (type == KivoStorageTime::None) {
        form.AddField("v", bUseCDN ? "3" : "2");
        form.AddField("day", "");
    } else {
        form.AddField("v", "3");
        form.AddField("day", std::to_string(static_cast<int32_t>(type)));
    }
    form.AddField("g_id", gameId);

    // The worker owns the bytes until it has finished.
    auto bytes = std::make_shared<std::string>();
    // When data is given the file is not opened, and its path serves at most to supply the name.
    // An exception thrown here ends up in the task and is turned into the failure answer after the
    // await.
    auto task = std::make_shared<KivoWaitForThreadedTask>([bytes, data = std::move(data), file] {
        if (data) {
            *bytes = *data;
            return;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open '" + file + "'");
        bytes->assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) throw std::runtime_error("cannot read '" + file + "'");
    });
    // The await uses this base-typed pointer, while task stays at hand for the failure check.
    std::shared_ptr<host::Waiter> work = task;
    co_await work;
    if (AnsweredFailure(*task, callback)) co_return;
    // Moving the bytes out is allowed from here on, because the worker has finished with them.
    form.AddFile("video", name, BinaryContentType, std::move(*bytes));
    // The signature joins the game id, the name and the key in that order with no separator, using
    // the same name that goes out with the file.
    form.AddField("sign", FrameWork::Util::md5(gameId + name + Setting(SigningKeyKey)));
    const std::string path = type == KivoStorageTime::None ? "/protracted/push.php" : "/push.php";
    // The callback moves into the post, which answers from now on; this routine must not use it
    // again.
    host::Routine post = PostForReply(host + path, std::move(form), std::move(callback));
    co_await std::move(post);
}

host::Routine KivoStorageService::Delete(std::string file, RequestCallback callback) {
    const std::string gameId = KivoSDK::shareInstance()->getGameId();
    const std::string host = StorageHost();
    if (host.empty()) {
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    host::WebForm form;
    form.AddField("v", "3");
    form.AddField("g_id", gameId);
    // The file text is signed and sent exactly as the caller gave it, without being cut to its
    // last path element as in an upload.
    form.AddField("sign", FrameWork::Util::md5(gameId + file + Setting(SigningKeyKey)));
    form.AddField("file", file);
    host::Routine post = PostForReply(host + "/protracted/delete.php", std::move(form), std::move(callback));
    co_await std::move(post);
}

host::Routine KivoStorageService::PostForReply(std::string url, host::WebForm form,
                                               RequestCallback callback) {
    return KivoWebPost::Send(
        std::move(url), std::move(form),
        "Send Error: ", [callback = std::move(callback)](std::optional<std::string> body) {
            // Success here means that a well-formed reply came back, not that the service agreed:
            // a reply with errcode 7 still gives true, so callers must look at errcode themselves.
            std::optional<WebRequestReturn> reply;
            if (body) reply = WebRequestReturn::Parse(*body);
            if (body && !reply)
                LMDebuger::LogError("Send Error: the reply is not a storage reply", LoggeTag::SDK);
            // The arguments may be evaluated in either order. A moved-from optional still holds a
            // value, so the flag is right in both cases.
            if (callback) callback(reply.has_value(), std::move(reply));
        });
}

host::Routine KivoStorageService::PostForText(std::string url, host::WebForm form, std::string errorPrefix,
                                              TextCallback callback) {
    return KivoWebPost::Send(std::move(url), std::move(form), std::move(errorPrefix),
                             [callback = std::move(callback)](std::optional<std::string> body) {
                                 // The callback receives the body encoded as Base64, so a caller
                                 // has to decode it before reading the reply as text.
                                 if (body) body = FrameWork::Util::ToBase64String(*body);
                                 if (callback) callback(body.has_value(), std::move(body));
                             });
}

host::Routine KivoStorageService::Download(std::string url, RequestCallback callback, std::string saveFolder,
                                           bool bRedownload) {
    const auto name = NameOfDownload(url);
    if (!name) {
        LMDebuger::LogError("Send Error: the download's address names no safe file", LoggeTag::SDK);
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    const fs::path folder(saveFolder.empty() ? mStoragePath : saveFolder);
    // The check below compares parent folders in normal form. Appending an empty element to the
    // folder makes its parent the folder itself: "/s/pics/" and "/s/pics/a.png" both give
    // "/s/pics".
    const fs::path target = folder / name->name;
    // The name has no separator, yet the joined path is checked too.
    if (target.lexically_normal().parent_path() != (folder / "").lexically_normal().parent_path()) {
        LMDebuger::LogError("Send Error: the download's target leaves its folder", LoggeTag::SDK);
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    WebRequestReturn reply{0, "", target.string()};
    std::error_code error;
    // An existing file is answered without any request and without comparing its contents;
    // bRedownload forces a fresh copy. If the existence test itself fails it counts as absent, and
    // the download goes ahead.
    if (!bRedownload && fs::exists(target, error)) {
        if (callback) callback(true, reply);
        co_return;
    }
    auto request = KivoWebPost::Get(url, "Send Error: ");
    if (!request) {
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    // Named, not built inside the co_await operand (a g++ 12 fault).
    auto sent = request->SendWebRequest();
    co_await sent;
    if (request->GetResult() != host::WebRequest::Result::Success) {
        LMDebuger::LogError("Send Error: " + request->Error(), LoggeTag::SDK);
        request->Dispose();
        if (callback) callback(false, std::nullopt);
        co_return;
    }
    // The data is taken out before Dispose and held by a shared pointer, which the worker keeps
    // for as long as it needs the bytes.
    auto body = std::make_shared<std::string>(request->TakeData());
    request->Dispose();
    // The size limit and the path are copied into the worker as it is built, so the thread reads
    // neither the settings nor this component. A body over the limit or a failed write throws, and
    // WriteWhole then leaves any earlier file in place.
    auto task = std::make_shared<KivoWaitForThreadedTask>(
        [body, compressed = name->compressed, cap = GunzipCap(), path = target.string()] {
            if (compressed) {
                std::string plain;
                std::string failure;
                if (!KivoGunzip::Inflate(*body, cap, plain, failure)) throw std::runtime_error(failure);
                body->swap(plain);
            }
            WriteWhole(path, *body);
        });
    std::shared_ptr<host::Waiter> work = task;
    co_await work;
    if (AnsweredFailure(*task, callback)) co_return;
    reply.data = target.string();
    if (callback) callback(true, std::move(reply));
}
