#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/ByteWriter.h"

namespace contenttest {

// Version data assembled by hand (not by our writer), so the readers are
// checked against the layout itself. Every knob a failure case needs is a
// field; `records offset` and `end offset` adjustments move stored offsets.
struct VersionBytes {
    struct Record {
        std::string name;
        uint32_t size = 1;
        std::string md5 = "md5";
        int32_t routing = 1;
        int32_t packageVersion = 0;
        int32_t packageId = 0;
        std::vector<std::string> deps;
        std::optional<int32_t> depCount;  // written instead of deps.size()
        std::string extra;                // bytes a later writer appended
        int32_t endAdjust = 0;
    };

    int32_t code = 1;
    std::string core = "1.0.8";
    std::string resource = "12";
    int32_t packageVersion = 0;
    std::string relative = "assetconfig/new_versiondata.bytes";
    int32_t platform = 2;
    std::optional<int32_t> count;  // written instead of records.size()
    int32_t build = 0;
    std::string headerExtra;  // fields after the seven known ones
    int32_t recordsAdjust = 0;
    std::vector<Record> records;

    std::string New() const {
        FrameWork::ByteWriter w;
        w.WriteInt32(code);
        w.Seek(8);
        Header(w);
        for (char c : headerExtra) w.WriteByte(static_cast<uint8_t>(c));
        size_t start = w.Position();
        w.Seek(4);
        w.WriteInt32(static_cast<int32_t>(start) + recordsAdjust);
        w.Seek(start);
        for (const auto& r : records) {
            size_t at = w.Position();
            w.Seek(at + 4);
            OldFields(w, r);
            w.WriteInt32(r.packageVersion);
            w.WriteInt32(r.packageId);
            w.WriteInt32(r.depCount.value_or(static_cast<int32_t>(r.deps.size())));
            for (const auto& d : r.deps) w.WriteString(d);
            for (char c : r.extra) w.WriteByte(static_cast<uint8_t>(c));
            size_t end = w.Position();
            w.Seek(at);
            w.WriteInt32(static_cast<int32_t>(end) + r.endAdjust);
            w.Seek(end);
        }
        return w.Take();
    }

    std::string Old() const {
        FrameWork::ByteWriter w;
        Header(w);
        for (const auto& r : records) OldFields(w, r);
        return w.Take();
    }

    // The seven header fields both layouts share.
    void Header(FrameWork::ByteWriter& w) const {
        w.WriteString(core);
        w.WriteString(resource);
        w.WriteInt32(packageVersion);
        w.WriteString(relative);
        w.WriteInt32(platform);
        w.WriteInt32(count.value_or(static_cast<int32_t>(records.size())));
        w.WriteInt32(build);
    }

    // The six fields both record forms share.
    static void OldFields(FrameWork::ByteWriter& w, const Record& r) {
        w.WriteString(r.name);
        w.WriteUInt32(r.size);
        w.WriteString(r.md5);
        w.WriteInt32(r.routing);
        w.WriteInt32(0);
        w.WriteUInt32(0);
    }
};

}  // namespace contenttest
