// Loading the GL entry points: the engine's own short list through the window
// system's lookup, and GLEW's full loading when that lookup lacks one.
#include "engine/graphics/GLContext.h"
#include "tests/support/GLFixture.h"

#include <GL/glew.h>
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

void (*LookUpAllButUseProgram(const char *name))()
{
    return std::strcmp(name, "glUseProgram") == 0 ? nullptr : eglGetProcAddress(name);
}

class GLEntries : public TestSupport::GLFixture {};

} // namespace

TEST_F(GLEntries, ALookupThatLacksOneFallsBackToLoadingThemAll)
{
    Tolva::ReleaseGL();
    __glewUseProgram = nullptr;
    __glewCreateProgram = nullptr;
    Tolva::SetGLEntryLookup(LookUpAllButUseProgram);
    EXPECT_NE(Tolva::PrepareGL(), nullptr);
    EXPECT_NE(__glewUseProgram, nullptr);

    // The engine's list alone: what it loads is there, through EGL's lookup.
    Tolva::ReleaseGL();
    __glewCreateProgram = nullptr;
    Tolva::SetGLEntryLookup(eglGetProcAddress);
    EXPECT_NE(Tolva::PrepareGL(), nullptr);
    EXPECT_NE(__glewCreateProgram, nullptr);
    Tolva::SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Tolva::ClearBuffers();
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
}
