// The error types: messages as composed, and texts that outlive the object that made them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Errors.h"

// Checks the texts that two error types give through what(). SimpleError must return the very
// pointer it was built from, while LoadingError builds its message from two arguments and must
// keep it readable after both the error and those arguments are gone.
TEST(Errors, SimpleErrorReturnsItsFixedTextThroughStdException) {
    static const char text[] = "wglCreateContext failed!";
    try {
        throw SimpleError(text);
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(), text);  // the very text, not a copy
    }
}

TEST(Errors, LoadingErrorComposesItemAndReasonWithTabsAndALineBreak) {
    const LoadingError error("GL_ARB_vertex_buffer_object", "Necessary extensions unsupported!");
    EXPECT_STREQ(error.what(),
                 "Couldn't load:\tGL_ARB_vertex_buffer_object\nReason:\tNecessary extensions unsupported!");
}

TEST(Errors, LoadingErrorTextOutlivesTheErrorAndItsArguments) {
    const char* text = nullptr;
    {
        std::string item = "first item", reason = "first reason";
        const LoadingError first(item.c_str(), reason.c_str());
        text = first.what();
        // Overwritten in place at the same length, so a message that merely pointed into the
        // arguments would now read as x's.
        item.assign(item.size(), 'x');
        reason.assign(reason.size(), 'x');
    }
    // Made while the first text is still held: storage shared between errors would show up here as
    // a changed first message.
    const LoadingError second("second item", "second reason");
    EXPECT_STREQ(text, "Couldn't load:\tfirst item\nReason:\tfirst reason");
    EXPECT_STREQ(second.what(), "Couldn't load:\tsecond item\nReason:\tsecond reason");
}
