// What Snapmaw's code asks of its content that no content file shows: the
// resources it fetches by name and the layout variables it writes. The content
// checker counts these as used and as set.
#pragma once

#include "engine/app/ContentCheck.h"

namespace Snapmaw {

extern const Tolva::ContentCodeNames kContentNames;

} // namespace Snapmaw
