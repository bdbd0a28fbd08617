/*
 * Checks a content folder by running the engine's own readers over it and collecting what they
 * report. A reader reports to a FileCheck, which stamps each problem with its file and holds back
 * the names the file uses. CheckUses then compares those names with the listing taken from res.xml
 * and marks the entries that were wanted. The folder check therefore has a fixed order: list,
 * listed files, models, layouts and particles, and last the entries nobody marked. Problems gather
 * in a local list that is sorted before it reaches the caller, and the status comes from that list
 * alone.
 */
#include "engine/app/ContentCheck.h"

#include "engine/audio/Song.h"
#include "engine/audio/Sound.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/WavefrontParser.h"
#include "engine/graphics/Texture.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutFromXML.h"
#include "engine/particles/ParticleEffect.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace Tolva {

namespace {

// One item of res.xml as written.
struct Listing {
    ResourceKind kind;
    std::string id;
    std::string fileName;
    int line;
    // Set when a model, layout or particle file asks for the entry; what stays false is reported
    // as unused unless the game's code names it.
    bool used;
};

// One name a file mentions, kept until the whole file is read, because a variable may be written
// further down than it is read.
struct Use {
    NameUse use;
    std::string name;
    int line;
};

const char *KindWord(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind_Texture:
        return "texture";
    case ResourceKind_Music:
        return "music";
    case ResourceKind_Sound:
        return "sound";
    case ResourceKind_Font:
        return "font";
    case ResourceKind_Model:
        return "model";
    case ResourceKind_None:
        break;
    }
    return "resource";
}

// Variables map to ResourceKind_None, which CheckUses takes as nothing to look up in the listing.
ResourceKind KindOfUse(NameUse use)
{
    switch (use) {
    case NameUse_Texture:
        return ResourceKind_Texture;
    case NameUse_Font:
        return ResourceKind_Font;
    case NameUse_Model:
        return ResourceKind_Model;
    case NameUse_Sound:
        return ResourceKind_Sound;
    case NameUse_Music:
        return ResourceKind_Music;
    case NameUse_VariableRead:
    case NameUse_VariableWritten:
        break;
    }
    return ResourceKind_None;
}

// Adds a slash only where one is needed: "data" and "data/" both give "data/a.png", and an empty
// folder gives the bare name.
std::string Join(const char *folder, const std::string &name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + name;
}

// Only the text is folded to lower case, so `tail` must be given in lower case. "MENU.XML" matches
// ".xml" since 'X' is 88 and 88 + 32 is 'x'; bytes outside A to Z are compared as they are.
bool EndsWith(const std::string &text, const char *tail)
{
    const size_t n = std::strlen(tail);
    if (text.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const char a = text[text.size() - n + i];
        if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != tail[i]) {
            return false;
        }
    }
    return true;
}

// The list ends at its null pointer; a null list counts as empty, so callers need not test for it.
bool InList(const char *const *list, const std::string &name)
{
    for (; list != nullptr && *list != nullptr; ++list) {
        if (name == *list) {
            return true;
        }
    }
    return false;
}

// Collects what one file's reader tells.
class FileCheck : public ResourceListCheck {
public:
    FileCheck(std::vector<ContentProblem> &problems, std::string file, std::vector<Listing> *listing = nullptr)
        : m_problems(problems), m_file(std::move(file)), m_listing(listing)
    {
    }

    void Problem(Severity severity, int line, const char *message) override
    {
        // The message is copied into the problem, so the reader may reuse its buffer afterwards.
        m_problems.push_back(ContentProblem{m_file, line, severity, message});
    }
    void Uses(NameUse use, const char *name, int line) override { m_uses.push_back(Use{use, name, line}); }
    void Listed(ResourceKind kind, const char *id, const char *fileName, int line) override
    {
        if (m_listing != nullptr) {
            m_listing->push_back(Listing{kind, id, fileName, line, false});
        }
    }

    const std::vector<Use> &Used() const { return m_uses; }

private:
    // Refers to the caller's list, which must outlive this object; several checks may append to
    // the same one.
    std::vector<ContentProblem> &m_problems;
    std::string m_file;
    // Null for readers whose listed items are not wanted; Listed then drops them.
    std::vector<Listing> *m_listing;
    std::vector<Use> m_uses;
};

// A registry entry that notes when it is asked for and never loads, so that
// reading models and layouts needs no GL and shows which entries they want.
template <class T>
class NotingEntry : public TResource<T> {
public:
    // `asked` stays the caller's and must live as long as the entry, since Load writes through it.
    NotingEntry(const Listing &listing, const char *path, bool *asked)
        : TResource<T>(listing.kind, HashName(listing.id.c_str()), path), m_asked(asked)
    {
    }
    bool Load() override
    {
        *m_asked = true;
        return false;
    }
    bool Reload() override { return false; }
    bool NotesOnly() const override { return true; }

private:
    // One element of the flag array in CheckContentFolder.
    bool *m_asked;
};

// The entry's object type has to follow the listed kind, hence one case for each. The caller owns
// the result until a registry takes it; ResourceKind_None gives null.
Resource *MakeNotingEntry(const Listing &listing, const char *path, bool *asked)
{
    switch (listing.kind) {
    case ResourceKind_Texture:
        return new NotingEntry<Texture2D>(listing, path, asked);
    case ResourceKind_Music:
        return new NotingEntry<Song>(listing, path, asked);
    case ResourceKind_Sound:
        return new NotingEntry<Sound>(listing, path, asked);
    case ResourceKind_Font:
        return new NotingEntry<Font>(listing, path, asked);
    case ResourceKind_Model:
        return new NotingEntry<Model>(listing, path, asked);
    case ResourceKind_None:
        break;
    }
    return nullptr;
}

// Reads res.xml of the folder into `listing`; answers whether it was read.
bool ReadListing(const char *folder, std::vector<ContentProblem> &problems, std::vector<Listing> &listing)
{
    const std::string path = Join(folder, "res.xml");
    FileCheck check(problems, path, &listing);
    StringDyn text;
    if (!text.LoadFromFile(path.c_str())) {
        check.Problem(Severity_Error, 0, "cannot be read");
        return false;
    }
    ResourceParser parser(nullptr, &check);
    // A parse fault is recorded but the answer is still true: items heard before the fault stay in
    // `listing`, so the later checks can work with them.
    if (!parser.Parse(text.CStr(), text.Length())) {
        check.Problem(Severity_Error, parser.ErrorLine(), parser.Error());
    }
    return true;
}

// Whether the engine's reader for the kind takes the file; `why` says what is wrong.
// Lines of a model outside the reader's subset become warnings at their line;
// a fault that leaves the model partial (which the game refuses) an error.
void NoteModelLine(const WavefrontParser::Notice &notice, void *user)
{
    // A check is made for each notice because the notice carries its own path, which becomes the
    // file of the problem. `user` must be the problem list given to SetNoticeHandler.
    FileCheck(*static_cast<std::vector<ContentProblem> *>(user), notice.path)
        .Problemf(notice.partial ? Severity_Error : Severity_Warning, notice.line, "%s", notice.what);
}

// `why` is set before the outcome is known, so it means something only when the answer is false.
// `problems` receives just the notices of a model's parser; reporting `why` is left to the caller.
bool ReadsAs(ResourceKind kind, const std::string &path, const char *&why, std::vector<ContentProblem> &problems)
{
    FileData file(path.c_str(), PathKind_Full);
    // Tested ahead of the kinds so that no decoder is handed an empty buffer.
    if (file.Size() == 0) {
        why = "is empty or cannot be read";
        return false;
    }
    switch (kind) {
    case ResourceKind_Texture: {
        Image image;
        if (file.Type() == FileType_Png) {
            why = "is not a PNG image the engine can decode";
            return DecodePng(file.Data(), file.Size(), image);
        }
        if (file.Type() == FileType_Jpeg) {
            why = "is not a colour JPEG image the engine can decode";
            return DecodeJpeg(file.Data(), file.Size(), image);
        }
        why = "is neither a PNG nor a JPEG image";
        return false;
    }
    case ResourceKind_Sound: {
        WavLayout layout;
        why = "is not a PCM WAV file with 1 or 2 channels";
        return ReadWavLayout(file.Data(), file.Size(), layout);
    }
    case ResourceKind_Music: {
        // Songs are opened for real, so the output goes to a sink that discards it and no sound
        // device is needed.
        UseSongAudioSink("fakesink");
        Song song(0);
        why = "cannot be played";
        const bool ok = song.OpenPath(path.c_str());
        // Closed whether or not opening worked, before the song goes out of scope.
        song.Close();
        return ok;
    }
    case ResourceKind_Font:
        why = "is not a font FreeType can read";
        return Font::CanRead(file);
    case ResourceKind_Model: {
        // Models are reference counted: Release gives up the one reference held here, so the model
        // is not deleted directly.
        Model *model = new Model(0);
        WavefrontParser parser;
        parser.SetNoticeHandler(NoteModelLine, &problems);
        const bool loaded = model->LoadFromFile(file, parser);
        model->Release();
        // Asked after loading, as the parser knows only then whether it failed. In that case the
        // details are already in `problems` through the notice handler, and this text points to
        // them.
        why = parser.Failed() ? "is only part of a model (see its errors); the game does not use it"
                              : "reads as a model without any mesh";
        return loaded;
    }
    case ResourceKind_None:
        break;
    }
    // Reached for ResourceKind_None only, which has no reader to disagree.
    return true;
}

// The listed files: each exists once and reads with its kind's reader.
void CheckListedFiles(const char *folder, std::vector<ContentProblem> &problems, const std::vector<Listing> &listing)
{
    FileCheck check(problems, Join(folder, "res.xml"));
    for (size_t i = 0; i < listing.size(); ++i) {
        const Listing &item = listing[i];
        for (size_t j = 0; j < i; ++j) {
            if (listing[j].kind == item.kind && listing[j].id == item.id) {
                check.Problemf(Severity_Warning, item.line,
                               "%s '%s' is listed again (first on line %d); this entry is never used",
                               KindWord(item.kind), item.id.c_str(), listing[j].line);
                break;
            }
        }
        const std::string path = Join(folder, item.fileName);
        struct stat info;
        // stat follows symbolic links, so a link to a regular file passes. `info` is filled only
        // on success, which is why `there` is tested before each look at it.
        const bool there = stat(path.c_str(), &info) == 0;
        if (!there || !S_ISREG(info.st_mode)) {
            const char *what = !there                  ? "does not exist"
                               : S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                                       : "is not a regular file";
            check.Problemf(Severity_Error, item.line, "%s file '%s' %s", KindWord(item.kind), item.fileName.c_str(),
                           what);
            // Skips the reader, which would add a second error for the same cause.
            continue;
        }
        const char *why = "";
        if (!ReadsAs(item.kind, path, why, problems)) {
            check.Problemf(Severity_Error, item.line, "%s file '%s' %s", KindWord(item.kind), item.fileName.c_str(), why);
        }
    }
}

// The names one file used: resources must be listed, variables it reads set
// by the file itself or by the game's code.
void CheckUses(FileCheck &check, std::vector<Listing> &listing, const ContentCodeNames &code)
{
    std::set<std::string> written;
    for (const Use &use : check.Used()) {
        if (use.use == NameUse_VariableWritten) {
            written.insert(use.name);
        }
    }
    std::set<std::string> warned;
    for (const Use &use : check.Used()) {
        if (use.use == NameUse_VariableRead) {
            // The insert comes last so that it runs only for a variable about to be reported; it
            // succeeds once for each name, which leaves one warning at the first read.
            if (written.count(use.name) == 0 && !InList(code.variables, use.name) && warned.insert(use.name).second) {
                check.Problemf(Severity_Warning, use.line,
                               "variable '%s' is read but neither this file nor the game's code sets it",
                               use.name.c_str());
            }
            continue;
        }
        const ResourceKind kind = KindOfUse(use.use);
        if (kind == ResourceKind_None) {
            continue;
        }
        bool found = false;
        // Goes on after a match so that repeated items of the same kind and id are all marked, and
        // a repeat is not reported as unused as well.
        for (Listing &item : listing) {
            if (item.kind == kind && item.id == use.name) {
                item.used = true;
                found = true;
            }
        }
        if (!found) {
            check.Problemf(Severity_Error, use.line, "%s '%s' is not listed in res.xml", KindWord(kind),
                           use.name.c_str());
        }
    }
}

void CheckLayout(const std::string &path, std::vector<ContentProblem> &problems, std::vector<Listing> &listing,
                 const ContentCodeNames &code)
{
    FileCheck check(problems, path);
    Layout layout(nullptr, nullptr);
    // The layout itself is thrown away; what counts is what `check` heard, so the load must be
    // finished before CheckUses looks at the names.
    LayoutFromXML::Load(&layout, path.c_str(), &check);
    CheckUses(check, listing, code);
}

void CheckParticles(const std::string &path, std::vector<ContentProblem> &problems, std::vector<Listing> &listing,
                    const ContentCodeNames &code)
{
    FileCheck check(problems, path);
    StringDyn text;
    if (!text.LoadFromFile(path.c_str())) {
        check.Problem(Severity_Error, 0, "cannot be read");
        return;
    }
    ParticleEffect_Combi effects;
    // Has to come before LoadText, or the reader would have nowhere to report while it reads.
    effects.SetCheck(&check);
    effects.LoadText(text.CStr(), text.Length());
    CheckUses(check, listing, code);
}

bool IsLayoutName(const std::string &name)
{
    return EndsWith(name, ".xml") && name != "res.xml";
}

// Warnings alone leave the status clean; a single error decides it.
int StatusOf(const std::vector<ContentProblem> &problems)
{
    for (const ContentProblem &problem : problems) {
        if (problem.severity == Severity_Error) {
            return kContentErrors;
        }
    }
    return kContentClean;
}

// By file and line; a problem said twice at one line (a macro used once
// whose body has the same fault twice) is said once.
void Sort(std::vector<ContentProblem> &problems)
{
    std::stable_sort(problems.begin(), problems.end(), [](const ContentProblem &a, const ContentProblem &b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    std::vector<ContentProblem> kept;
    for (ContentProblem &problem : problems) {
        bool seen = false;
        // Walks back over the kept problems of the same file and line, which sorting has put at
        // the end. Repeats need not be neighbours: A, B, A on one line becomes A, B.
        for (size_t i = kept.size(); i > 0 && kept[i - 1].file == problem.file && kept[i - 1].line == problem.line; --i) {
            seen = seen || (kept[i - 1].severity == problem.severity && kept[i - 1].message == problem.message);
        }
        if (!seen) {
            kept.push_back(std::move(problem));
        }
    }
    problems.swap(kept);
}

} // namespace

int CheckContentFolder(const char *folder, const ContentCodeNames &code, std::vector<ContentProblem> &problems)
{
    // Kept apart from `problems`, so whatever the caller already had there is neither sorted again
    // nor counted in the status.
    std::vector<ContentProblem> found;
    DIR *dir = folder != nullptr ? opendir(folder) : nullptr;
    if (dir == nullptr) {
        problems.push_back(ContentProblem{folder != nullptr ? folder : "", 0, Severity_Error,
                                          "the content folder cannot be read"});
        return kContentUnreadable;
    }
    std::vector<std::string> names;
    for (dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        // Leaves out "." and ".." along with hidden files.
        if (entry->d_name[0] != '.') {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    // readdir promises no order; sorting makes each run read the files in the same one.
    std::sort(names.begin(), names.end());

    std::vector<Listing> listing;
    // The answer is not needed: an unreadable res.xml is already in `found`, and the rest runs
    // with an empty listing, which makes every resource a file uses an error.
    ReadListing(folder, found, listing);
    CheckListedFiles(folder, found, listing);

    // From here on every listed entry only notes that it was asked for.
    Resources *registry = Resources::Instance();
    registry->Clear();
    // The trailing parentheses set all flags to false, and the extra element keeps the array from
    // being empty. It must not move while entries hold pointers into it.
    std::unique_ptr<bool[]> asked(new bool[listing.size() + 1]());
    for (size_t i = 0; i < listing.size(); ++i) {
        Resource *entry = MakeNotingEntry(listing[i], Join(folder, listing[i].fileName).c_str(),
                                          &asked[i]);
        // Add answers 0 when it does not take the entry, which then still belongs to this loop.
        if (entry != nullptr && registry->Add(entry) == 0) {
            delete entry;
        }
    }
    // Models ask for their materials' textures.
    for (const Listing &item : listing) {
        if (item.kind == ResourceKind_Model) {
            FileData file(Join(folder, item.fileName).c_str(), PathKind_Full);
            if (file.Size() > 0) {
                Model *model = new Model(0);
                // Loaded a second time only for its requests to the registry; its faults were told
                // by CheckListedFiles, so no notice handler is set here.
                model->LoadFromFile(file);
                model->Release();
            }
        }
    }
    // Copied before the layouts are read, because CheckUses sets `used` directly and this
    // assignment would wipe out its marks.
    for (size_t i = 0; i < listing.size(); ++i) {
        listing[i].used = asked[i];
    }

    for (const std::string &name : names) {
        if (IsLayoutName(name)) {
            CheckLayout(Join(folder, name), found, listing, code);
        } else if (EndsWith(name, ".pfx")) {
            CheckParticles(Join(folder, name), found, listing, code);
        }
    }
    // The entries point into `asked`, so they have to go before the function returns and frees it.
    registry->Clear();

    FileCheck resources(found, Join(folder, "res.xml"));
    for (const Listing &item : listing) {
        if (!item.used && !InList(code.resources, item.id)) {
            resources.Problemf(Severity_Warning, item.line, "%s '%s' is listed but nothing uses it",
                               KindWord(item.kind), item.id.c_str());
        }
    }
    Sort(found);
    problems.insert(problems.end(), found.begin(), found.end());
    return StatusOf(found);
}

// Unlike the folder check, this needs a folder that is not null. A file that is no layout,
// particle file or res.xml is judged through the items that list it; if none does, nothing is
// reported and the status is clean.
int CheckContentFile(const char *folder, const char *fileName, const ContentCodeNames &code,
                     std::vector<ContentProblem> &problems)
{
    std::vector<ContentProblem> found;
    std::vector<ContentProblem> ignored; // res.xml's own problems belong to a check of res.xml
    std::vector<Listing> listing;
    ReadListing(folder, ignored, listing);
    const std::string name(fileName);
    const std::string path = Join(folder, name);
    if (IsLayoutName(name)) {
        CheckLayout(path, found, listing, code);
    } else if (EndsWith(name, ".pfx")) {
        CheckParticles(path, found, listing, code);
    } else if (name == "res.xml") {
        found = ignored;
    } else {
        // Only the comparison with the listing uses the lower-case name, so "Logo.PNG" finds an
        // item "logo.png"; the file is opened under the name as given.
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        // Does not stop at a match: one file may be listed under several ids or kinds, and each
        // kind has its own reader.
        for (const Listing &item : listing) {
            const char *why = "";
            if (item.fileName == lower && !ReadsAs(item.kind, path, why, found)) {
                FileCheck(found, path).Problemf(Severity_Error, 0, "%s %s", KindWord(item.kind), why);
            }
        }
    }
    Sort(found);
    problems.insert(problems.end(), found.begin(), found.end());
    return StatusOf(found);
}

int PrintContentProblems(const std::vector<ContentProblem> &problems, int status, FILE *out)
{
    unsigned errors = 0;
    unsigned warnings = 0;
    for (const ContentProblem &problem : problems) {
        const char *word = problem.severity == Severity_Error ? "error" : "warning";
        (problem.severity == Severity_Error ? errors : warnings) += 1;
        if (problem.line > 0) {
            std::fprintf(out, "%s:%d: %s: %s\n", problem.file.c_str(), problem.line, word, problem.message.c_str());
        } else {
            std::fprintf(out, "%s: %s: %s\n", problem.file.c_str(), word, problem.message.c_str());
        }
    }
    // Only a count of exactly one drops the "s": "1 error, 0 warnings".
    std::fprintf(out, "%u error%s, %u warning%s\n", errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    return status;
}

int CheckContent(const char *folder, const ContentCodeNames &code, FILE *out)
{
    std::vector<ContentProblem> problems;
    // An unreadable folder also leaves a problem in the list, so printing needs no special case
    // for it.
    const int status = CheckContentFolder(folder, code, problems);
    return PrintContentProblems(problems, status, out);
}

} // namespace Tolva
