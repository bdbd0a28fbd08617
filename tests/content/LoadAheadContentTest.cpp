// Every screen after the menu loads ahead, while it plays, what the screens
// it leads to show first: once that is done, a screen change loads no
// picture, font, model or sound of the shipped content (in a browser each
// such load is a stalled frame).
#include "engine/data/Resources.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScreenTour.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;

// The registry's entries with a loaded object, songs aside (they stream).
std::set<std::string> Loaded()
{
    std::set<std::string> names;
    Tolva::Resources *registry = Tolva::Resources::Instance();
    for (unsigned i = 0; i < registry->Count(); ++i) {
        const Tolva::Resource *entry = (*registry)[i];
        if (entry->Kind() != Tolva::ResourceKind_Music && entry->LoadedObject() != nullptr) {
            names.insert(entry->Path().CStr());
        }
    }
    return names;
}

// The tour's stop of this name.
const TestSupport::TourStop &Stop(const std::string &name)
{
    for (const TestSupport::TourStop &stop : TestSupport::kTourStops) {
        if (name == stop.name) {
            return stop;
        }
    }
    ADD_FAILURE() << "no stop " << name;
    return TestSupport::kTourStops[0];
}

TEST(LoadAheadContent, AScreenChangeAfterLoadingAheadLoadsNothing)
{
    TestSupport::HeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    ASSERT_TRUE(Tolva::Resources::Instance()->LoadList()) << "run from the program's folder, beside res/";
    TestSupport::ScreenTour tour(kWidth, kHeight);
    Tolva::GameManager *manager = tour.Manager();
    ASSERT_TRUE(tour.Visit(Stop("menu")));
    // The ways a player goes from the menu on.
    for (const char *name : {"options", "menu", "players", "game", "decision", "risk"}) {
        // Frames on the screen, its time standing still, until the list is done.
        manager->HoldAhead(false);
        manager->SetMaxFrameTime(0.0f);
        for (int i = 0; i < 400 && manager->AheadPending() > 0; ++i) {
            tour.Draw();
            manager->Tick();
        }
        ASSERT_EQ(manager->AheadPending(), 0u) << "before " << name;
        const std::set<std::string> before = Loaded();
        // The new screen's own look-ahead waits, so that only its entry loads.
        manager->HoldAhead(true);
        ASSERT_TRUE(tour.Visit(Stop(name))) << name;
        for (const std::string &path : Loaded()) {
            EXPECT_EQ(before.count(path), 1u) << name << " loaded " << path << " on its entry";
        }
    }
    Tolva::Resources::Instance()->Clear();
}

} // namespace
