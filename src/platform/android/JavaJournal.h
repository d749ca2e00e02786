#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/JavaValue.h"

namespace android {

// One thing native code (or the fake Java side) did across the bridge.
// Arguments may hold tokens and keys: the journal is for tests to read and
// never goes to a log.
struct JournalEntry {
    std::string className;
    uint64_t objectId = 0;  // 0 for static members; the new object's id for a construction
    std::string method;     // "<init>" for a construction, the field name for a field read
    std::vector<JavaValue> args;
    std::string signature;  // as the caller stated it; a proxy call's declared parameter types
    std::thread::id thread;
    std::string threadLabel;
};

class JavaJournal {
public:
    static void Record(const std::string& className, uint64_t objectId, const std::string& method,
                       const std::vector<JavaValue>& args, const std::string& signature = {});
    static std::vector<JournalEntry> Entries();
    // Entries of one class and method, in order.
    static std::vector<JournalEntry> Find(const std::string& className, const std::string& method);
    static size_t Size();
    static void Clear();
};

// The label Java threads carry in the journal ("kit-1", "ui", "plugin");
// other threads answer what was set on them, "main" by default.
void SetThreadLabel(std::string label);
const std::string& ThreadLabel();

}  // namespace android
