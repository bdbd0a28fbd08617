// The settings store: the player's switches, kept in settings.xml.
#pragma once

namespace Tolva {

class Settings {
public:
    static Settings *Instance();

private:
    Settings() = default;
};

} // namespace Tolva
