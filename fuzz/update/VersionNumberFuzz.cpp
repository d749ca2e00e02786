// The version and whole-number readers of the hot-update helper and the
// dotted-version comparison of the routing, on two texts split at the first
// line break. Readers refuse with std::invalid_argument; comparisons answer
// nothing for a text that is no version.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/AssetBundleRouting.h"
#include "update/HotUpdateHelper.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\n');
    std::string left = text.substr(0, cut);
    std::string right = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    for (const std::string* t : {&left, &right}) {
        try {
            auto parts = FrameWork::HotUpdateHelper::ParseVersion(*t);
            Check(parts.size() >= 2 && parts.size() <= 4);
            for (int64_t p : parts) Check(p >= 0 && p <= INT32_MAX);
        } catch (const std::invalid_argument&) {
        }
        try {
            int64_t n = FrameWork::HotUpdateHelper::ParseInteger(*t);
            Check(n >= INT32_MIN && n <= INT32_MAX);
        } catch (const std::invalid_argument&) {
        }
    }
    auto forward = FrameWork::AssetBundleRouting::CompareVersions(left, right);
    auto backward = FrameWork::AssetBundleRouting::CompareVersions(right, left);
    Check(forward.has_value() == backward.has_value());
    if (forward) Check(*forward == -*backward);
    Check(FrameWork::AssetBundleRouting::CompareVersions(left, left).value_or(0) == 0);
    return 0;
}
