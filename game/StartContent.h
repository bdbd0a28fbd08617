#pragma once
// What the game needs first, in the order it needs it: the splash's layout
// when the program starts, then what the splash loads ahead for the menu.
// The game loads by these lists, and the browser build packs its first
// downloads by them (host/web/StartContent.cpp writes them out), so the two
// cannot drift apart.
#include "game/ContentNames.h"

#include <cstring>

namespace Snapmaw {

// The splash screen's one layout.
constexpr const char *kSplashLayout = "layout_quillon.xml";

// The main menu's layouts: its entry after the splash, its buttons, its way
// out and the backdrop behind the crocodile.
constexpr const char *kMenuEnterFromSplash = "layout_mainmenu_enter.xml";
constexpr const char *kMenuButtons = "layout_mainmenu.xml";
constexpr const char *kMenuExit = "layout_exit.xml";
constexpr const char *kMenuBackdrop = "layout_backdrop.xml";

// What the menu shows after its entry, in the order its first frames need
// it: the backdrop, the crocodile, the buttons, then the way out. A layout
// file stands for everything it names.
#define SNAPMAW_START_ITEM(constant, text) constant,
#define SNAPMAW_MENU_CONTENT kMenuBackdrop, SNAPMAW_CROCODILE_RESOURCE_NAMES(SNAPMAW_START_ITEM) kMenuButtons, kMenuExit

// What the splash loads ahead for the menu: its entry from the splash, then
// the menu.
constexpr const char *kMenuStartContent[] = {kMenuEnterFromSplash, SNAPMAW_MENU_CONTENT};

// Whether a start item is a layout file rather than a resource's name.
inline bool IsLayoutFile(const char *name)
{
    const size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, ".xml") == 0;
}

} // namespace Snapmaw
