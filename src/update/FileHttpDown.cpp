/*
 * Fetches one record's file over HTTP into a temporary file, moves it to its final path once its
 * length is right, and then checks its MD5. Run drives the steps in order: ResetSize settles the
 * expected length that Download measures against, and CheckMd5 judges the file Download has put in
 * place. Steps answer by return value, with the state and error text kept in members. Each request
 * registers its client under a mutex through Open and leaves through Release, which is how Abort,
 * called from another thread, reaches a transfer in flight.
 */
#include "update/FileHttpDown.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "framework/Util.h"
#include "update/HttpResponseHead.h"
#include "update/HttpServerConnections.h"
#include "update/HttpTransferError.h"

namespace FrameWork::HttpDownLoad {

namespace fs = std::filesystem;

namespace {

// Runs f on every way out of the scope, exceptions included. Both users declare it after the
// client, so Release clears m_client before the client is destroyed.
template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

FileHttpDown::FileHttpDown(DownFileInfoPtr info) : _FileInfo(std::move(info)) {
    if (!_FileInfo) throw std::invalid_argument("Failed to make a thread HTTP downloader: no record given.");
}

bool FileHttpDown::HasLoadFailed() {
    return _nTryTime.load() > ErroTryTime;
}

uint32_t FileHttpDown::ByteLength() const {
    return std::atomic_ref<uint32_t>(_FileInfo->byteLenth).load();
}

void FileHttpDown::SetByteLength(uint32_t value) {
    std::atomic_ref<uint32_t>(_FileInfo->byteLenth).store(value);
}

void FileHttpDown::SetCurrent(uint32_t value) {
    _curSize.store(value);
    SetByteLength(value);
}

void FileHttpDown::SetError(std::string text) {
    _error = std::move(text);
}

void FileHttpDown::FailRun(const std::string& message) {
    _state.store(DownLoadState::Error);
    _error = message;
}

// The flag and the client pointer share one lock with Open, so either Open sees the flag and
// throws or Abort finds the client registered. Nothing here clears the flag again.
void FileHttpDown::Abort() {
    std::lock_guard lock(m_clientMutex);
    m_aborted.store(true);
    if (m_client) m_client->Abort();
}

void FileHttpDown::Open(HttpPullClient& client, const HttpPullClient::Request& request) {
    {
        std::lock_guard lock(m_clientMutex);
        if (m_aborted.load()) throw HttpTransferError("the download was aborted", true);
        m_client = &client;
    }
    // Called without the lock, so that Abort can take it while the request blocks.
    client.Open(request);
    const long status = client.Status();
    if (status < 200 || status >= 300)
        throw HttpTransferError("the server answered " + std::to_string(status));
}

void FileHttpDown::Release(HttpPullClient& client) {
    std::lock_guard lock(m_clientMutex);
    if (m_client == &client) m_client = nullptr;
    client.Abort();
}

bool FileHttpDown::RangeStartsAt(const HttpPullClient& client, int64_t offset) {
    return ContentRangeStartsAt(client.Header("content-range"), offset);
}

int32_t FileHttpDown::GetWebFileSize(const std::string& url) {
    HttpPullClient client;
    Finally release{[&] { Release(client); }};
    try {
        HttpPullClient::Request request;
        request.url = url;
        request.responseTimeoutMs = TimeOutWait;
        request.readTimeoutMs = ReadWriteTimeOut;
        HttpServerConnections::Slot slot(url);
        Open(client, request);
        // Lengths from 2 GiB on wrap negative and fail the length step.
        return static_cast<int32_t>(client.DeclaredLength());
    } catch (const HttpTransferError& e) {
        _state.store(DownLoadState::Error);
        SetError(std::string("Request File Length Error ") + e.what());
        return 0;
    }
}

bool FileHttpDown::ResetSize() {
    DownFileInfo& info = *_FileInfo;
    // A negative length means the record gives none. The one asked for is written back, so later
    // runs skip this request.
    if (info.CheckbyteLenght < 0) {
        const int32_t length = GetWebFileSize(info.urlPath);
        // Without a stated length (-1) nothing could be checked or sized.
        if (length < 1) {
            if (length < 0) SetError("Request File Length Error the server stated no length");
            return false;
        }
        info.CheckbyteLenght = length;
    }
    _curSize.store(0);
    _allSize.store(static_cast<uint32_t>(info.CheckbyteLenght));
    return true;
}

bool FileHttpDown::Download(bool /*overwirteDownLoad*/) {
    DownFileInfo& info = *_FileInfo;
    const std::string target = info.SavePath;
    const std::string temp = target + ".temp";
    const int64_t expected = info.CheckbyteLenght;
    std::ofstream out;
    HttpPullClient client;
    Finally release{[&] { Release(client); }};
    try {
        if (fs::exists(target)) fs::remove(target);
        int64_t existing = 0;
        if (fs::exists(temp)) {
            existing = static_cast<int64_t>(fs::file_size(temp));
            // A temporary file of the full length needs no request; whether its bytes are right is
            // left to CheckMd5.
            if (existing == expected) {
                fs::rename(temp, target);
                SetCurrent(static_cast<uint32_t>(existing));
                return true;
            }
            // Longer than the whole file: nothing in it can be trusted.
            if (existing > expected) existing = 0;
            out.open(temp, std::ios::binary | (existing > 0 ? std::ios::app : std::ios::trunc));
        } else {
            const fs::path folder = fs::path(temp).parent_path();
            if (!folder.empty()) fs::create_directories(folder);
            out.open(temp, std::ios::binary | std::ios::trunc);
        }
        if (!out) throw std::runtime_error("cannot write " + temp);

        HttpPullClient::Request request;
        request.url = info.urlPath;
        request.headers = {"Content-Type: application/octet-stream", "Expect:"};
        request.responseTimeoutMs = TimeOutWait;
        request.readTimeoutMs = ReadWriteTimeOut;
        // With 4000 of 10000 bytes on disk the request starts at 4000, and the answer must be a
        // range from there or a full 200.
        if (existing > 0) request.startOffset = existing;
        HttpServerConnections::Slot slot(info.urlPath);
        Open(client, request);
        client.SetReadTimeout(TimeOutWait);
        if (existing > 0) {
            // A server that ignores the range sends the whole file again:
            // appending it would corrupt the file, so it starts over.
            if (client.Status() == 200) {
                out.close();
                out.open(temp, std::ios::binary | std::ios::trunc);
                // The counts below start from this: left at 4000, a full 10000-byte answer would
                // run past the expected length and raise the length error.
                existing = 0;
            } else if (!RangeStartsAt(client, existing)) {
                throw std::runtime_error("the server answered other bytes than those asked for");
            }
        }
        const int64_t declared = client.DeclaredLength();
        int64_t received = 0;
        bool endedEarly = false;
        if (declared != 0) {
            std::vector<char> block(oneReadLen);
            while (true) {
                const size_t n = client.Read(block.data(), block.size());
                if (n == 0) {
                    // Without a declared length an early end cannot be told here; the size
                    // comparison before the rename catches it.
                    endedEarly = declared > 0 && received < declared;
                    break;
                }
                if (existing + received + static_cast<int64_t>(n) > expected)
                    throw std::length_error("Down File Over FileSize");
                out.write(block.data(), static_cast<std::streamsize>(n));
                if (!out) throw std::runtime_error("cannot write " + temp);
                received += static_cast<int64_t>(n);
                SetCurrent(static_cast<uint32_t>(existing + received));
                if (declared > 0 && received >= declared) break;
            }
        } else {
            SetCurrent(static_cast<uint32_t>(existing));
        }
        out.close();
        // Closing flushes the buffer, so a write failure may show up only now.
        if (!out) throw std::runtime_error("cannot write " + temp);
        if (endedEarly) {
            // The bytes that did arrive stay for the next run to resume from.
            _state.store(DownLoadState::Error);
            SetError("Download Error the response ended after " + std::to_string(received) + " of " +
                     std::to_string(declared) + " bytes");
            return false;
        }

        if (fs::exists(target)) fs::remove(target);
        // Only a file of exactly the expected length is renamed; one of another length is deleted,
        // so the next run does not resume from it.
        if (fs::exists(temp) && static_cast<int64_t>(fs::file_size(temp)) == expected) {
            fs::rename(temp, target);
            return _state.load() != DownLoadState::Error;
        }
        RemoveQuietly(temp);
        _state.store(DownLoadState::Error);
        return false;
    } catch (const std::exception& e) {
        // Unlike the early end above, an exception discards the partial file, so the next run
        // starts at byte 0. The stream is closed before its file is removed.
        if (out.is_open()) out.close();
        RemoveQuietly(temp);
        RemoveQuietly(target);
        _state.store(DownLoadState::Error);
        SetError(std::string("Download Error ") + e.what());
        return false;
    }
}

bool FileHttpDown::CheckMd5() {
    const DownFileInfo& info = *_FileInfo;
    if (info.CheckMD5Key.empty()) return true;
    if (fs::exists(info.SavePath)) {
        // The comparison is exact and the hash is in lower-case digits, so a key with upper-case
        // letters never matches.
        if (GetMD5HashFromFile(info.SavePath) == info.CheckMD5Key) return true;
        // Download has already renamed the temporary file away, so with this removal the second
        // fetch starts from nothing.
        RemoveQuietly(info.SavePath);
    }
    _state.store(DownLoadState::Error);
    SetError("Check MD5 Error ");
    return false;
}

std::string FileHttpDown::GetMD5HashFromFile(const std::string& fileName) {
    return Util::md5Ex(fileName);
}

void FileHttpDown::Run() {
    // Counted before any step, so a run that fails or throws still counts towards HasLoadFailed.
    ++_nTryTime;
    _state.store(DownLoadState::ResetSize);
    if (!ResetSize()) return;
    // A file that fails its check is fetched once more within the run.
    for (int attempt = 0; attempt < 2; ++attempt) {
        _state.store(DownLoadState::Download);
        // Only a failed MD5 check leads to the second pass; a failed download ends the run. After
        // a second mismatch the state stays at the Error that CheckMd5 set.
        if (!Download(_FileInfo->overWriteDownLoad)) return;
        _state.store(DownLoadState::Md5);
        if (CheckMd5()) {
            _state.store(DownLoadState::Complete);
            return;
        }
    }
}

}  // namespace FrameWork::HttpDownLoad
