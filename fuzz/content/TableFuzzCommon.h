#pragma once
#include <cstddef>

#include "content/Table.h"
#include "framework/LMDebuger.h"

namespace tablefuzz {

// Inputs fail by the thousand; their log lines would bury the run.
inline void QuietLogs() {
    static const bool quiet = [] {
        FrameWork::LogerConfig config;
        config.level = FrameWork::LoggerLevel::NONE;
        FrameWork::LMDebuger::InitLogerConfig(config);
        return true;
    }();
    (void)quiet;
}

// Walks everything a loaded table hands out. Each row came from at least one
// byte of input, so more rows than bytes means the reader invented data.
inline void Walk(const FrameWork::Table& table, size_t inputSize) {
    const auto* rows = table.values();
    if (!rows) return;
    if (rows->size() > inputSize) __builtin_trap();
    if (table.count() != static_cast<int>(rows->size())) __builtin_trap();
    for (int i = 0; i < table.count(); ++i) {
        auto row = table.queryIndex(i);
        if (!row || table.query(row->MainKey()) == nullptr) __builtin_trap();
        if (const auto* names = table.GetNameList())
            for (const auto& name : *names)
                if (auto cell = row->Get(name)) (void)cell->ToString();
    }
}

}  // namespace tablefuzz
