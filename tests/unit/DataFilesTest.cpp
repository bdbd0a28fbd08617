/*
 * Exercises path building, whole-file reading, the resource list and its registry, the settings
 * file and the high score file, mostly against real files in a scratch folder. DataFolder sends
 * report lines to g_reports, so a test can compare what was loaded with what was said about it.
 * Repeated reports are suppressed, which is why ForgetReports clears the reporter's memory
 * together with the collected lines. Settings objects often sit in an inner scope because their
 * destructor writes the file too, and the text on the disk is compared after that.
 */
#include "engine/data/FileData.h"
#include "engine/data/HighScores.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"
#include "engine/core/Report.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tolva;
namespace fs = std::filesystem;

namespace {

// CollectReport is a free function with no access to the fixture, so the lines live at namespace
// scope and SetUp has to empty them for each test.
std::vector<std::string> g_reports;

void CollectReport(const char *line)
{
    // Makes a copy, so the line need not outlive the call.
    g_reports.emplace_back(line);
}

// Runs a test inside a fresh folder with res/ and docs/, as the program's own
// folder would be. Reports are collected instead of printed.
class DataFolder : public TestSupport::ResourceFolderTest {
protected:
    void SetUp() override
    {
        g_reports.clear();
        ResetReports();
        // Reported looks for this name at the start of a line; change both together.
        SetReportProgram("snapmaw");
        SetReportSink(CollectReport);
    }
    void TearDown() override
    {
        // Tests outside this fixture must not write into g_reports or report under its program
        // name. The reset keeps a message remembered here from silencing the same one in a later
        // test.
        SetReportSink(nullptr);
        SetReportProgram("tolva");
        ResetReports();
    }
    // Forgets the reports so far, also those that would not be printed twice.
    static void ForgetReports()
    {
        g_reports.clear();
        ResetReports();
    }
    // Whether exactly one report names `subject` and says `words`.
    static bool Reported(const std::string &subject, const std::string &words)
    {
        // Counting instead of stopping at the first match makes a repeated line fail just like a
        // missing one.
        int found = 0;
        for (const std::string &line : g_reports) {
            // rfind with position 0 matches at the start only. The colon and space after the
            // subject are part of the match, so a line about docs/settings.xml:3 does not count
            // for docs/settings.xml.
            if (line.rfind("snapmaw: " + subject + ": ", 0) == 0 && line.find(words) != std::string::npos) {
                ++found;
            }
        }
        return found == 1;
    }
    static std::string Reports()
    {
        std::string all;
        for (const std::string &line : g_reports) {
            all += line + "\n";
        }
        return all;
    }
};

// A file of `size` bytes that takes no room on the disk.
void Sparse(const char *path, off_t size)
{
    // The ASSERT macros return from this helper only, which is why it must be void; the calling
    // test goes on after a failure here.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

std::string SettingsText(const char *sound, const char *music)
{
    // The exact text a save produces: fixed order, no line breaks, and all switches but sound and
    // music at 1. Tests compare whole files with it, so a change to the written format has to be
    // made here as well.
    return std::string("<settings><sound value=\"") + sound + "\"/><music value=\"" + music +
           "\"/><online_highscores value=\"1\"/><button_mode value=\"1\"/><setting1 value=\"1\"/>"
           "<setting2 value=\"1\"/><setting3 value=\"1\"/><setting4 value=\"1\"/><setting5 value=\"1\"/>"
           "</settings>";
}

} // namespace

TEST(Paths, BuildPutsTheKindsFolderInFront)
{
    PathBuilder *paths = PathBuilder::Instance();
    EXPECT_STREQ(paths->Build("res.xml", PathKind_Resource).CStr(), "./res/res.xml");
    EXPECT_STREQ(paths->Build("settings.xml", PathKind_Document).CStr(), "./docs/settings.xml");
    EXPECT_STREQ(paths->Build("/abs/file.png", PathKind_Full).CStr(), "/abs/file.png");
    const StringDyn &first = paths->Build("a", PathKind_Resource);
    paths->Build("b", PathKind_Document);
    EXPECT_STREQ(first.CStr(), "./docs/b"); // every build overwrites the one result
    // An unknown kind puts no folder in front.
    EXPECT_STREQ(paths->Build("x", 99).CStr(), "x");
}

TEST(Paths, FileTypesAndFolders)
{
    // Case is ignored and the last extension decides, so a.png.wav is a WAV. A name without a dot,
    // with nothing after the dot or with an extension not known gives Other.
    const std::pair<const char *, FileType> types[] = {
        {"a.png", FileType_Png},   {"A.PNG", FileType_Png},    {"photo.JPEG", FileType_Jpeg},
        {"photo.jpg", FileType_Jpeg}, {"song.ogg", FileType_Ogg}, {"x.mp3", FileType_Mp3},
        {"clip.m4v", FileType_Mp4}, {"a.png.wav", FileType_Wav}, {"noext", FileType_Other},
        {"a.txt", FileType_Other}, {"doc.pdf", FileType_Pdf},   {"a.", FileType_Other},
    };
    for (const auto &t : types) {
        EXPECT_EQ(FileTypeOf(t.first), t.second) << t.first;
    }

    // The cut comes after the last separator of either kind, which is kept: a/b\c becomes a/b\.
    // Without a separator nothing is left.
    const std::pair<const char *, const char *> strips[] = {
        {"models\\croc\\snapmaw.obj", "models\\croc\\"},
        {"./res/snapmaw.obj", "./res/"},
        {"a/b\\c", "a/b\\"},
        {"snapmaw.obj", ""},
    };
    for (const auto &s : strips) {
        StringDyn path(s.first);
        StripFileName(path);
        EXPECT_STREQ(path.CStr(), s.second) << s.first;
    }
}

TEST_F(DataFolder, FileDataReadsWholeFilesOrNothing)
{
    // The explicit length keeps the zero byte and the c behind it; built from the bare literal,
    // the string would end after ab.
    Write("res/data.bin", std::string("ab\0c", 4));
    Write("res/empty.png", "");
    FileData data("data.bin", PathKind_Resource);
    EXPECT_EQ(data.Size(), 4u);
    EXPECT_EQ(data.Data()[2], 0);
    EXPECT_EQ(data.Data()[4], 0); // the terminating zero after the contents
    EXPECT_STREQ(data.Path().CStr(), "./res/data.bin");
    EXPECT_EQ(data.RefCount(), 1);

    FileData empty("empty.png", PathKind_Resource);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.Type(), FileType_Png);
    // A missing file, an empty one and a folder all answer size 0, and the text of a missing file
    // is an empty string, not null.
    FileData missing("missing.wav", PathKind_Resource);
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_STREQ(missing.Text(), "");
    FileData folder("res", PathKind_Full);
    EXPECT_EQ(folder.Size(), 0u);

    EXPECT_TRUE(FileExists("./res/data.bin"));
    EXPECT_FALSE(FileExists("./res/missing.wav"));
    // A folder that already exists counts as success; a plain file in its place does not.
    EXPECT_TRUE(MakeFolder("./docs/"));
    EXPECT_TRUE(MakeFolder("./new"));
    EXPECT_TRUE(fs::is_directory("new"));
    EXPECT_FALSE(MakeFolder("./res/data.bin"));
}

TEST_F(DataFolder, PipesFoldersAndOversizedFilesAreRefusedWithAWord)
{
    // A reader that waited for a writer would hang here; the alarm ends the
    // test program instead of letting it hang for good.
    alarm(20);
    ASSERT_EQ(mkfifo("res/pipe.xml", 0644), 0);
    ASSERT_EQ(mkfifo("docs/settings.xml", 0644), 0);
    // Cut down to 32 bits, this size would be 1, so a reader that narrowed the length before
    // checking it would take the file for a tiny one and let it through.
    Sparse("res/huge.xml", (off_t(4) << 30) + 1); // past what any 32-bit length holds
    // One byte over 16 MiB: refused under the text limit but read under the media limit in the
    // cases below, so the limit comes from the caller and not from the extension.
    Sparse("res/big.xml", (off_t(16) << 20) + 1);
    Sparse("res/big.png", (off_t(256) << 20) + 1);
    Sparse("docs/highscores.dat", (off_t(1) << 20) + 1);
    Write("res/fits.xml", "<l/>");
    fs::create_directory("res/folder.xml");

    struct Case {
        const char *path;
        size_t limit;
        const char *words; // null: read
    };
    const Case cases[] = {
        {"res/pipe.xml", kFileLimit_Text, "not a regular file"},
        {"docs/settings.xml", kFileLimit_Document, "not a regular file"},
        {"res/huge.xml", kFileLimit_Media, "too large"},
        {"res/big.xml", kFileLimit_Text, "too large"},
        {"res/big.xml", kFileLimit_Media, nullptr},
        {"docs/highscores.dat", kFileLimit_Document, "too large"},
        {"res/folder.xml", kFileLimit_Text, "is a folder"},
        {"res/fits.xml", kFileLimit_Document, nullptr},
    };
    for (const Case &c : cases) {
        ForgetReports();
        // The text starts filled and the status starts as Ok, so the checks after a refusal pass
        // only if the call itself cleared the one and set the other.
        StringDyn text("before");
        FileRead_Status status = FileRead_Ok;
        EXPECT_EQ(text.LoadFromFile(c.path, c.limit, &status), c.words == nullptr) << c.path;
        if (c.words != nullptr) {
            EXPECT_EQ(status, FileRead_Failed) << c.path;
            EXPECT_TRUE(text.IsEmpty());
            EXPECT_TRUE(Reported(c.path, c.words)) << c.path << ": " << Reports();
        }
    }

    // The same for bytes, with each kind's limit.
    ForgetReports();
    FileData pipe("res/pipe.xml", PathKind_Full);
    EXPECT_EQ(pipe.Size(), 0u);
    EXPECT_EQ(pipe.Status(), FileRead_Failed);
    // No limit is passed here, yet one applies: 256 MiB and one byte are refused.
    FileData big("res/big.png", PathKind_Full);
    EXPECT_EQ(big.Size(), 0u);
    FileData bigText("res/big.xml", PathKind_Full, kFileLimit_Text);
    EXPECT_EQ(bigText.Size(), 0u);
    // Missing is a status apart from Failed, so a caller can treat an absent file as normal and a
    // refused one as a fault.
    FileData missing("res/missing.png", PathKind_Full);
    EXPECT_EQ(missing.Status(), FileRead_Missing);
    EXPECT_TRUE(Reported("res/pipe.xml", "not a regular file")) << Reports();
    EXPECT_TRUE(Reported("res/big.png", "too large")) << Reports();
    EXPECT_TRUE(Reported("res/big.xml", "too large")) << Reports();
    EXPECT_EQ(g_reports.size(), 3u) << "a missing file is the caller's to report: " << Reports();

    // Settings and high scores read through a pipe or a huge file keep their defaults.
    Settings settings("docs/settings.xml");
    EXPECT_TRUE(settings.IsOn(Setting_Music));
    HighScores scores("docs/highscores.dat");
    scores.Setup(1, 2, 4);
    EXPECT_EQ(scores.Table(0).Entry(0).Score(), 0u);
    // Cancels the alarm, which would otherwise end the whole test program during a later test.
    alarm(0);
}

TEST_F(DataFolder, MissingAndDamagedContentIsReportedOnce)
{
    Write("res/res.xml",
          "<res><textures><item value='gone.png'/><item value='bad.png'/></textures>"
          "<fonts><item value='bad.ttf'/></fonts></res>");
    Write("res/bad.png", "not a picture");
    Write("res/bad.ttf", "not a font");
    Resources *registry = Resources::Instance();
    // An entry whose file is gone is reported but does not make the list fail.
    ASSERT_TRUE(registry->LoadList());
    EXPECT_TRUE(Reported("./res/gone.png", "cannot be found")) << Reports();
    ASSERT_NE(registry->Find(HashName("bad")), nullptr);
    // The registry tries again on every request; the report stays one line.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(registry->Find(HashName("bad"))->Load());
    }
    EXPECT_TRUE(Reported("./res/bad.png", "could not be loaded as an image")) << Reports();
    // The entry stays registered while its file disappears, so the same path now fails for another
    // reason. That message gets through without ForgetReports, since only repeats of a line are
    // held back.
    fs::remove("res/bad.png");
    // Ids come from the file name without its extension, so bad stands for the picture and the
    // font alike. The path picks out the picture.
    Resource *bad = nullptr;
    for (unsigned i = 0; i < registry->Count(); ++i) {
        if (std::string((*registry)[i]->Path().CStr()) == "./res/bad.png") {
            bad = (*registry)[i];
        }
    }
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Load());
    EXPECT_TRUE(Reported("./res/bad.png", "is missing")) << Reports();

    fs::remove("res/res.xml");
    EXPECT_FALSE(registry->LoadList());
    EXPECT_TRUE(Reported("./res/res.xml", "is missing")) << Reports();
}

// A broken list, settings or score file is named once with its line; what was
// read before the fault is kept.
TEST_F(DataFolder, BrokenDocumentsAreNamedOnceAtTheirLine)
{
    Write("res/res.xml", "<res>\n<textures><item value='a.png'/>\n<item value='b.png'>\n</textures></res>");
    Write("res/a.png", "x");
    Write("res/b.png", "x");
    Resources *registry = Resources::Instance();
    EXPECT_FALSE(registry->LoadList());
    EXPECT_NE(registry->Find(HashName("a")), nullptr);
    EXPECT_NE(registry->Find(HashName("b")), nullptr);
    EXPECT_TRUE(Reported("./res/res.xml:4", "end tag </textures> does not match <item> of line 3")) << Reports();
    ForgetReports();
    Write("res/res.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11));
    EXPECT_FALSE(registry->LoadList());
    EXPECT_EQ(registry->Count(), 0u);
    EXPECT_TRUE(Reported("./res/res.xml:1", "bytes that are not UTF-8")) << Reports();
    EXPECT_EQ(g_reports.size(), 1u) << Reports();

    ForgetReports();
    // The text breaks off inside the second entry's name, after its score of 70 is complete. If
    // that half-read entry counted, 70 would rank first; finding 50 at the top shows that it was
    // dropped whole.
    Write("docs/highscores.dat", "<highscores><table value=\"0\">\n"
                                 "<entry><score value=\"50\"/><name value=\"Ann\"/></entry>\n"
                                 "<entry><score value=\"70\"/><name value=\"Bo");
    HighScores scores("docs/highscores.dat");
    scores.Setup(1, 3, 16);
    EXPECT_EQ(scores.Table(0).Entry(0).Score(), 50u);
    EXPECT_TRUE(Reported("docs/highscores.dat:3", "the text ends inside a tag; the scores read before it are kept"))
        << Reports();
    EXPECT_EQ(g_reports.size(), 1u) << Reports();

    // A documents folder that is a file holds no settings: the first start,
    // with no word about a settings file that is not there.
    ForgetReports();
    // A path below a plain file fails as "not a directory" rather than "no such file", and both
    // have to count as missing. The save that Set starts cannot succeed here either, and it is
    // expected to stay silent too.
    Write("docs/file", "not a folder");
    {
        Settings settings("docs/file/settings.xml");
        EXPECT_TRUE(settings.IsOn(Setting_Music));
        settings.Set(Setting_Music, false);
    }
    EXPECT_TRUE(g_reports.empty()) << Reports();
    EXPECT_FALSE(fs::exists("docs/file.bad"));
}

TEST_F(DataFolder, ResourceListSectionsItemsAndParameters)
{
    // One letter of content will do, because listing a file needs it to exist and not to decode;
    // the failed Load further down shows the difference.
    for (const char *file : {"crocodile.png", "a.png", "b.png", "c.png", "chomp.wav", "theme.ogg"}) {
        Write(std::string("res/") + file, "x");
    }
    Write("res/res.xml",
          "<resources>\n"
          "  <item value=\"outside.png\"/>\n"
          "  <textures>\n"
          "    <param id=\"filter\" value=\"nearest\"/>\n"
          "    <item value=\"Crocodile.PNG\"/>\n"
          "    <item value=\"a.png\"><param id=\"filter\" value=\"trilinear_mipmap\"/></item>\n"
          "    <item value=\"b.png\" id=\"second\"><param id=\"repeat\" value=\"clamp\"/></item>\n"
          "    <item value=\"missing.png\"><param id=\"filter\" value=\"bilinear\"/></item>\n"
          "    <item value=\"c.png\" id=\"second\"/>\n"
          "  </textures>\n"
          "  <item value=\"a.png\" id=\"after\"/>\n"
          "  <sounds><item value=\"chomp.wav\"/></sounds>\n"
          "  <music><item value=\"theme.ogg\"/></music>\n"
          "</resources>\n");
    Resources *registry = Resources::Instance();
    ASSERT_TRUE(registry->LoadList());
    // Nine items are listed. The two outside any section and the one without a file fall away,
    // which leaves six; c.png counts although its id is already taken.
    ASSERT_EQ(registry->Count(), 6u);

    const NameHash filter = HashName("filter");
    Resource *croc = registry->Find(HashName("Crocodile"));
    ASSERT_NE(croc, nullptr);
    EXPECT_EQ(croc->Kind(), ResourceKind_Texture);
    EXPECT_STREQ(croc->Path().CStr(), "./res/crocodile.png");
    EXPECT_EQ(croc->Params()[0].id, filter);
    EXPECT_EQ(croc->Params()[0].value, HashName("nearest"));
    // An id of 0 marks an unused slot, so the section's default is the one parameter here.
    EXPECT_EQ(croc->Params()[1].id, 0u);

    Resource *a = registry->Find(HashName("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Params()[0].value, HashName("trilinear_mipmap")); // replaces the default here only
    EXPECT_EQ(a->Params()[1].id, 0u);

    Resource *second = registry->Find(HashName("second"));
    EXPECT_STREQ(second->Path().CStr(), "./res/b.png"); // the first of two with one id
    // The section's filter keeps slot 0 and the item's own repeat is added behind it, since the
    // two ids differ.
    EXPECT_EQ(second->Params()[0].id, filter);
    EXPECT_EQ(second->Params()[1].id, HashName("repeat"));
    EXPECT_EQ(registry->Find(HashName("missing")), nullptr);
    EXPECT_EQ(registry->Find(HashName("outside")), nullptr);
    EXPECT_EQ(registry->Find(HashName("after")), nullptr);
    EXPECT_EQ(registry->Find(HashName("chomp"))->Kind(), ResourceKind_Sound);
    EXPECT_STREQ(registry->PathOf(HashName("theme")).CStr(), "./res/theme.ogg");
    // Compares addresses: an unknown id answers the shared EmptyString object itself, so the
    // reference stays valid.
    EXPECT_EQ(&registry->PathOf(HashName("nothing")), &EmptyString);
    // A file that does not decode never loads.
    EXPECT_FALSE(croc->Load());

    // A missing list empties the registry.
    fs::remove("res/res.xml");
    EXPECT_FALSE(registry->LoadList());
    EXPECT_EQ(registry->Count(), 0u);
}

TEST(ResourceParams, NinthParameterIsDroppedAndRepeatsReplace)
{
    // Ids 1 to 8 fill the slots in order, so id 3 sits at index 2. The ninth id finds no room and
    // is refused, while storing id 3 again overwrites its value, 30 to 33, even though the array
    // is full.
    ResourceParam params[kResourceParams];
    for (NameHash id = 1; id <= 8; ++id) {
        EXPECT_TRUE(StoreResourceParam(params, id, id * 10));
    }
    EXPECT_FALSE(StoreResourceParam(params, 9, 90));
    EXPECT_TRUE(StoreResourceParam(params, 3, 33));
    EXPECT_EQ(params[2].value, 33u);
    EXPECT_EQ(params[7].id, 8u);
}

namespace {

// A loadable object for the registry: a file starting with '!' fails to decode.
struct Thing : RefCounting {
    explicit Thing(NameHash id_) : id(id_) { ++made; }
    // Keeping the first value is enough to show that an entry's parameters reach the object it
    // builds.
    void SetParams(const ResourceParam (&params)[kResourceParams]) { firstParam = params[0].value; }
    // The size comes first, so an empty or unread file fails without a look at its first byte.
    bool Load(const FileData &file) { return file.Size() > 0 && file.Text()[0] != '!'; }
    void Invalidate() { ++invalidated; }
    NameHash id;
    NameHash firstParam = 0;
    // Static, so that the count goes on when an object is dropped and another is built for the
    // same entry.
    static int made;
    static int invalidated;
};
int Thing::made = 0;
int Thing::invalidated = 0;

} // namespace

TEST_F(DataFolder, EntriesLoadOnDemandAndUnloadWhenUnused)
{
    Write("res/good.thing", "ok");
    Write("res/bad.thing", "!broken");
    Resources *registry = Resources::Instance();
    auto *good = new TResource<Thing>(ResourceKind_Model, HashName("good"), "./res/good.thing");
    // Stored before the first Get, because that call builds the Thing and passes it the
    // parameters.
    StoreResourceParam(good->Params(), HashName("filter"), HashName("nearest"));
    registry->Add(good);
    registry->Add(new TResource<Thing>(ResourceKind_Model, HashName("bad"), "./res/bad.thing"));
    registry->Add(ResourceParser::MakeEntry(ResourceKind_Texture, HashName("tex"), "./res/good.thing"));

    // Reset after the entries are added, so the 1 expected below comes from the first Get alone.
    Thing::made = 0;
    {
        SmartPointer<Thing> first;
        first = registry->Get<Thing>("good");
        ASSERT_TRUE(first.IsSet());
        EXPECT_EQ(first->id, HashName("good"));
        EXPECT_EQ(first->firstParam, HashName("nearest"));
        EXPECT_EQ(registry->Get<Thing>("good"), first.Get()); // loaded once
        EXPECT_EQ(Thing::made, 1);
        // The entry and first each hold a reference, so the object is in use and stays. After the
        // scope the entry's reference is the last one, and the same call drops the object.
        registry->UnloadUnused(); // still held by the caller
        EXPECT_EQ(good->Object(), first.Get());
        // The entry passes the call on to the object it has loaded.
        good->Invalidate();
        EXPECT_EQ(Thing::invalidated, 1);
    }
    registry->UnloadUnused();
    EXPECT_EQ(good->Object(), nullptr);
    EXPECT_NE(registry->Get<Thing>("good"), nullptr);
    EXPECT_EQ(Thing::made, 2); // read again after being dropped

    EXPECT_EQ(registry->Get<Thing>("bad"), nullptr);
    EXPECT_EQ(registry->Get<Thing>("bad"), nullptr); // tried again, fails again
    EXPECT_EQ(registry->Get<Thing>("nothing"), nullptr);
    // An entry of another object type is never handed out as this one.
    EXPECT_EQ(registry->Get<Thing>("tex"), nullptr);
}

TEST_F(DataFolder, SettingsDefaultsReadingAndWriting)
{
    {
        Settings settings("docs/settings.xml");
        for (unsigned bit = 0; bit < Settings::kSwitches; ++bit) {
            EXPECT_TRUE(settings.IsOn(bit)) << Settings::Key(bit);
        }
    }
    // No switch was set, so this file comes from the destructor, with the defaults written out in
    // full.
    EXPECT_EQ(Read("docs/settings.xml"), SettingsText("1", "1"));

    // Sound is not named and keeps its default of on. The unknown volume is ignored, and it is
    // gone from the file after the next save.
    Write("docs/settings.xml", "<settings><music value=\"0\"/><volume value=\"0\"/></settings>");
    {
        Settings settings("docs/settings.xml");
        EXPECT_TRUE(settings.IsOn(Setting_Sound));
        EXPECT_FALSE(settings.IsOn(Setting_Music));
        EXPECT_EQ(settings.MusicFactor(), 0.0f);
        EXPECT_EQ(settings.SoundFactor(), 1.0f);
        // The three results match the state just before each call: music off, music on, sound on.
        EXPECT_FALSE(settings.Set(Setting_Music, true));
        EXPECT_TRUE(settings.Set(Setting_Music, false));
        EXPECT_TRUE(settings.Set(Setting_Sound, false));
    }
    EXPECT_EQ(Read("docs/settings.xml"), SettingsText("0", "0"));

    // Of these values just yes and 1 switch on. The others switch off even when they are empty or
    // read like a yes, unlike a key that is absent, which leaves the default.
    const std::pair<const char *, bool> values[] = {
        {"yes", true}, {"1", true}, {"on", false}, {"2", false}, {"", false},
    };
    for (const auto &v : values) {
        // Written anew in each round, because the Settings object of the round before saved its
        // own text over the file when it was destroyed.
        Write("docs/settings.xml", std::string("<settings><setting1 value=\"") + v.first + "\"/></settings>");
        Settings settings("docs/settings.xml");
        EXPECT_EQ(settings.IsOn(Setting_MultiPlayer), v.second) << v.first;
    }
    // The key is part of the file format and does not follow the constant's name. Changing it
    // would make existing files lose their value for this switch.
    EXPECT_STREQ(Settings::Key(Setting_MultiPlayer), "setting1");
}

// The bite's buzz is on until the player switches it off: also with a file
// written before the switch was offered, which does not name it.
TEST_F(DataFolder, VibrationIsOnUntilSwitchedOffAndStaysOff)
{
    EXPECT_STREQ(Settings::Key(Setting_Vibration), "setting3");
    Write("docs/settings.xml", "<settings><sound value=\"1\"/><music value=\"0\"/></settings>");
    {
        Settings settings("docs/settings.xml");
        EXPECT_TRUE(settings.IsOn(Setting_Vibration));
        EXPECT_TRUE(settings.Set(Setting_Vibration, false));
    }
    // A new object, so the switch can be off only because the file says so.
    Settings settings("docs/settings.xml");
    EXPECT_FALSE(settings.IsOn(Setting_Vibration));
    EXPECT_FALSE(settings.IsOn(Setting_Music));
    EXPECT_TRUE(settings.IsOn(Setting_Sound));
    EXPECT_TRUE(settings.IsOn(Setting_MultiPlayer));
}

TEST_F(DataFolder, SettingsAreSavedWhenASwitchChanges)
{
    Settings settings("docs/settings.xml");
    EXPECT_FALSE(fs::exists("docs/settings.xml")) << "reading alone writes nothing";
    settings.Set(Setting_Music, false);
    EXPECT_EQ(Read("docs/settings.xml"), SettingsText("1", "0")) << "saved at once, not only at the end";
    // Setting a switch to the value it has writes nothing (the options screen
    // does that on every frame).
    fs::remove("docs/settings.xml");
    settings.Set(Setting_Music, false);
    settings.Set(Setting_Sound, true);
    EXPECT_FALSE(fs::exists("docs/settings.xml"));
    // A real change writes the complete file again. Music is still off in it although the old file
    // was deleted, so the value comes from memory.
    settings.Set(Setting_Sound, false);
    EXPECT_EQ(Read("docs/settings.xml"), SettingsText("0", "0"));
}

TEST_F(DataFolder, AnUnreadableSettingsFileIsKeptAside)
{
    // Each is told in one line: what is wrong, where.
    struct Case {
        const char *name;
        // Puts the unreadable file in place. The lambdas below capture nothing, so they convert to
        // this plain pointer.
        void (*make)();
        // The path, followed by a line number where the text has a fault at a known place. A pipe,
        // a huge file or a well-formed document of another kind has none.
        const char *subject;
        const char *said;
    };
    const Case cases[] = {
        {"garbage", [] { Write("docs/settings.xml", std::string("\x00\x01<<bin", 7)); }, "docs/settings.xml:1",
         "a zero byte"},
        {"other xml", [] { Write("docs/settings.xml", "<html><body>hello</body></html>"); }, "docs/settings.xml",
         "holds no settings; the defaults are used, and the file will be kept as docs/settings.xml.bad"},
        {"unbalanced tags", [] { Write("docs/settings.xml", "<settings>\n<sound value=\"0\">\n</settings>"); },
         "docs/settings.xml:3",
         "end tag </settings> does not match <sound> of line 2; the defaults are used, and the file will be kept as "
         "docs/settings.xml.bad"},
        {"cut", [] { Write("docs/settings.xml", "<settings><sound value=\"0\"/>\n<mus"); }, "docs/settings.xml:2",
         "the text ends inside a tag"},
        {"not UTF-8", [] { Write("docs/settings.xml", "<settings><sound value=\"\xFF\"/></settings>"); },
         "docs/settings.xml:1", "bytes that are not UTF-8"},
        {"pipe", [] { mkfifo("docs/settings.xml", 0644); }, "docs/settings.xml", "is not a regular file"},
        {"huge", [] { Sparse("docs/settings.xml", off_t(4) << 30); }, "docs/settings.xml", "is too large"},
    };
    for (const Case &c : cases) {
        fs::remove("docs/settings.xml");
        fs::remove("docs/settings.xml.bad"); // a pipe from the case before would block the write
        Write("docs/settings.xml.bad", "an older unreadable file");
        c.make();
        // Looks at the file without opening it, since opening the pipe could block. The type is
        // compared with that of the .bad file later, which tells a renamed pipe from a copy of its
        // contents.
        const fs::file_status before = fs::symlink_status("docs/settings.xml");
        // Needed in each round: the same path is used throughout, and the check at the end counts
        // exactly one line.
        ForgetReports();
        {
            Settings settings("docs/settings.xml");
            EXPECT_TRUE(settings.IsOn(Setting_Music)) << c.name;
            EXPECT_TRUE(Reported(c.subject, c.said)) << c.name << Reports();
            // The report is expected before this first save, while the .bad file is checked after
            // it.
            settings.Set(Setting_Music, false);
        }
        EXPECT_EQ(fs::symlink_status("docs/settings.xml.bad").type(), before.type()) << c.name;
        // Only a regular file has a size to compare. The older .bad file held 24 characters, so
        // another size shows that it was replaced.
        if (before.type() == fs::file_type::regular) {
            EXPECT_NE(fs::file_size("docs/settings.xml.bad"), std::string("an older unreadable file").size())
                << c.name << ": one generation, the newest";
        }
        // Sound is 1 even in the cases whose text sets it to 0 before the fault. Unlike scores,
        // settings from a damaged file are not taken over in part.
        EXPECT_EQ(Read("docs/settings.xml"), SettingsText("1", "0")) << c.name;
        EXPECT_EQ(g_reports.size(), 1u) << c.name << Reports();
    }

    // A readable file is never moved aside.
    fs::remove("docs/settings.xml.bad");
    {
        Settings settings("docs/settings.xml");
        settings.Set(Setting_Sound, false);
    }
    EXPECT_FALSE(fs::exists("docs/settings.xml.bad"));
}

TEST_F(DataFolder, TemporariesLeftByAnInterruptedSaveAreRemoved)
{
    // A temporary is the settings file's name, a dot and exactly six letters or digits.
    const char *const leftovers[] = {"docs/settings.xml.a1B2c3", "docs/settings.xml.ZZZZZZ"};
    // Near misses that have to stay: an ending of three characters, one of five, one with a dash,
    // a temporary of another file, and the settings file itself.
    const char *const others[] = {"docs/settings.xml.bad", "docs/settings.xml.a1B2c", "docs/settings.xml.a1-2c3",
                                  "docs/notes.xml.a1B2c3", "docs/settings.xml"};
    for (const char *path : leftovers) {
        Write(path, "<settings><so");
    }
    for (const char *path : others) {
        Write(path, "<settings/>");
    }
    // Opening the settings does the cleaning; no save is needed for it.
    Settings settings("docs/settings.xml");
    for (const char *path : leftovers) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const char *path : others) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
}

TEST_F(DataFolder, FailedSettingsSaveKeepsTheOldFile)
{
    const std::string old = SettingsText("1", "0");
    Write("docs/settings.xml", old);
    // The limit set below holds for the whole process, and an ordinary process cannot raise a
    // lowered hard limit again, so the failing save runs in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit smaller than the text: every write of the new file fails.
        signal(SIGXFSZ, SIG_IGN);
        // 16 bytes is far less than the settings text. With SIGXFSZ ignored, a write past the
        // limit returns the error "File too large" instead of killing the child.
        struct rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        Settings *settings = new Settings("docs/settings.xml");
        settings->Set(Setting_Sound, false);
        const bool saved = settings->Save();
        // _exit skips destructors and exit handlers, so cleaning up the folder and the test output
        // stay with the parent. Both Set and Save fail here, yet one report is expected; code 2
        // stands for none or several.
        _exit(saved ? 1 : Reported("docs/settings.xml", "could not be saved: File too large") ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed (1), with one message (2)";
    EXPECT_EQ(Read("docs/settings.xml"), old);
    // The one entry in docs has to be settings.xml itself.
    EXPECT_EQ(std::distance(fs::directory_iterator("docs"), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(DataFolder, SettingsSurviveBeingKilledDuringSaves)
{
    // Every change is saved, so any of the four combinations may be on the
    // disk; never a mix or a half-written file.
    const std::string whole[] = {SettingsText("1", "0"), SettingsText("0", "1"), SettingsText("0", "0"),
                                 SettingsText("1", "1")};
    Write("docs/settings.xml", whole[0]);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Settings *settings = new Settings("docs/settings.xml");
            for (;;) {
                // Each Set saves, so the two toggles walk through all four states: from sound 1
                // and music 0 to 0/0, 0/1, 1/1 and back to 1/0. A later round starts from whatever
                // state the kill left on the disk.
                settings->Set(Setting_Sound, !settings->IsOn(Setting_Sound));
                settings->Set(Setting_Music, !settings->IsOn(Setting_Music));
                settings->Save();
            }
        }
        // The wait grows from 2 ms to 18.5 ms over the twelve rounds, so the kills land at
        // different points of loading and saving.
        usleep(2000 + round * 1500);
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing writes while the file is read.
        waitpid(child, nullptr, 0);
        const std::string now = Read("docs/settings.xml");
        EXPECT_NE(std::find(std::begin(whole), std::end(whole), now), std::end(whole)) << "round " << round << ": " << now;
    }
    // Whatever temporary file a kill left behind is gone after the next start.
    Settings settings("docs/settings.xml");
    EXPECT_EQ(std::distance(fs::directory_iterator("docs"), fs::directory_iterator()), 1);
}

TEST_F(DataFolder, HighScoresAreRankedWhenRead)
{
    Write("docs/highscores.dat",
          "<highscores>"
          "<table value=\"0\">"
          "<entry><score value=\"50\"/><date value=\"100\"/><name value=\"Ann\"/></entry>"
          "<entry><score value=\"70\"/><date value=\"100\"/><name value=\"Bob\"/></entry>"
          "<entry><score value=\"60\"/><date value=\"300\"/><name value=\"Cy &quot;the&quot; Great and more\"/></entry>"
          "<entry><score value=\"60\"/><date value=\"200\"/><name value=\"Dee\"/></entry>"
          "</table>"
          "<table value=\"3\"><entry><score value=\"999\"/></entry></table>"
          "</highscores>");
    HighScores scores("docs/highscores.dat");
    // Three tables, 0 to 2, of ten entries with names of up to 16 characters. The file's table 3
    // has no place among them, and its 999 goes nowhere.
    scores.Setup(3, 10, 16);
    ASSERT_EQ(scores.TableCount(), 3u);
    const HighScoreTable &table = scores.Table(0);
    ASSERT_EQ(table.Count(), 10u);
    // The file holds 50, 70, 60, 60. Ranked, 70 leads, the two 60s are ordered by date, 200 before
    // 300, and 50 comes last.
    EXPECT_EQ(table.Entry(0).Score(), 70u);
    EXPECT_STREQ(table.Entry(1).Name(), "Dee"); // same score, older first
    // The 16 characters are counted after &quot; has been turned into a single quote: nine up to
    // the blank before Great, five for Great, then a blank and the a.
    EXPECT_STREQ(table.Entry(2).Name(), "Cy 'the' Great a"); // cut to 16, quotes replaced
    EXPECT_EQ(table.Entry(3).Score(), 50u);
    // The four entries read fill slots 0 to 3; the rest keep their placeholder.
    for (unsigned i = 4; i < 10; ++i) {
        EXPECT_EQ(table.Entry(i).Score(), 0u);
        EXPECT_STREQ(table.Entry(i).Name(), "No entry");
    }
    EXPECT_STREQ(scores.Table(1).Entry(0).Name(), "No entry");

    // A second Setup neither rebuilds nor reloads.
    fs::remove("docs/highscores.dat");
    scores.Setup(1, 2, 4);
    EXPECT_EQ(scores.TableCount(), 3u);
    EXPECT_EQ(scores.Table(0).Entry(0).Score(), 70u);
}

TEST(HighScoreTable, RankedAndDirectInsertions)
{
    HighScoreTable table;
    table.Setup(0, 3, 8);
    // With -1 the table finds the place itself and answers the rank counted from 1, or 0 if the
    // entry is not kept. The order goes 10, then 30 10, then 30 20 10; the newer 20 lands below
    // the older one and pushes 10 out of the three slots.
    EXPECT_EQ(table.Add(10, 5, "a", -1), 1u);
    EXPECT_EQ(table.Add(30, 5, "b", -1), 1u);
    EXPECT_EQ(table.Add(20, 5, "c", -1), 2u);
    EXPECT_EQ(table.Add(20, 9, "newer", -1), 3u); // ties on score, newer: below
    EXPECT_EQ(table.Add(1, 5, "low", -1), 0u);    // below every kept entry
    EXPECT_STREQ(table.Entry(0).Name(), "b");
    EXPECT_STREQ(table.Entry(1).Name(), "c");
    EXPECT_STREQ(table.Entry(2).Name(), "newer");

    // A last argument of 0 or more is the slot itself, so slot 2 answers rank 3, and a null name
    // becomes You. Slot 3 lies past the end and is refused.
    EXPECT_EQ(table.Add(5, 1, nullptr, 2), 3u); // direct placement, no re-ranking
    EXPECT_STREQ(table.Entry(2).Name(), "You");
    EXPECT_EQ(table.Add(5, 1, "x", 3), 0u);
    // Stays at the top with 7 points although a higher score stands below it, since direct
    // placement does not sort.
    EXPECT_EQ(table.Add(7, 0, "now", 0), 1u);
    EXPECT_GT(table.Entry(0).Date(), 1000000000u); // date 0 means now

    HighScores scores("/nonexistent/highscores.dat");
    EXPECT_EQ(scores.Add(0, 1, 1, "x", -1), 0u); // no tables yet
}
