// The toolbox's hashing, Base64 and number and text conversions.
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "framework/FileHelper.h"
#include "framework/Util.h"
#include "framework/UtilUnicode.h"

namespace FrameWork {

namespace {

// ---------------------------------------------------------------- MD5

struct DigestDeleter {
    // unique_ptr runs its deleter only for a non-null pointer, so a context that failed to
    // allocate never gets here.
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// One object computes one digest: the constructor starts it, Update may run many times to feed it
// piece by piece, and Hex finishes the context. Hex therefore comes last and only once.
class Md5 {
public:
    Md5() : m_ctx(EVP_MD_CTX_new()) {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("Failed to start an MD5 digest.");
    }
    void Update(const void* data, size_t size) { EVP_DigestUpdate(m_ctx.get(), data, size); }
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_ctx.get(), digest, &length) != 1)
            throw std::runtime_error("Failed to finish an MD5 digest.");
        // Each byte becomes two lowercase digits, zero-padded, so 0x0a gives "0a" and the 16 bytes
        // of an MD5 digest give 32 characters.
        return fmt::format("{:02x}", fmt::join(digest, digest + length, ""));
    }

private:
    // As a member it is already built when the constructor's body throws, so the context is freed
    // on that path too.
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> m_ctx;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// ---------------------------------------------------------------- Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'b' gives 1 + 26 = 27. Everything else gives -1, '=' included, which
// is how the decoder refuses padding in the middle of a text.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

[[noreturn]] void BadBase64(const std::string& why) {
    throw std::invalid_argument("Failed to decode Base64: " + why + ".");
}

// ---------------------------------------------------------------- numbers

[[noreturn]] void OutOfRange(const char* type) {
    throw std::overflow_error(std::string("Failed to convert: the value is out of the range of ") + type +
                              ".");
}

// Returns a view into the caller's characters, so the argument must outlive the result. Only ASCII
// white space is removed.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal integer text (white space around it and a leading sign allowed).
template <class I>
I ParseInteger(const std::string& original, const char* type) {
    std::string_view text = Trimmed(original);
    // from_chars accepts a leading '-' but not a '+', so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    I value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the syntax check because it raises another exception type: as a 32-bit
    // integer, "3000000000" is an overflow_error and "12x" an invalid_argument.
    if (error == std::errc::result_out_of_range) OutOfRange(type);
    // from_chars stops quietly at the first character it cannot use. For "12x" it reports success
    // with `end` at the 'x', so only the comparison with the text's end catches the rest.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("Failed to convert '" + original + "': it is not a decimal integer.");
    return value;
}

// Numbers to an integer type, rounding half to even.
template <class I>
I ToInteger(const luab::Value& o, const char* type) {
    if (o.IsNil()) return 0;
    if (o.IsBool()) return o.AsBool() ? 1 : 0;
    if (o.IsString()) return ParseInteger<I>(o.AsString(), type);
    if (!o.IsNumber())
        throw std::invalid_argument(std::string("Failed to convert: the value is not a number (") + type +
                                    ").");
    // Whole numbers are compared as integers. Going through a double would lose exactness above
    // 2^53.
    if (const auto* whole = std::get_if<int64_t>(&o.Raw())) {
        if (*whole < std::numeric_limits<I>::min() || *whole > std::numeric_limits<I>::max())
            OutOfRange(type);
        return static_cast<I>(*whole);
    }
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(o.AsNumber());
    // Both bounds exact in a double: -2^(n-1) and 2^(n-1).
    const double low = static_cast<double>(std::numeric_limits<I>::min());
    // The upper bound is exclusive and built from `low`, because the largest int64_t has no exact
    // double and would itself round up to 2^63.
    const double high = -low;
    // Written as a negated test so that NaN, which fails each comparison, raises as well instead
    // of reaching the cast.
    if (!(rounded >= low && rounded < high)) OutOfRange(type);
    return static_cast<I>(rounded);
}

// ---------------------------------------------------------------- patterns

// Matches [+-]? D* [.]? D* against the whole text; the parts are switched on
// by the three predicates.
bool MatchNumberPattern(const std::string& value, bool allowSign, bool allowPoint) {
    // One forward pass is enough, since sign, digits and point share no characters. Each part is
    // optional, so the empty text matches under all three predicates. With the point switched off,
    // "1.5" stops at index 1 of 3 and fails.
    const auto text = UtilUnicode::Decode(value);
    size_t i = 0;
    if (allowSign && i < text.size() && (text[i] == U'+' || text[i] == U'-')) ++i;
    while (i < text.size() && UtilUnicode::IsDecimalDigit(text[i])) ++i;
    if (allowPoint && i < text.size() && text[i] == U'.') {
        ++i;
        while (i < text.size() && UtilUnicode::IsDecimalDigit(text[i])) ++i;
    }
    return i == text.size();
}

// Two to four dot-separated non-negative 32-bit integers; -1 for the
// components that are not there.
std::array<int64_t, 4> ParseVersion(const std::string& text) {
    // With -1 in the unused places, "1.2" becomes {1, 2, -1, -1} and sorts below "1.2.0", which is
    // {1, 2, 0, -1}.
    std::array<int64_t, 4> parts{-1, -1, -1, -1};
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part(text.data() + start,
                                    (dot == std::string::npos ? text.size() : dot) - start);
        // Tested before the part is parsed and stored, so a fifth component raises before it could
        // be written past the array.
        if (count == 4)
            throw std::invalid_argument("Failed to parse the version '" + text + "': too many parts.");
        int32_t value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The emptiness test must precede front(). The '-' test is needed for "-0", which parses
        // to an acceptable 0.
        if (part.empty() || part.front() == '-' || error != std::errc() || end != part.data() + part.size())
            throw std::invalid_argument("Failed to parse the version '" + text + "': '" + std::string(part) +
                                        "' is not a non-negative number.");
        parts[count++] = value;
        // The loop ends only after parsing what follows the last dot, so "1.2." still yields an
        // empty third part and raises.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (count < 2)
        throw std::invalid_argument("Failed to parse the version '" + text + "': it needs two parts.");
    return parts;
}

}  // namespace

std::string Util::md5(const std::string& source) {
    Md5 digest;
    digest.Update(source.data(), source.size());
    return digest.Hex();
}

std::string Util::md5file(const std::string& file) {
    // A missing file is reported here, with its path, before the hashing helper is called.
    if (!FileHelper::FileExists(file))
        throw std::runtime_error("md5file() fail, error:Could not find file '" + file + "'.");
    return FileHelper::md5file(file);
}

std::string Util::md5Ex(const std::string& fileName) {
    // Binary mode matters: a platform that translates line ends in text mode would change the
    // digest.
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(fileName.c_str(), "rb"));
    if (!in) throw std::runtime_error("Failed to open '" + fileName + "': " + std::strerror(errno) + ".");
    Md5 digest;
    char buffer[8192];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        if (n > 0) digest.Update(buffer, n);
        // A short count means either the end or an error, and only ferror tells them apart. A file
        // of exactly 8192 bytes needs a second read that returns 0, hence the test on `n` before
        // Update.
        if (n < sizeof buffer) {
            if (std::ferror(in.get())) throw std::runtime_error("Failed to read '" + fileName + "'.");
            break;
        }
    }
    return digest.Hex();
}

std::string Util::ToBase64String(const std::string& value) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((value.size() + 2) / 3 * 4);
    size_t i = 0;
    // Without the cast, bytes above 0x7F could be negative and their sign bits would overwrite the
    // neighbouring bytes in `n`.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(value[k]); };
    // "Man" packs to 0x4D616E, whose sextets 19, 22, 5 and 46 give "TWFu". The condition adds to
    // `i` rather than subtracting from the size, which would wrap for short inputs.
    for (; i + 2 < value.size(); i += 3) {
        const uint32_t n = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
    }
    // One byte is left: "M" gives sextets 19 and 16, so "TQ==".
    if (i + 1 == value.size()) {
        const uint32_t n = byte(i) << 16;
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == value.size()) {
        // Two bytes are left: "Ma" gives sextets 19, 22 and 4, so "TWE=".
        const uint32_t n = (byte(i) << 16) | (byte(i + 1) << 8);
        out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

std::string Util::UnBase64String(const std::string& value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text.push_back(c);
    // Past this and the next check the text has at least four characters, which keeps the padding
    // scan within bounds.
    if (text.empty()) return {};
    if (text.size() % 4 != 0) BadBase64("the length is not a multiple of 4");
    // At most two '=' count as padding. A third stays in the text and is refused by Sextet.
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    // `bits` collects sextets and `held` counts the bits not yet written out. For "TQ==", 19 and
    // 16 make 1232 with 12 bits held; shifting right by 4 gives 77, 'M', and the 4 bits left are
    // dropped. Older bits may run off the top, as only the low ones are read.
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const int sextet = Sextet(text[i]);
        if (sextet < 0) BadBase64(std::string("'") + text[i] + "' is not a Base64 character");
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    // The result is always text, so a binary payload does not come back byte for byte.
    return UtilUnicode::Sanitize(bytes);
}

int32_t Util::Int(const luab::Value& o) {
    return ToInteger<int32_t>(o, "Int32");
}

int64_t Util::Long(const luab::Value& o) {
    return ToInteger<int64_t>(o, "Int64");
}

float Util::Float(const luab::Value& o) {
    float single = 0;
    if (o.IsNil()) {
        single = 0;
    } else if (o.IsBool()) {
        single = o.AsBool() ? 1.0f : 0.0f;
    } else if (o.IsString()) {
        const std::string text(Trimmed(o.AsString()));
        char* end = nullptr;
        // strtof sets errno on a range error but never clears it, so an earlier ERANGE would be
        // taken for this call's.
        errno = 0;
        single = std::strtof(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size())
            throw std::invalid_argument("Failed to convert '" + o.AsString() + "': it is not a number.");
        // ERANGE can also report underflow. The infinity test lets a tiny value such as "1e-60"
        // through, to be rounded to 0 below.
        if (errno == ERANGE && std::isinf(single)) OutOfRange("Single");
    } else if (o.IsNumber()) {
        single = static_cast<float>(o.AsNumber());
    } else {
        throw std::invalid_argument("Failed to convert: the value is not a number (Single).");
    }
    double value = single;
    // Halves go to the even neighbour: 0.125 gives 12.5, then 12, then 0.12. Singles of 1e16 and
    // more have no fraction to round; infinity and NaN fail the test too and pass unchanged.
    if (std::fabs(value) < 1e16) value = std::nearbyint(value * 100.0) / 100.0;
    return static_cast<float>(value);
}

float Util::Random(float min, float max) {
    // Seeded once, on first use, and shared by later calls without a lock, so calls must stay on
    // one thread.
    static std::mt19937 engine{std::random_device{}()};
    if (min == max) return min;
    const float low = std::min(min, max);
    const float high = std::max(min, max);
    // The distribution excludes its upper bound, so the bound is moved one float up to make `high`
    // reachable. The min below covers a draw that rounds to that moved bound. Swapped arguments
    // are put in order first.
    std::uniform_real_distribution<float> draw(low,
                                               std::nextafter(high, std::numeric_limits<float>::infinity()));
    return std::min(draw(engine), high);
}

std::string Util::Uid(const std::string& uid) {
    // Keeps what follows the last underscore: "12_34_56" gives "56", "abc_" gives an empty text.
    const size_t underscore = uid.rfind('_');
    return underscore == std::string::npos ? uid : uid.substr(underscore + 1);
}

bool Util::IsNumeric(const std::string& value) {
    return MatchNumberPattern(value, true, true);
}

bool Util::IsInt(const std::string& value) {
    return MatchNumberPattern(value, true, false);
}

bool Util::IsUnsign(const std::string& value) {
    return MatchNumberPattern(value, false, true);
}

bool Util::IsPunctuation(const std::string& str) {
    // Decoded first, so that a mark of several bytes is tested as one code point. An empty text
    // gives false.
    const auto text = UtilUnicode::Decode(str);
    return std::any_of(text.begin(), text.end(), [](char32_t cp) { return UtilUnicode::IsPunctuation(cp); });
}

bool Util::CompareVersion(const std::string& var1, const std::string& var2) {
    // Arrays compare component by component as numbers, so "1.10" ranks above "1.9".
    return ParseVersion(var1) >= ParseVersion(var2);
}

std::string Util::FormatByteSize(uint32_t size) {
    if (size < 1024) return fmt::format("{}B", size);
    constexpr double kKilo = 1024.0;
    const double value = size;
    // The unit is chosen before rounding, so 1048575 prints as "1024.00Kb" and not as "1.00Mb".
    if (value < kKilo * kKilo) return fmt::format("{:.2f}Kb", value / kKilo);
    if (value < kKilo * kKilo * kKilo) return fmt::format("{:.2f}Mb", value / (kKilo * kKilo));
    if (value < kKilo * kKilo * kKilo * kKilo) return fmt::format("{:.2f}G", value / (kKilo * kKilo * kKilo));
    return fmt::format("{:.2f}T", value / (kKilo * kKilo * kKilo * kKilo));
}

bool Util::isTel(const std::string& strInput) {
    const auto text = UtilUnicode::Decode(strInput);
    // digits, a hyphen, digits, starting at `at`.
    const auto shape = [&](size_t at, size_t before, size_t after) {
        // This length test keeps the indexing below within the text.
        if (at + before + 1 + after > text.size()) return false;
        for (size_t k = 0; k < before; ++k)
            if (!UtilUnicode::IsDecimalDigit(text[at + k])) return false;
        if (text[at + before] != U'-') return false;
        for (size_t k = 0; k < after; ++k)
            if (!UtilUnicode::IsDecimalDigit(text[at + before + 1 + k])) return false;
        return true;
    };
    // Digits around a match do not matter: "90123-4567890" fails at 0 but matches at 1 as
    // 0123-4567890.
    for (size_t at = 0; at < text.size(); ++at)
        if (shape(at, 3, 8) || shape(at, 4, 7)) return true;
    return false;
}

}  // namespace FrameWork
