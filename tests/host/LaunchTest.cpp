// The host's start-up decisions: the command line, where content and the
// player's files live, and the remembered window place.
#include "host/Launch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

using namespace SnapmawHost;

namespace {

// The paths that exist as far as ChooseFolders can tell. The set outlives a test, so each test
// that chooses folders fills it first.
std::set<std::string> g_files;

// Paths are compared as plain text, so an entry must be spelled just as ChooseFolders builds it,
// with any ".." kept.
bool InFiles(const std::string &path) { return g_files.count(path) != 0; }

// Puts a program name in front, as main gets it. No null pointer follows the last argument, so the
// parser must stop at the count.
LaunchOptions Parse(std::initializer_list<const char *> args)
{
    std::vector<const char *> argv{"snapmaw"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(LaunchTest, CommandLineOptionsAndUnknownOnes)
{
    const LaunchOptions all = Parse({"--play", "--fullscreen", "--mute"});
    EXPECT_TRUE(all.play && all.fullscreen && all.mute);
    EXPECT_FALSE(all.help || all.version);
    EXPECT_TRUE(all.error.empty());
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
    const LaunchOptions none = Parse({});
    EXPECT_FALSE(none.play || none.fullscreen || none.mute || none.help || none.version);
    // Each of these follows a good option, so one bad argument is enough for an error; "--play=1"
    // shows that a name must match whole.
    for (const char *bad : {"--plya", "-x", "play", "", "--play=1"}) {
        EXPECT_FALSE(Parse({"--play", bad}).error.empty()) << bad;
    }
    EXPECT_NE(std::string(UsageText()).find("--fullscreen"), std::string::npos);
}

TEST(LaunchTest, BuildFolderKeepsEverythingBesideTheProgram)
{
    // Content is found in both layouts: the copy beside the program wins, and the data folder "/x"
    // then plays no part.
    g_files = {"/b/bin/res/res.xml", "/b/share/snapmaw/res/res.xml"};
    const Folders folders = ChooseFolders("/b/bin/", "/x", "/home/u", InFiles);
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.content, "/b/bin/");
    EXPECT_EQ(folders.documents, "/b/bin/docs/");
    // Neither layout: as from the build folder (the missing content shows later).
    g_files.clear();
    EXPECT_EQ(ChooseFolders("/b/bin", nullptr, "/home/u", InFiles).documents, "/b/bin/docs/");
}

TEST(LaunchTest, InstalledReadsTheShareFolderAndKeepsFilesInTheUsersDataFolder)
{
    g_files = {"/opt/s/bin/../share/snapmaw/res/res.xml"};
    struct Case {
        // Used only when it is an absolute path, otherwise .local/share under the home folder
        // takes its place. A slash already at the end is not doubled.
        const char *xdg;
        const char *home;
        const char *documents;
    } cases[] = {
        {"/data", "/home/u", "/data/snapmaw/"},
        {"/data/", "/home/u", "/data/snapmaw/"},
        {nullptr, "/home/u", "/home/u/.local/share/snapmaw/"},
        {"", "/home/u/", "/home/u/.local/share/snapmaw/"},
        {"relative/path", "/home/u", "/home/u/.local/share/snapmaw/"},
    };
    for (const Case &c : cases) {
        const Folders folders = ChooseFolders("/opt/s/bin/", c.xdg, c.home, InFiles);
        EXPECT_TRUE(folders.installed);
        EXPECT_EQ(folders.content, "/opt/s/bin/../share/snapmaw/");
        EXPECT_EQ(folders.documents, c.documents) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(LaunchTest, MakeFoldersCreatesParentsAndFailsOnAFile)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/snapmaw-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    EXPECT_TRUE(MakeFolders(root + "/a/b/c/"));
    EXPECT_TRUE(MakeFolders(root + "/a/b/c"));
    struct stat info;
    EXPECT_EQ(stat((root + "/a/b/c").c_str(), &info), 0);
    FILE *file = std::fopen((root + "/plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_FALSE(MakeFolders(root + "/plain"));
    EXPECT_FALSE(MakeFolders(root + "/plain/below"));
    // The reason the player's folder cannot be used names what is in the way.
    EXPECT_EQ(FolderProblem(root + "/a/b/c/"), "");
    EXPECT_EQ(FolderProblem(root + "/plain/"), "it is a file, not a folder");
    EXPECT_EQ(FolderProblem(root + "/plain/snapmaw/"), "a file stands where one of its parent folders should be");
    // rmdir removes only empty folders, so the file goes first and the folders follow from the
    // deepest up to the root.
    unlink((root + "/plain").c_str());
    for (const char *folder : {"/a/b/c", "/a/b", "/a", ""}) {
        rmdir((root + folder).c_str());
    }
}

TEST(LaunchTest, PathsAreShownAsTypedWhereTheProgramStarted)
{
    struct Case {
        const char *path;
        const char *current;
        const char *start;
        const char *shown;
    };
    // A relative path is joined to the current folder, then the start folder is cut off the front:
    // /src/snapmaw/build/bin/res/ less /src/snapmaw/ is build/bin/res/. A path outside the start
    // folder is shown in full, and the cut must fall at a slash.
    const Case cases[] = {
        {"./res/", "/src/snapmaw/build/bin", "/src/snapmaw", "build/bin/res/"},
        {"./res/", "/src/snapmaw/build/bin/", "/src/snapmaw/build/bin", "res/"},
        {"./res/", "/opt/snapmaw/bin", "/home/ann", "/opt/snapmaw/bin/res/"},
        {"/usr/share/snapmaw/res/", "/usr/bin", "/usr/share", "snapmaw/res/"},
        {"res/", "/src/snapmawx", "/src/snapmaw", "/src/snapmawx/res/"}, // a name that only begins alike
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShownPath(c.path, c.current, c.start), c.shown) << c.path << " in " << c.current;
    }
}

TEST(LaunchTest, AHeldKeyActsOnceUntilReleased)
{
    HeldKeys keys;
    const int esc = 0xff1b;
    const int f11 = 0xffc8;
    EXPECT_TRUE(keys.Press(esc));
    EXPECT_FALSE(keys.Press(esc)) << "a repeat of the held key";
    EXPECT_FALSE(keys.Press(esc));
    EXPECT_TRUE(keys.Press(f11)) << "another key acts while the first is held";
    // Only this key is let go; f11 still counts as held, so its next press is refused until
    // ReleaseAll.
    keys.Release(esc);
    EXPECT_TRUE(keys.Press(esc));
    EXPECT_FALSE(keys.Press(f11));
    keys.ReleaseAll();
    EXPECT_TRUE(keys.Press(f11));
    EXPECT_TRUE(keys.Press(esc));
}

TEST(LaunchTest, WindowPlaceRoundTripsAndRejectsDamagedText)
{
    WindowPlace place;
    ASSERT_TRUE(ParseWindowPlace(FormatWindowPlace({-20, 40, 427, 640}).c_str(), place));
    EXPECT_EQ(place.x, -20);
    EXPECT_EQ(place.y, 40);
    EXPECT_EQ(place.width, 427);
    EXPECT_EQ(place.height, 640);
    // Among those refused are too few numbers, letters, a width too small or negative, a height
    // too large, a number beyond 64 bits and a position out of range.
    for (const char *bad : {"", "1 2 3", "a b c d", "0 0 10 640", "0 0 640 99999", "0 0 -640 960",
                            "99999999999999999999 0 640 960", "40000 0 640 960"}) {
        // Filled beforehand to show that a failed parse leaves the caller's place as it was.
        WindowPlace kept{1, 2, 300, 400};
        EXPECT_FALSE(ParseWindowPlace(bad, kept)) << bad;
        EXPECT_EQ(kept.width, 300) << bad;
    }
    EXPECT_FALSE(ParseWindowPlace(nullptr, place));
}
