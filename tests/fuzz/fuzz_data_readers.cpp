// Feeds any bytes to the markup reader through each of its data-file readers:
// the resource list, the settings and the high scores.
#include "engine/core/Report.h"
#include "engine/data/HighScores.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Items whose files are missing are reported; the run need not print them.
    static const bool quiet = [] {
        Tolva::SetReportSink([](const char *) {});
        return true;
    }();
    (void)quiet;
    // Stores whose files can never be read or written, so nothing touches the disk.
    static Tolva::Settings *settings = new Tolva::Settings("/nonexistent/settings.xml");
    static Tolva::HighScores *scores = [] {
        auto *store = new Tolva::HighScores("/nonexistent/highscores.dat");
        store->Setup(3, 10, 16);
        return store;
    }();

    const std::string text(reinterpret_cast<const char *>(data), size);

    Tolva::Resources *registry = Tolva::Resources::Instance();
    Tolva::ResourceParser parser(registry);
    parser.Parse(text.c_str());
    for (unsigned i = 0; i < registry->Count(); ++i) {
        (*registry)[i]->Load();
    }
    registry->UnloadUnused();
    registry->Clear();

    settings->Parse(text.c_str());
    scores->Parse(text.c_str());
    return 0;
}
