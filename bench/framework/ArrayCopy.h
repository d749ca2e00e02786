#pragma once
#include <cstring>
#include <vector>

namespace benchsupport {

// The reference of the mesh benchmarks: `from` copied into `buffer` at
// byte `at` (preallocated); answers where the next array goes.
template <class T>
size_t CopyInto(std::vector<char>& buffer, size_t at, const std::vector<T>& from) {
    std::memcpy(buffer.data() + at, from.data(), from.size() * sizeof(T));
    return at + from.size() * sizeof(T);
}

}  // namespace benchsupport
