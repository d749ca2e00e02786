/*
 * Downloads a body into the record's memory buffer and can resume a partial one. ResetSize settles
 * the length through the base class, applies the size cap and makes the buffer; Download then asks
 * for the bytes still lacking and copies them in block by block. A short body leaves buffer and
 * count in place for resuming, while the other failures inside Download drop both.
 */
#include "update/DataHttpDown.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "update/DownloadConfig.h"
#include "update/HttpServerConnections.h"

namespace FrameWork::HttpDownLoad {

bool DataHttpDown::ResetSize() {
    if (!FileHttpDown::ResetSize()) return false;
    DownFileInfo& info = *_FileInfo;
    const int64_t length = info.CheckbyteLenght;
    const int64_t cap = DownloadConfig::MaxDataSize.load();
    if (length > cap) {
        _state.store(DownLoadState::Error);
        SetError("Download Error a body of " + std::to_string(length) + " bytes is more than the " +
                 std::to_string(cap) + " a download into memory may keep");
        return false;
    }
    // A buffer lost to an earlier failed run is made again as well.
    if (!info.Data) {
        // The buffer has its full length from the start, so its size says nothing about how much
        // arrived; the byte count does. That count restarts at 0 because bytes counted earlier are
        // not in the new buffer.
        info.Data = std::string(static_cast<size_t>(length), '\0');
        SetByteLength(0);
    }
    return true;
}

bool DataHttpDown::Download(bool /*overwirteDownLoad*/) {
    DownFileInfo& info = *_FileInfo;
    HttpPullClient client;
    // Dropping the buffer and zeroing the count go together: a kept count would make a later run
    // resume behind bytes that no longer exist.
    const auto fail = [&](std::string text) {
        info.Data.reset();
        SetCurrent(0);
        _state.store(DownLoadState::Error);
        SetError(std::move(text));
        return false;
    };
    try {
        int64_t existing = ByteLength();
        HttpPullClient::Request request;
        request.url = info.urlPath;
        request.responseTimeoutMs = TimeOutWait;
        request.readTimeoutMs = ReadWriteTimeOut;
        if (existing != 0) request.startOffset = existing;
        // Held until the try block ends, thus for the whole transfer.
        HttpServerConnections::Slot slot(info.urlPath);
        Open(client, request);
        // Reads of the body wait up to TimeOutWait from here on, in place of the request's
        // ReadWriteTimeOut.
        client.SetReadTimeout(TimeOutWait);
        if (existing != 0) {
            if (client.Status() == 200)
                existing = 0;  // the whole body again, from the start of the buffer
            else if (!RangeStartsAt(client, existing))
                throw std::runtime_error("the server answered other bytes than those asked for");
        }
        const int64_t declared = client.DeclaredLength();
        if (declared == 0) {
            SetCurrent(static_cast<uint32_t>(existing));
            Release(client);
            return true;
        }
        if (!info.Data) throw std::logic_error("there is no buffer for the body");
        // The buffer may be shorter than the length the record states.
        const int64_t limit =
            std::min<int64_t>(info.CheckbyteLenght, static_cast<int64_t>(info.Data->size()));
        std::vector<char> block(oneReadLen);
        while (true) {
            const size_t n = client.Read(block.data(), block.size());
            if (n == 0) break;
            if (existing + static_cast<int64_t>(n) > limit) {
                Release(client);
                return fail("Download Error Down File Over FileSize");
            }
            std::memcpy(info.Data->data() + existing, block.data(), n);
            existing += static_cast<int64_t>(n);
            SetCurrent(static_cast<uint32_t>(existing));
        }
        Release(client);
        if (existing < info.CheckbyteLenght) {
            // A short body is not the data: what arrived stays to resume from.
            _state.store(DownLoadState::Error);
            SetError("Download Error the body ended after " + std::to_string(existing) + " of " +
                     std::to_string(info.CheckbyteLenght) + " bytes");
            return false;
        }
        // A complete body still counts as failed if the state was set to Error during the
        // transfer.
        return _state.load() != DownLoadState::Error;
    } catch (const std::exception& e) {
        Release(client);
        return fail(std::string("Download Error ") + e.what());
    }
}

}  // namespace FrameWork::HttpDownLoad
