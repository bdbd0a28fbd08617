// The settings store: the player's nine switches, read from settings.xml in the
// documents folder at first use and written back whenever a switch changes
// (and at the end, when the file there is not yet what the store holds).
#pragma once

#include "engine/core/String.h"
#include "engine/data/SimpleXML.h"

#include <cstdint>

namespace Tolva {

enum SettingBit {
    Setting_Sound = 0,
    Setting_Music = 1,
    Setting_OnlineHighscores = 2,
    Setting_ButtonMode = 3,
    Setting_MultiPlayer = 4, // the key "setting1"
    Setting_2 = 5,
    Setting_Vibration = 6, // the key "setting3": a buzz when the crocodile bites (on a device that vibrates)
    Setting_4 = 7,
    Setting_5 = 8,
};

class Settings : public SimpleXML {
public:
    static constexpr unsigned kSwitches = 9;

    // The store of the documents folder's settings.xml.
    static Settings *Instance();

    // A store kept in the file at `path`; reads it when it is there, and
    // removes temporary files that an interrupted save left beside it.
    explicit Settings(const char *path);
    // Writes the file unless it already holds the switches.
    ~Settings() override;

    bool IsOn(unsigned bit) const { return bit < 32 && (m_flags & (1u << bit)) != 0; }
    // Sets or clears the switch and, when that changed it, saves the file;
    // answers whether it was on before.
    bool Set(unsigned bit, bool on);
    float SoundFactor() const { return IsOn(Setting_Sound) ? 1.0f : 0.0f; }
    float MusicFactor() const { return IsOn(Setting_Music) ? 1.0f : 0.0f; }
    // The switch's element name in the file and the stem of its layout variable.
    static const char *Key(unsigned bit);
    // The file's text for the current switches.
    StringDyn ToText() const;
    // Replaces the file with the current switches; a failed write keeps the
    // old file whole and is reported. A file that could not be read is first
    // kept aside as "<file>.bad" (one generation), so the user's values in it
    // are not lost. Answers whether the new file is in place; a file whose
    // folder could not be looked at is not written (and not reported again).
    bool Save();
    // Saves unless the file already holds the switches (as the store's end
    // does); for a program that ends without ending its stores.
    void SaveIfChanged();

    bool OnElementStart(StringView name, const StringPairs &attributes) override;

private:
    void Load();

    uint32_t m_flags = 0xFFFFFFFFu;
    // The switches the file holds, when it is known to hold them.
    uint32_t m_savedFlags = 0xFFFFFFFFu;
    bool m_fileCurrent = false;
    // The file there could not be read: it is moved aside before the first write.
    bool m_keepAside = false;
    // The path cannot be looked at (its folder is a file, or not searchable).
    bool m_folderUnusable = false;
    // Whether reading met the settings element or a switch.
    bool m_recognised = false;
    StringDyn m_path;
};

} // namespace Tolva
