// The settings store: the player's nine switches, read from settings.xml in the
// documents folder at first use and written back when the program ends.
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
    Setting_3 = 6,
    Setting_4 = 7,
    Setting_5 = 8,
};

class Settings : public SimpleXML {
public:
    static constexpr unsigned kSwitches = 9;

    // The store of the documents folder's settings.xml.
    static Settings *Instance();

    // A store kept in the file at `path`; reads it when it is there.
    explicit Settings(const char *path);
    // Writes the file.
    ~Settings() override;

    bool IsOn(unsigned bit) const { return bit < 32 && (m_flags & (1u << bit)) != 0; }
    // Sets or clears the switch; answers whether it was on before.
    bool Set(unsigned bit, bool on);
    float SoundFactor() const { return IsOn(Setting_Sound) ? 1.0f : 0.0f; }
    float MusicFactor() const { return IsOn(Setting_Music) ? 1.0f : 0.0f; }
    // The switch's element name in the file and the stem of its layout variable.
    static const char *Key(unsigned bit);
    // The file's text for the current switches.
    StringDyn ToText() const;
    // Replaces the file with the current switches; a failed write keeps the
    // old file whole. Answers whether the new file is in place.
    bool Save() const;

    bool OnElementStart(const StringDyn &name, const StringPairs &attributes) override;

private:
    uint32_t m_flags = 0xFFFFFFFFu;
    StringDyn m_path;
};

} // namespace Tolva
