#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "update/DownFileInfo.h"
#include "update/HttpPullClient.h"

namespace FrameWork::HttpDownLoad {

class ThreadHttpDownTask;

// One run at one record on a worker of the thread HTTP download centre: the
// length when the record does not give it, the body into SavePath through
// SavePath + ".temp" (resuming a partial temporary file), then the MD5
// check. The centre retries a downloader that did not complete; after 31
// runs it has failed for good.
//
// While a run goes on, the main thread reads the byte counts and the state;
// those are atomics, and so is every access to the record's byteLenth. The
// error text is read only once the run has been handed back.
class FileHttpDown {
public:
    enum class DownLoadState : int32_t {
        None = 0,
        ResetSize = 1,
        Download = 2,
        Md5 = 3,
        Complete = 4,
        Error = 5
    };

    static constexpr int oneReadLen = 8192;
    static constexpr int Md5ReadLen = 8192;
    static constexpr int ReadWriteTimeOut = 2000;
    static constexpr int TimeOutWait = 5000;
    static constexpr int ErroTryTime = 30;

    explicit FileHttpDown(DownFileInfoPtr info);
    virtual ~FileHttpDown() = default;
    FileHttpDown(const FileHttpDown&) = delete;
    FileHttpDown& operator=(const FileHttpDown&) = delete;

    // Whether the runs so far are more than ErroTryTime.
    virtual bool HasLoadFailed();
    // The flag is handed over and not consulted.
    virtual bool Download(bool overwirteDownLoad);
    virtual bool ResetSize();
    // The declared length of `url` cut to 32 bits (-1: none declared); 0
    // after a web error, which sets the state and the error text.
    virtual int32_t GetWebFileSize(const std::string& url);
    virtual bool CheckMd5();

    // One run: length, download, MD5, with one more download and check when
    // the first check fails. Errors other than web errors pass to the caller.
    void Run();
    // 32 lower-case hex digits; open and read errors pass to the caller.
    std::string GetMD5HashFromFile(const std::string& fileName);

    // Ends a request in flight at once, and fails every later one.
    void Abort();

    const DownFileInfoPtr& FileInfo() const { return _FileInfo; }
    uint32_t CurSize() const { return _curSize.load(); }
    uint32_t AllSize() const { return _allSize.load(); }
    DownLoadState State() const { return _state.load(); }
    int32_t TryTime() const { return _nTryTime.load(); }
    const std::string& Error() const { return _error; }
    void ClearError() { _error.clear(); }
    // Marks a run ended by an error that escaped it, so it counts as failed.
    void FailRun(const std::string& message);

protected:
    // The record's byteLenth, which the main thread reads while we write it.
    uint32_t ByteLength() const;
    void SetByteLength(uint32_t value);
    void SetCurrent(uint32_t value);
    // Opens `request` on `client` for this run; raises HttpTransferError for
    // an error status or after Abort.
    void Open(HttpPullClient& client, const HttpPullClient::Request& request);
    void Release(HttpPullClient& client);
    // Whether a ranged answer carries the bytes from `offset` on.
    static bool RangeStartsAt(const HttpPullClient& client, int64_t offset);
    void SetError(std::string text);

    DownFileInfoPtr _FileInfo;
    std::atomic<uint32_t> _curSize{0};
    std::atomic<uint32_t> _allSize{0};
    std::atomic<DownLoadState> _state{DownLoadState::None};
    std::atomic<int32_t> _nTryTime{0};
    std::string _error;
    std::weak_ptr<ThreadHttpDownTask> _holder;

private:
    std::mutex m_clientMutex;
    HttpPullClient* m_client = nullptr;
    std::atomic<bool> m_aborted{false};
};

}  // namespace FrameWork::HttpDownLoad
