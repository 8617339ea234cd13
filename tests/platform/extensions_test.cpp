// hasExtension: only the byte after an occurrence decides, and the search goes on past it.
#include <gtest/gtest.h>

#include "platform/GLContext.h"

namespace {

struct Case {
    const char* list;
    const char* name;
    bool found;
};

constexpr Case cases[] = {
    // First seen as the front of a longer name, then on its own.
    {"WGL_EXT_swap_control_tear WGL_EXT_swap_control ", "WGL_EXT_swap_control", true},
    // Only as the last entry, with no blank after it.
    {"WGL_EXT_swap_control_tear WGL_EXT_swap_control", "WGL_EXT_swap_control", false},
    {"WGL_EXT_swap_control", "WGL_EXT_swap_control", false},
    {"", "GL_ARB_vertex_buffer_object", false},
    {"GL_ARB_vertex_buffer_object ", "GL_ARB_vertex_buffer_object", true},
    {"GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_bgra ", "GL_ARB_vertex_buffer_object", true},
    {"GL_ARB_vertex_buffer_object_rgb32 GL_EXT_bgra ", "GL_ARB_vertex_buffer_object", false},
    // Nothing is checked in front of the occurrence.
    {"XGL_ARB_vertex_buffer_object ", "GL_ARB_vertex_buffer_object", true},
    // Overlapping occurrences: the second starts inside the first.
    {"abab abab ", "abab", true},
    {"ababab", "abab", false},
};

}  // namespace

TEST(HasExtension, FindsANameOnlyWhereABlankFollowsIt) {
    for (const Case& c : cases)
        EXPECT_EQ(platform::hasExtension(c.list, c.name), c.found) << '"' << c.list << "\" / " << c.name;
}

TEST(HasExtension, NoListOrAnEmptyNameFindsNothing) {
    EXPECT_FALSE(platform::hasExtension(nullptr, "GL_ARB_vertex_buffer_object"));
    EXPECT_FALSE(platform::hasExtension("GL_A GL_B ", ""));
    EXPECT_FALSE(platform::hasExtension(" ", ""));
}
