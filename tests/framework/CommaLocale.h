#pragma once
#include <clocale>
#include <locale>
#include <string>

namespace testsupport {

struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Gives the process a decimal comma: the C++ global locale always (a facet of
// our own), the C locale too when such a locale is installed.
class CommaLocale {
public:
    CommaLocale() {
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_ALL, name)) break;
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
};

}  // namespace testsupport
