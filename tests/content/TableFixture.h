#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/Table.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LogCapture.h"

namespace tabletest {

using FrameWork::Table;
using FILETYPE = Table::FILETYPE;

// Table bytes as the content tools write them: little-endian numbers,
// strings as a LEB128 byte count and the bytes.
class TableBytes {
public:
    TableBytes& Byte(uint8_t v) {
        m_data.push_back(static_cast<char>(v));
        return *this;
    }
    TableBytes& Bool(bool v) { return Byte(v ? 1 : 0); }
    TableBytes& Int32(int32_t v) { return Put(v); }
    TableBytes& Int64(int64_t v) { return Put(v); }
    TableBytes& Single(float v) { return Put(v); }
    TableBytes& Double(double v) { return Put(v); }
    TableBytes& Length(uint64_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            Byte(v ? (b | 0x80) : b);
        } while (v);
        return *this;
    }
    TableBytes& String(std::string_view text) {
        Length(text.size());
        m_data.append(text);
        return *this;
    }
    // The header of a typed table (or a dictionary table).
    TableBytes& Header(int32_t rowTotal, std::initializer_list<std::pair<uint8_t, std::string>> columns) {
        Int32(rowTotal).Int32(static_cast<int32_t>(columns.size()));
        for (const auto& c : columns) Byte(c.first);
        for (const auto& c : columns) String(c.second);
        return *this;
    }
    const std::string& Data() const { return m_data; }
    std::span<const uint8_t> Span() const {
        return {reinterpret_cast<const uint8_t*>(m_data.data()), m_data.size()};
    }
    // The first `size` bytes.
    std::span<const uint8_t> Cut(size_t size) const { return Span().first(size); }

private:
    template <class T>
    TableBytes& Put(T v) {
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        m_data.append(raw, sizeof(T));
        return *this;
    }
    std::string m_data;
};

constexpr uint8_t Code(FILETYPE type) {
    return static_cast<uint8_t>(type);
}

// Installs a configuration record for the test (CSV tables unless a test
// says otherwise) and captures what the logger writes.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::make_shared<FrameWork::FrameWorkConfig>();
        config->useBinary = false;
        FrameWork::GameConfig::InitGameConfig(config);
        logs = std::make_unique<testsupport::LogCapture>();
    }
    void TearDown() override {
        logs.reset();
        FrameWork::GameConfig::InitGameConfig(nullptr);
    }

    // A CSV table named after its file, loaded from `text`.
    static std::shared_ptr<Table> Csv(const std::string& text, bool* ok = nullptr) {
        auto table = std::make_shared<Table>();
        table->Name = "test.csv";
        bool loaded = table->LoadTable(text, "test.csv");
        if (ok) *ok = loaded;
        return table;
    }
    static std::shared_ptr<Table> Binary(std::span<const uint8_t> bytes, bool* ok = nullptr) {
        auto table = std::make_shared<Table>();
        table->Name = "test.bytes";
        bool loaded = table->LoadTable(bytes, "test.bytes");
        if (ok) *ok = loaded;
        return table;
    }
    // The keys in row order.
    static std::vector<std::string> Keys(const Table& table) {
        return table.keys() ? *table.keys() : std::vector<std::string>{};
    }
    // The cell's text, "<null>" for a present column without a cell and
    // "<absent>" for a column the row does not have.
    static std::string CellText(const FrameWork::TableRecord& row, const std::string& column) {
        if (!row.HasValue(column)) return "<absent>";
        auto cell = row.Get(column);
        return cell ? cell->ToString() : "<null>";
    }

    std::shared_ptr<FrameWork::FrameWorkConfig> config;
    std::unique_ptr<testsupport::LogCapture> logs;
};

}  // namespace tabletest
