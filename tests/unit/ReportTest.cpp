/*
 * Checks that a problem is reported once, as program, subject and message joined by colons, with a
 * null subject left out. The fixture routes the lines through a sink into g_lines and restores the
 * defaults afterwards.
 */
#include "engine/core/Report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {

std::vector<std::string> g_lines;

void Collect(const char *line)
{
    g_lines.emplace_back(line);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        ResetReports();
        SetReportProgram("snapmaw");
        SetReportSink(Collect);
    }
    void TearDown() override
    {
        SetReportSink(nullptr);
        SetReportProgram("tolva");
        ResetReports();
    }
};

} // namespace

TEST_F(ReportTest, OneLinePerProblemInOneFormat)
{
    Report("res/a.png", "cannot decode (%s)", "bad header");
    Report("res/a.png", "cannot decode (%s)", "bad header"); // the same problem on the next frame
    Report("res/b.png", "cannot decode (%s)", "bad header");
    Report(nullptr, "running muted");
    const std::vector<std::string> expected = {
        "snapmaw: res/a.png: cannot decode (bad header)",
        "snapmaw: res/b.png: cannot decode (bad header)",
        "snapmaw: running muted",
    };
    EXPECT_EQ(g_lines, expected);

    // Resetting forgets which problems were reported but not the lines collected, so the repeat is
    // written again and three lines become four.
    ResetReports();
    Report("res/a.png", "cannot decode (%s)", "bad header");
    EXPECT_EQ(g_lines.size(), 4u);
}
