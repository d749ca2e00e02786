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
#include "platform/host/WebRequest.h"

// Storage periods of an upload, in days.
enum class KivoStorageTime : int32_t { None = 0, Three = 3, Five = 5, Thirty = 30 };

// The client of the publisher's small web services that the game calls
// itself: a cloud store for the players' pictures, gift-code redemption and
// a generic form post. Each call runs as a routine of its own on this
// component (no queue, no retry) and answers once, on the main thread;
// reading, decompressing and writing file bytes run on threads of their own.
class KivoStorageService : public host::Component {
public:
    static constexpr const char* ObjectName = "KivoStorageService";
    // Settings: the storage host of each data centre (with its scheme), the
    // signing key, and the cap on a gunzipped download.
    static constexpr const char* BaseUrlKeyPrefix = "storage.baseUrl.";
    static constexpr const char* SigningKeyKey = "storage.signingKey";
    static constexpr const char* GunzipCapKey = "storage.gunzipCapBytes";
    static constexpr uint64_t DefaultGunzipCapBytes = 256ull << 20;
    static constexpr const char* BinaryContentType = "application/octet-stream";

    // The reply of the storage endpoints, and of a download (its local path).
    struct WebRequestReturn {
        int32_t errcode = 0;
        std::string errmsg;
        std::string data;
        // The JSON object {"errcode", "errmsg", "data"}: "errcode" a 32-bit
        // integer, the texts optional; null for any other body.
        static std::optional<WebRequestReturn> Parse(std::string_view body);
    };
    // successed is false and retData absent when the request itself failed.
    using RequestCallback = std::function<void(bool successed, std::optional<WebRequestReturn> retData)>;
    using TextCallback = std::function<void(bool successed, std::optional<std::string> text)>;

    // The component, made on first use on its own object below the kit
    // bridge's. A destroyed instance counts as none.
    static std::shared_ptr<KivoStorageService> shareInstance();

    // Makes the storage folder when it does not exist.
    KivoStorageService();

    void UploadFile(KivoStorageTime type, std::string file, RequestCallback callback, std::string rename = {},
                    std::optional<std::string> data = {}, bool bUseCDN = false);
    void DownloadFile(std::string url, RequestCallback callback, std::string saveFolder = {},
                      bool bRedownload = false);
    void DeleteFile(std::string file, RequestCallback callback);
    // Only over https: the token is a credential.
    void SendCDKey(std::string url, std::string token, std::string gameid, std::string cdkey,
                   TextCallback callback);
    void UtilWebRequestPost(std::string url, std::optional<std::map<std::string, std::string>> fields,
                            TextCallback callback);

    // 32 lower-case hex digits of the MD5 of the bytes; null for null.
    static std::optional<std::string> GetMd5Hash(const std::optional<std::string>& input);

    // The file name a download of `url` saves: the last element of its
    // path (query and fragment removed) without a ".gz" ending, which marks
    // a gzip body. Null for a name that could leave its folder or is no
    // file name: empty, ".", "..", "/", "\\", NUL or control characters.
    struct DownloadName {
        std::string name;
        bool compressed = false;
    };
    static std::optional<DownloadName> NameOfDownload(const std::string& url);

    std::string mStoragePath;

private:
    host::Routine Upload(KivoStorageTime type, std::string file, RequestCallback callback, std::string rename,
                         std::optional<std::string> data, bool bUseCDN);
    host::Routine Download(std::string url, RequestCallback callback, std::string saveFolder,
                           bool bRedownload);
    host::Routine Delete(std::string file, RequestCallback callback);
    host::Routine PostForText(std::string url, host::WebForm form, std::string errorPrefix,
                              TextCallback callback);
    host::Routine PostForReply(std::string url, host::WebForm form, RequestCallback callback);

    static inline std::weak_ptr<KivoStorageService> _instance;
};
