#include "content/ContentNames.h"

#include <stdexcept>

#include <fmt/format.h>

#include "framework/PathTool.h"

namespace FrameWork {

std::string ContentNames::ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        throw std::invalid_argument(
            fmt::format("Failed to derive a name from '{}': the text to replace is empty.", text));
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (;;) {
        size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(start, hit - start)).append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string_view ContentNames::FileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ContentNames::FileNameWithoutExtension(std::string_view path) {
    std::string_view name = FileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool ContentNames::IsSafeRelativeName(std::string_view name) {
    if (!PathTool::IsSafeRelativeName(name)) return false;
    std::string_view first = name.substr(0, name.find('/'));
    return first.find(':') == std::string_view::npos;
}

bool ContentNames::IsSafePackagePath(std::string_view path) {
    if (path == "/") return true;
    if (path.size() < 2 || path.front() != '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void ContentNames::CheckRelativeName(std::string_view name, std::string_view what) {
    if (!IsSafeRelativeName(name))
        throw UnsafePathError(
            fmt::format("Failed to accept {} '{}': it is not a plain relative name.", what, name));
}

void ContentNames::CheckPackagePath(std::string_view path, std::string_view what) {
    if (!IsSafePackagePath(path))
        throw UnsafePathError(fmt::format("Failed to accept {} '{}': it is not a package path.", what, path));
}

}  // namespace FrameWork
