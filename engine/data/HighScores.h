// The high-score store: tables read from highscores.dat.
#pragma once

namespace Tolva {

class HighScores {
public:
    static HighScores *Instance();

private:
    HighScores() = default;
};

} // namespace Tolva
