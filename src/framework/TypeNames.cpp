/*
 * Demangles type names through the C++ ABI, falling back to the raw name when that fails; Short
 * trims what Full returns.
 */
#include "framework/TypeNames.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace FrameWork {

std::string TypeNames::Full(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string TypeNames::Short(const std::type_info& type) {
    std::string full = Full(type);
    // Template arguments may hold "::" too; cut at the last one before them.
    auto angle = full.find('<');
    // "a::Box<b::Item>" becomes "Box<b::Item>".
    auto cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

}  // namespace FrameWork
