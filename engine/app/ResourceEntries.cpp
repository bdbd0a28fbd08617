// The registry's entry classes for each kind of content. The registry itself
// sits in the data layer and knows the kinds only by number; the loaded
// objects belong to the graphics and audio layers, so the one place that
// names them all is here, above both.
#include "engine/audio/Song.h"
#include "engine/audio/Sound.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Texture.h"

namespace Tolva {

Resource *ResourceParser::MakeEntry(ResourceKind kind, NameHash id, const char *path)
{
    switch (kind) {
    case ResourceKind_Texture:
        return new TResource<Texture2D>(kind, id, path);
    case ResourceKind_Music:
        return new TResource<Song>(kind, id, path);
    case ResourceKind_Sound:
        return new TResource<Sound>(kind, id, path);
    case ResourceKind_Font:
        return new TResource<Font>(kind, id, path);
    case ResourceKind_Model:
        return new TResource<Model>(kind, id, path);
    case ResourceKind_None:
        break;
    }
    return nullptr;
}

} // namespace Tolva
