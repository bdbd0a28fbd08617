// Content tests that draw: one headless 640 x 960 GL context for the whole
// suite, and the real resource list read afresh before each test (the tests
// run from the program's folder, beside res/).
#pragma once

#include "engine/data/Resources.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace ContentTest {

constexpr int kWidth = 640;
constexpr int kHeight = 960;

class ContentGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gl = new TestSupport::HeadlessGL(kWidth, kHeight); }
    static void TearDownTestSuite()
    {
        Tolva::Resources::Instance()->Clear();
        delete s_gl;
        s_gl = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_gl->Ok()) << s_gl->Error();
        ASSERT_TRUE(Tolva::Resources::Instance()->LoadList()) << "run from the program's folder, beside res/";
    }

    static inline TestSupport::HeadlessGL *s_gl = nullptr;
};

} // namespace ContentTest
