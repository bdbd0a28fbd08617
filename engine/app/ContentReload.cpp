/*
 * Takes a changed content file into the running game, but only after CheckContentFile finds no
 * error in it. The file's ending then picks the way: layouts go through the current state,
 * particle files through ParticleEffect_Combi, and the rest through the registry entries whose
 * path ends in that name. The single-file check is used because the folder check would empty the
 * registry the game is using.
 */
#include "engine/app/ContentReload.h"

#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/core/Util.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tolva {

namespace {

// The name must follow a slash, so "a.png" does not match "data/banana.png". Asking for n + 1
// characters keeps tail[-1] inside the path.
bool EndsWithFile(const StringDyn &path, const char *fileName)
{
    const size_t n = std::strlen(fileName);
    if (path.Length() < n + 1) {
        return false;
    }
    const char *tail = path.CStr() + path.Length() - n;
    return tail[-1] == '/' && std::strcmp(tail, fileName) == 0;
}

} // namespace

bool ReloadContentFile(const char *fileName, const ContentCodeNames &code, FILE *messages, const char *shownFolder)
{
    const std::string folder = PathBuilder::Instance()->Prefix(PathKind_Resource).CStr();
    // Joined without a separator, so `shownFolder` has to end with its own slash.
    const std::string shownText = (shownFolder != nullptr ? std::string(shownFolder) : folder) + fileName;
    const char *shown = shownText.c_str();
    std::vector<ContentProblem> problems;
    // Nothing loaded has been touched yet, so returning here keeps the old content. Warnings do
    // not stop a reload and are not printed.
    if (CheckContentFile(folder.c_str(), fileName, code, problems) != kContentClean) {
        if (shownFolder != nullptr) {
            for (ContentProblem &problem : problems) {
                // Swaps only the leading folder, leaving other paths as they are.
                if (problem.file.compare(0, folder.size(), folder) == 0) {
                    problem.file = shownFolder + problem.file.substr(folder.size());
                }
            }
        }
        PrintContentProblems(problems, kContentErrors, messages);
        std::fprintf(messages, "%s: kept the previous version\n", shown);
        std::fflush(messages);
        return false;
    }
    // Whatever was reloaded may change the picture of a screen held still.
    GameManager::Instance()->ShowAgain();
    const size_t length = std::strlen(fileName);
    if (length > 4 && std::strcmp(fileName + length - 4, ".xml") == 0) {
        GameState *state = GameManager::Instance()->CurrentState();
        const unsigned count = state != nullptr ? state->ReloadLayouts(fileName) : 0;
        std::fprintf(messages, "%s: reloaded (%u layout%s on screen)\n", shown, count, count == 1 ? "" : "s");
        std::fflush(messages);
        return true;
    }
    if (length > 4 && std::strcmp(fileName + length - 4, ".pfx") == 0) {
        const unsigned count = ParticleEffect_Combi::ReloadFile(fileName);
        std::fprintf(messages, "%s: reloaded (%u particle effect%s)\n", shown, count, count == 1 ? "" : "s");
        std::fflush(messages);
        return true;
    }
    StringDyn lower(fileName);
    ToLowerInPlace(lower.Buffer());
    Resources *registry = Resources::Instance();
    unsigned count = 0;
    // Goes through all entries, as several may share one file.
    for (unsigned i = 0; i < registry->Count(); ++i) {
        Resource *entry = (*registry)[i];
        if (EndsWithFile(entry->Path(), lower.CStr())) {
            count += entry->Reload() ? 1u : 0u;
        }
    }
    // With nothing reloaded no message appears, yet the answer is still true because the file
    // passed its check.
    if (count > 0) {
        std::fprintf(messages, "%s: reloaded\n", shown);
        std::fflush(messages);
    }
    return true;
}

} // namespace Tolva
