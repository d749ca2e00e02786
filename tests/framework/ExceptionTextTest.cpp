// Exception texts as the logs (message only) and the content reports (type
// and message) give them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/ExceptionText.h"

namespace {

struct Texts {
    std::string plain;
    std::string typed;
    std::string stored;
};

template <class Throw>
Texts Catch(Throw raise) {
    Texts out;
    try {
        raise();
    } catch (...) {
        out.plain = FrameWork::CurrentExceptionText();
        out.typed = FrameWork::CurrentExceptionTypeAndText();
        out.stored = FrameWork::ExceptionText(std::current_exception());
    }
    return out;
}

TEST(ExceptionTextTest, BothFormsForStandardAndOtherExceptions) {
    auto runtime = Catch([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(runtime.plain, "disk full");
    EXPECT_EQ(runtime.typed, "std::runtime_error: disk full");
    EXPECT_EQ(runtime.stored, "disk full");

    // A derived type is named as thrown, not as caught.
    auto range = Catch([] { throw std::out_of_range("index 9"); });
    EXPECT_EQ(range.typed, "std::out_of_range: index 9");

    auto other = Catch([] { throw 42; });
    EXPECT_EQ(other.plain, "unknown exception");
    EXPECT_EQ(other.typed, "unknown exception");
    EXPECT_EQ(other.stored, "unknown exception");
}

}  // namespace
