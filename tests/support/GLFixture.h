// A test suite base whose tests share one headless GL context.
#pragma once

#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace TestSupport {

class GLFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gl = new HeadlessGL(256, 256); }
    static void TearDownTestSuite()
    {
        delete s_gl;
        s_gl = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_gl->Ok()) << s_gl->Error(); }

    // The suite's context, 256 x 256 pixels.
    static inline HeadlessGL *s_gl = nullptr;
};

} // namespace TestSupport
