// audiogen: synthesises every sound effect and song of the game into the
// content folder. Usage: audiogen <res-folder> [--levels] [file ...]
// With file names, only those are written; --levels prints each file's peak
// and loudness. The output is the same on every run (fixed seeds).
#include "Assets.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Returns 2 for a missing folder argument, 1 if the folder, a file or a requested name fails, and
// 0 otherwise.
int main(int argc, char **argv)
{
    using namespace AudioGen;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <res-folder> [--levels] [file ...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    bool levels = false;
    std::vector<std::string> wanted;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0) {
            levels = true;
        } else {
            // Anything other than --levels counts as a file name, so a mistyped option ends up in
            // the unknown-file check at the end.
            wanted.emplace_back(argv[i]);
        }
    }
    std::error_code error;
    // An existing folder is not an error, and missing parents are created too.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "audiogen: cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }

    std::vector<Asset> assets = SoundEffects();
    for (const Asset &song : Songs()) {
        assets.push_back(song);
    }
    int failures = 0;
    size_t written = 0;
    for (const Asset &asset : assets) {
        if (!wanted.empty()) {
            bool found = false;
            for (const std::string &name : wanted) {
                // Names must match exactly, extension included, as in music_menu.wav.
                found = found || name == asset.file;
            }
            if (!found) {
                continue;
            }
        }
        // Synthesis happens only here, after the name filter, so skipped assets are never
        // rendered.
        Clip clip = asset.make();
        Master(clip, asset.mastering);
        const std::string path = (folder / asset.file).string();
        if (!WriteWav(path, clip)) {
            std::fprintf(stderr, "audiogen: cannot write %s\n", path.c_str());
            // One failed write does not stop the remaining files; it only changes the exit code.
            ++failures;
            continue;
        }
        ++written;
        if (levels) {
            // Measured after mastering, so the figures describe the levelled clip rather than the
            // raw synthesis.
            const Levels measured = Measure(clip);
            std::printf("%-28s %6.2f s %d Hz %s  peak %6.2f dBFS  rms %6.2f dBFS  loudest 300 ms %6.2f dBFS\n",
                        asset.file, static_cast<double>(clip.Frames()) / clip.rate, clip.rate,
                        clip.channels.size() == 2 ? "stereo" : "mono  ", measured.peakDb, measured.rmsDb,
                        measured.loudestWindowDb);
        }
    }
    // Each matched asset counts once, as written or failed. Asking for two files with one misspelt
    // gives 1 + 0 against 2, so the run reports an error, though the known file has already been
    // written.
    if (!wanted.empty() && written + static_cast<size_t>(failures) != wanted.size()) {
        std::fprintf(stderr, "audiogen: some requested files are not known\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
