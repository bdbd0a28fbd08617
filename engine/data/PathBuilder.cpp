/*
 * Puts a per-kind folder prefix in front of file names, using one shared instance and one reused
 * result string, so a caller that builds another path must copy the first.
 */
#include "engine/data/PathBuilder.h"

namespace Tolva {

PathBuilder::PathBuilder()
{
    static const char *const kPrefixes[kKinds] = {
        "./res/", "./docs/", "./tmp/", "./tmp/", "./", "./res/", "", "",
    };
    for (unsigned i = 0; i < kKinds; ++i) {
        m_prefixes[i].Assign(kPrefixes[i]);
    }
}

PathBuilder *PathBuilder::Instance()
{
    static PathBuilder instance;
    return &instance;
}

const StringDyn &PathBuilder::Prefix(int kind) const
{
    // An unknown kind gets the shared empty string, so Build then answers just the name.
    if (kind < 0 || static_cast<unsigned>(kind) >= kKinds) {
        return EmptyString;
    }
    return m_prefixes[kind];
}

void PathBuilder::SetPrefix(int kind, const char *prefix)
{
    if (kind >= 0 && static_cast<unsigned>(kind) < kKinds) {
        m_prefixes[kind].Assign(prefix != nullptr ? prefix : "");
    }
}

const StringDyn &PathBuilder::Build(const char *name, int kind)
{
    m_result.Assign(Prefix(kind));
    m_result.Append(name);
    return m_result;
}

} // namespace Tolva
