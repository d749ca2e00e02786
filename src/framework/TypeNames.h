#pragma once
#include <string>
#include <typeinfo>

namespace FrameWork {

// Readable names of native types, for messages that name a class.
class TypeNames {
public:
    // With namespaces, e.g. "FrameWork::ResManager".
    static std::string Full(const std::type_info& type);
    // The class name alone, e.g. "ResManager".
    static std::string Short(const std::type_info& type);
};

}  // namespace FrameWork
