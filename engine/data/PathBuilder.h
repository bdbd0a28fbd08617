// Turns a file name into a path by putting the folder of its kind in front.
#pragma once

#include "engine/core/String.h"

namespace Tolva {

enum PathKind {
    PathKind_Resource = 0, // read-only content beside the program
    PathKind_Document = 1, // the player's settings and high scores
    PathKind_Full = 7,     // names that are already full paths
};

class PathBuilder {
public:
    static constexpr unsigned kKinds = 8;

    static PathBuilder *Instance();

    // Builds prefix + name; the answer stays valid until the next Build.
    const StringDyn &Build(const char *name, int kind);
    const StringDyn &Prefix(int kind) const;
    // Moves a kind's folder (the host does this for an installed program,
    // whose documents live in the user's data folder). The prefix should end
    // with a separator; out-of-range kinds are ignored.
    void SetPrefix(int kind, const char *prefix);

private:
    PathBuilder();

    StringDyn m_prefixes[kKinds];
    StringDyn m_result;
};

} // namespace Tolva
