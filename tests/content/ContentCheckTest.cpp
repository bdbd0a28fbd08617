// The content checker: the shipped content is clean, and each fixture that
// breaks one line of a small clean folder is reported at that file and line.
#include "engine/app/ContentCheck.h"

#include "engine/data/Settings.h"
#include "game/ContentNames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tolva::ContentProblem;

// Joins the problems into one text, a line each such as "res.xml:5: error: ...", and is streamed
// into failed expectations so that a wrong count also shows what was found. An empty list gives an
// empty string, and anything that is not Severity_Error is printed as a warning.
std::string Describe(const std::vector<ContentProblem> &problems)
{
    std::string text;
    for (const ContentProblem &p : problems) {
        text += p.file + ":" + std::to_string(p.line) + ": " + (p.severity == Tolva::Severity_Error ? "error" : "warning") +
                ": " + p.message + "\n";
    }
    return text;
}

// The base fixture in a folder of its own, with the binary files it lists
// taken from the built content, and one case's files laid over it.
class FixtureFolder {
public:
    // The layers go down in a fixed order: built binaries, then the base fixture, then the case's
    // folder, with later files replacing earlier ones of the same name. If no temporary folder can
    // be made, the test is marked failed and m_root stays empty.
    explicit FixtureFolder(const char *caseName)
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/snapmaw-check-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
            return;
        }
        m_root = name;
        const fs::path fixtures(SNAPMAW_CHECK_FIXTURES);
        // "res" is relative, so the tests must run from the folder that holds it. These copies
        // come first so that a case can lay a broken file over a good one, as texture_undecodable
        // needs for white.png.
        for (const char *file : {"white.png", "click.wav", "dejavusans.ttf"}) {
            fs::copy_file(fs::path("res") / file, m_root / file);
        }
        for (const fs::path &from : {fixtures / "base", fixtures / caseName}) {
            // A case name without a folder adds nothing and leaves the plain base. A misspelt name
            // in kFaults therefore still fails, because the clean base yields no matching problem.
            if (fs::exists(from)) {
                fs::copy(from, m_root, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
            }
        }
    }
    ~FixtureFolder()
    {
        // m_root is empty when the constructor gave up early, and then there is no folder to
        // remove.
        if (!m_root.empty()) {
            fs::remove_all(m_root);
        }
    }
    // Each object removes its folder when it dies, so a copy would delete the files while the
    // other object still used them.
    FixtureFolder(const FixtureFolder &) = delete;
    FixtureFolder &operator=(const FixtureFolder &) = delete;

    // The result is compared as text with the file of a reported problem, so it has to be spelled
    // as the checker spells it: the root, a separator and the name.
    std::string Path(const char *file) const { return (m_root / file).string(); }
    std::string Root() const { return m_root.string(); }

private:
    fs::path m_root;
};

TEST(ContentCheck, ShippedContentHasNoProblem)
{
    std::vector<ContentProblem> problems;
    EXPECT_EQ(Tolva::CheckContentFolder("res", Snapmaw::CodeContentNames(), problems), Tolva::kContentClean);
    // The status alone would not do here: a folder with nothing but warnings also gives
    // kContentClean, so the list itself must be empty.
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// The names the code spells at run time (one per switch of the settings, one
// per number of a family) are all in the checker's list, each once.
TEST(ContentCheck, TheCheckersListHoldsEveryNameTheCodeSpells)
{
    const Tolva::ContentCodeNames &names = Snapmaw::CodeContentNames();
    std::vector<std::string> listed;
    // The list of variables ends with a null pointer and carries no count.
    for (const char *const *name = names.variables; *name != nullptr; ++name) {
        listed.push_back(*name);
    }
    std::vector<std::string> spelled;
    Tolva::StringDyn name;
    for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
        // The same buffer is written again for each name, so its text is copied into a std::string
        // before the next call.
        Snapmaw::SpellSwitchVariable(bit, name);
        spelled.push_back(name.CStr());
    }
    for (const Snapmaw::NumberedName &family :
         {Snapmaw::kButtonFillVariables, Snapmaw::kCardXVariables, Snapmaw::kCardYVariables}) {
        for (unsigned i = 0; i < family.count; ++i) {
            family.Spell(i, name);
            spelled.push_back(name.CStr());
        }
    }
    spelled.push_back(Snapmaw::kMusicFadeVariable);
    for (const std::string &variable : spelled) {
        // A count of 0 means the name is missing from the list and 2 means it is listed twice. The
        // test runs one way only: a listed name that is not spelled here goes unnoticed.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), variable), 1) << variable;
    }
    // These two are written out by hand. If the spelling functions and the list changed together,
    // the loop above would still pass, but these would not.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "setting5_is_on"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "posy2"), 1);
}

TEST(ContentCheck, BaseFixtureIsClean)
{
    FixtureFolder folder("none");
    std::vector<ContentProblem> problems;
    EXPECT_EQ(Tolva::CheckContentFolder(folder.Root().c_str(), Tolva::ContentCodeNames(), problems),
              Tolva::kContentClean);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

TEST(ContentCheck, AFolderThatCannotBeReadIsStatusTwo)
{
    std::vector<ContentProblem> problems;
    EXPECT_EQ(Tolva::CheckContentFolder("/nonexistent/snapmaw", Tolva::ContentCodeNames(), problems),
              Tolva::kContentUnreadable);
    // An unreadable folder has a status of its own and still leaves one entry in the list.
    ASSERT_EQ(problems.size(), 1u);
}

struct FaultCase {
    const char *name;     // the fixture folder below tests/fixtures/check
    const char *file;     // where the problem is reported
    int line;             // and at which line
    Tolva::Severity severity;
    const char *message;  // a part of the message
    // One fault can set off others: undefined_macro causes 3 problems, of which just one has to
    // match this row.
    unsigned problems;    // everything the one fault causes
};

constexpr Tolva::Severity E = Tolva::Severity_Error;
constexpr Tolva::Severity W = Tolva::Severity_Warning;

// Lines of the base layout: 4..11 define BUTTON, 16 uses it, 18 is a key
// after that use, so line numbers past the macro are the file's own. A fault
// inside the macro's body is told at its line there, once, with a use's line.
const FaultCase kFaults[] = {
    {"unknown_element", "layout_main.xml", 18, E, "unknown element <blink>", 1},
    {"unknown_attribute", "layout_main.xml", 13, E, "unknown attribute 'repeat'", 1},
    {"texture_not_listed", "layout_main.xml", 13, E, "texture 'whit' is not listed in res.xml", 1},
    {"sound_in_macro_not_listed", "layout_main.xml", 7, E, "sound 'clack' is not listed", 2},
    {"macro_body_fault", "layout_main.xml", 9, E, "unknown element <blink> (in the macro used at line 16)", 1},
    {"undefined_macro", "layout_main.xml", 16, E, "'BUTTN(play)' (a macro that is not defined?)", 3},
    {"macro_wrong_arguments", "layout_main.xml", 16, E, "macro BUTTON takes 1 argument, given 2", 1},
    {"macro_without_end", "layout_main.xml", 21, E, "#define EMPTY has no #enddef", 1},
    {"macro_unused", "layout_main.xml", 21, W, "macro SPARE is defined but never used", 1},
    {"variable_never_set", "layout_main.xml", 14, W, "variable 'levl' is read but", 1},
    {"handler_on_missing_item", "layout_main.xml", 5, E,
     "no item 'plai' is defined above this animation (in the macro used at line 16)", 1},
    {"key_back_in_time", "layout_main.xml", 18, E, "<key> goes back in time", 1},
    {"number_unreadable", "layout_main.xml", 18, E, "<alpha>: 'one' is not a number", 1},
    {"colour_unreadable", "layout_main.xml", 14, E, "'#fffff' is not a colour", 1},
    {"key_outside_animation", "layout_main.xml", 13, E, "<key> is ignored here", 1},
    {"change_to_missing_animation", "layout_main.xml", 18, E, "no animation 'gone'", 1},
    {"res_missing_file", "res.xml", 5, E, "texture file 'gone.png' does not exist", 2},
    {"res_unknown_element", "res.xml", 3, E, "unknown element <parm>", 1},
    {"res_unused_entry", "res.xml", 5, W, "texture 'blank' is listed but nothing uses it", 1},
    {"model_line_dropped", "box.obj", 9, W, "dropped faces after 'usemtl'", 2},
    {"texture_undecodable", "res.xml", 4, E, "'white.png' is not a PNG image", 1},
    {"font_unreadable", "res.xml", 7, E, "'dejavusans.ttf' is not a font", 1},
    {"sound_not_wav", "res.xml", 10, E, "'click.wav' is not a PCM WAV file", 1},
    {"pfx_out_of_range", "fx.pfx", 4, E, "<blend_mode> value: 3 is out of its range 0..1", 1},
    {"pfx_unknown_element", "fx.pfx", 5, E, "unknown element <max_particle>", 1},
    {"pfx_number_unreadable", "fx.pfx", 6, E, "'0.8s' is not a number", 1},
    {"pfx_texture_not_listed", "fx.pfx", 3, E, "texture 'smoke' is not listed", 1},
    {"pfx_outside_effect", "fx.pfx", 9, E, "<blend_mode> is ignored here: it belongs inside <sub_fx>", 1},
};

TEST(ContentCheck, ReportsEachFaultAtItsFileAndLine)
{
    for (const FaultCase &fault : kFaults) {
        SCOPED_TRACE(fault.name);
        // Made anew in each pass and removed at its end, so no case sees the files of another.
        FixtureFolder folder(fault.name);
        std::vector<ContentProblem> problems;
        const int status = Tolva::CheckContentFolder(folder.Root().c_str(), Tolva::ContentCodeNames(), problems);
        // Warnings do not spoil the status: macro_unused expects kContentClean together with one
        // problem.
        EXPECT_EQ(status, fault.severity == E ? Tolva::kContentErrors : Tolva::kContentClean);
        EXPECT_EQ(problems.size(), fault.problems) << Describe(problems);
        unsigned matches = 0;
        for (const ContentProblem &p : problems) {
            // The whole && chain is the condition of the ?:, so a problem adds 1 only when file,
            // line, severity and part of the message all agree. Reporting the same fault twice
            // would give 2 and fail.
            matches += p.file == folder.Path(fault.file) && p.line == fault.line && p.severity == fault.severity &&
                               p.message.find(fault.message) != std::string::npos
                           ? 1u
                           : 0u;
        }
        EXPECT_EQ(matches, 1u) << Describe(problems);
    }
}

TEST(ContentCheck, ProblemsComeSortedByFileAndLine)
{
    FixtureFolder folder("res_missing_file");
    // Three cases are stacked in one folder, with their faults in res.xml, layout_main.xml and
    // fx.pfx. Their counts in kFaults, 2 + 1 + 1, make the 4 expected below.
    fs::copy(fs::path(SNAPMAW_CHECK_FIXTURES) / "unknown_element", folder.Root(), fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    fs::copy(fs::path(SNAPMAW_CHECK_FIXTURES) / "pfx_out_of_range", folder.Root(), fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    std::vector<ContentProblem> problems;
    Tolva::CheckContentFolder(folder.Root().c_str(), Tolva::ContentCodeNames(), problems);
    ASSERT_EQ(problems.size(), 4u) << Describe(problems);
    for (size_t i = 1; i < problems.size(); ++i) {
        // Neighbours must rise by file name, or by line within one file, so fx.pfx comes before
        // layout_main.xml. Equal lines are allowed, and their order is left open.
        EXPECT_TRUE(problems[i - 1].file < problems[i].file ||
                    (problems[i - 1].file == problems[i].file && problems[i - 1].line <= problems[i].line))
            << Describe(problems);
    }
}

TEST(ContentCheck, OneFileIsCheckedAgainstTheFolderList)
{
    FixtureFolder folder("texture_not_listed");
    std::vector<ContentProblem> problems;
    EXPECT_EQ(Tolva::CheckContentFile(folder.Root().c_str(), "layout_main.xml", Tolva::ContentCodeNames(), problems),
              Tolva::kContentErrors);
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].line, 13);
    // Emptied so that the second check is judged by its own problems alone.
    problems.clear();
    // The folder still holds the faulty layout_main.xml, so a clean result shows that only the
    // named file is reported on.
    EXPECT_EQ(Tolva::CheckContentFile(folder.Root().c_str(), "fx.pfx", Tolva::ContentCodeNames(), problems),
              Tolva::kContentClean);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

} // namespace
