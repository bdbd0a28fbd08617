/*
 * Reads res.xml into a registry of entries that load their objects later, and finds those entries
 * by the hash of their id. LoadList empties the registry and runs a ResourceParser over the text;
 * the parser remembers the open section and item between tags, and turns each item whose file
 * exists into an entry. Section parameters are copied into an item when it starts, and the item's
 * own parameters are then stored on top. With a checker and no registry, the same parser reports
 * problems and registers nothing.
 */
#include "engine/data/Resources.h"

#include "engine/core/Report.h"
#include "engine/core/Util.h"

namespace Tolva {

namespace {

struct Section {
    NameHash name;
    ResourceKind kind;
};

constexpr Section kSections[] = {
    {HashName("textures"), ResourceKind_Texture}, {HashName("music"), ResourceKind_Music},
    {HashName("sounds"), ResourceKind_Sound},     {HashName("fonts"), ResourceKind_Font},
    {HashName("models"), ResourceKind_Model},
};

constexpr NameHash kItem = HashName("item");
constexpr NameHash kParam = HashName("param");

ResourceKind SectionKind(NameHash name)
{
    for (const Section &section : kSections) {
        if (section.name == name) {
            return section.kind;
        }
    }
    return ResourceKind_None;
}

} // namespace

bool StoreResourceParam(ResourceParam (&params)[kResourceParams], NameHash id, NameHash value)
{
    // Slots fill from the front, so the first empty one ends the used part. With A=1 and B=2
    // stored, A=3 overwrites the first slot and C=4 takes the third.
    for (ResourceParam &slot : params) {
        if (slot.id == id || slot.id == 0) {
            slot.id = id;
            slot.value = value;
            return true;
        }
    }
    return false;
}

Resource::Resource(ResourceKind kind, NameHash id, const char *path) : m_id(id), m_path(path), m_kind(kind)
{
}

void Resource::ReportDamaged(unsigned reportsBefore) const
{
    // One line per failure: the loader told why, or (for a font) the
    // registry tells which font stands in for it when it is asked for.
    if (ReportCalls() != reportsBefore || m_kind == ResourceKind_Font) {
        return;
    }
    // Indexed by the ResourceKind value, so the order must follow that enum; a value past the end
    // is called "content".
    static const char *const kKinds[] = {"content", "an image", "music", "a sound", "a font", "a model"};
    const unsigned kind = static_cast<unsigned>(m_kind);
    Report(m_path.CStr(), "could not be loaded as %s (damaged, or of a kind that cannot be decoded)",
           kind < sizeof kKinds / sizeof kKinds[0] ? kKinds[kind] : kKinds[0]);
}

Resources *Resources::Instance()
{
    static Resources instance;
    return &instance;
}

bool Resources::LoadList()
{
    // The old entries go first, so they are lost even when the new list is missing or cannot be
    // read.
    Clear();
    StringDyn text;
    // A copy: the path builder's string is reused while the list is read.
    const StringDyn path(PathBuilder::Instance()->Build("res.xml", PathKind_Resource).CStr());
    FileRead_Status status = FileRead_Ok;
    if (!text.LoadFromFile(path.CStr(), kFileLimit_Text, &status)) {
        if (status == FileRead_Missing) {
            Report(path.CStr(), "is missing; the game has no content to show");
        }
        return false;
    }
    ResourceParser parser(this);
    if (!parser.Parse(text.CStr(), text.Length())) {
        parser.ReportBroken(path.CStr(), parser.ErrorLine(), "only the content listed before it is known");
        return false;
    }
    return true;
}

Resource *Resources::Find(NameHash id) const
{
    // Only ids are compared, not kinds. When a texture and a sound share an id, this answers
    // whichever comes first, while Get goes on to the entry of its own type.
    for (unsigned i = 0; i < Count(); ++i) {
        if ((*this)[i]->Id() == id) {
            return (*this)[i];
        }
    }
    return nullptr;
}

const StringDyn &Resources::PathOf(NameHash id) const
{
    const Resource *entry = Find(id);
    return entry != nullptr ? entry->Path() : EmptyString;
}

void Resources::UnloadUnused()
{
    // One pass in list order: if a loaded object holds a reference to another that comes earlier
    // in the list, the earlier one is still in use at its turn and stays until the next call.
    for (unsigned i = 0; i < Count(); ++i) {
        (*this)[i]->Unload();
    }
}

RefCounting *Resources::LoadAhead(NameHash id)
{
    Resource *entry = Find(id);
    if (entry == nullptr || !entry->Load()) {
        return nullptr;
    }
    RefCounting *object = entry->LoadedObject();
    if (object != nullptr) {
        object->AddRef();
    }
    return object;
}

bool ResourceParser::OnElementStart(StringView name, const StringPairs &attributes)
{
    const NameHash hash = name.Hash();
    ++m_depth;
    if (m_check != nullptr) {
        StringDyn element;
        name.CopyTo(element);
        // Runs before m_kind changes, so a section opened inside another is still checked against
        // the outer one's kind.
        CheckElement(hash, element, attributes);
    }
    const ResourceKind kind = SectionKind(hash);
    if (kind != ResourceKind_None) {
        m_kind = kind;
    } else if (hash == kParam) {
        // Parameters of an item that was not registered go nowhere.
        if (m_inItem && m_entry == nullptr) {
            return true;
        }
        const NameHash id = HashName(attributes.Get("id", 2).CStr());
        const NameHash value = HashName(attributes.Get("value", 5).CStr());
        // A parameter outside an item becomes a section default, copied only into items that start
        // after it.
        StoreResourceParam(m_entry != nullptr ? m_entry->Params() : m_sectionParams, id, value);
    } else if (hash == kItem) {
        StartItem(attributes);
    }
    return true;
}

void ResourceParser::StartItem(const StringPairs &attributes)
{
    m_inItem = true;
    // Cleared before the early returns below, so the parameters of an item that gets no entry are
    // dropped and not taken for section defaults.
    m_entry = nullptr;
    const StringDyn &value = attributes.Get("value", 5);
    StringDyn idName(attributes.Get("id", 2));
    // The folder stays in the id and the case is kept: the value "ui/Logo.PNG" alone gives the id
    // "ui/Logo" and the file name "ui/logo.png".
    if (idName.Length() == 0) {
        // A file name registers under its name without extension.
        idName.Assign(value);
        const char *dot = FindText(idName.CStr(), ".");
        if (dot != nullptr) {
            idName.Truncate(static_cast<unsigned>(dot - idName.CStr()));
        }
    }
    if (m_kind == ResourceKind_None) {
        return;
    }
    StringDyn fileName(value);
    ToLowerInPlace(fileName.Buffer());
    if (m_check != nullptr) {
        m_check->Listed(m_kind, idName.CStr(), fileName.CStr(), Line());
    }
    if (m_registry == nullptr) {
        return;
    }
    // This refers to the builder's shared string, so no other path may be built before MakeEntry
    // has been given it.
    const StringDyn &path = PathBuilder::Instance()->Build(fileName.CStr(), PathKind_Resource);
    if (!FileExists(path.CStr())) {
        Report(path.CStr(), "is listed in res.xml but cannot be found or read");
        return;
    }
    Resource *entry = MakeEntry(m_kind, HashName(idName.CStr()), path.CStr());
    // Copied before the item's own parameters arrive, so that those replace defaults with the same
    // id.
    for (const ResourceParam &param : m_sectionParams) {
        if (param.id == 0) {
            break;
        }
        StoreResourceParam(entry->Params(), param.id, param.value);
    }
    if (m_registry->Add(entry) == 0) {
        // The registry did not take the entry, so it is still owned here; m_entry stays null.
        delete entry;
        return;
    }
    m_entry = entry;
}

bool ResourceParser::OnElementEnd(StringView name)
{
    const NameHash hash = name.Hash();
    --m_depth;
    if (SectionKind(hash) != ResourceKind_None) {
        m_kind = ResourceKind_None;
        // Defaults end with their section; otherwise the next section's items would receive them
        // too.
        for (ResourceParam &param : m_sectionParams) {
            param = ResourceParam();
        }
    } else if (hash == kItem) {
        m_entry = nullptr;
        m_inItem = false;
    }
    return true;
}

void ResourceParser::CheckElement(NameHash hash, const StringDyn &name, const StringPairs &attributes)
{
    const int line = Line();
    const char *element = name.CStr();
    const bool section = SectionKind(hash) != ResourceKind_None;
    // OnElementStart has already counted this element, so the root is at depth 1.
    if (m_depth == 1) {
        if (hash != HashName("resources")) {
            m_check->Problemf(Severity_Error, line, "the list's root is <%s>, not <resources>", element);
        }
        return;
    }
    if (!section && hash != kItem && hash != kParam) {
        m_check->Problemf(Severity_Error, line, "unknown element <%s>", element);
        return;
    }
    for (unsigned i = 0; i < attributes.Count(); ++i) {
        StringDyn attribute;
        attributes[i]->name.CopyTo(attribute);
        if (section || (!attribute.EqualsNoCase("id", 2) && !attribute.EqualsNoCase("value", 5))) {
            m_check->Problemf(Severity_Error, line, "<%s>: unknown attribute '%s'", element, attribute.CStr());
        }
    }
    if (section) {
        if (m_kind != ResourceKind_None) {
            m_check->Problemf(Severity_Error, line, "<%s> inside another section", element);
        }
        return;
    }
    if (m_kind == ResourceKind_None) {
        m_check->Problemf(Severity_Error, line, "<%s> outside a section (textures, music, sounds, fonts, models) is "
                                                "ignored",
                          element);
    }
    if (attributes.Get("value", 5).IsEmpty()) {
        m_check->Problemf(Severity_Error, line, "<%s> without a value", element);
    }
    // An item may lack an id because its file name supplies one; a parameter has no such fallback.
    if (hash == kParam && attributes.Get("id", 2).IsEmpty()) {
        m_check->Problemf(Severity_Error, line, "<param> without an id");
    }
}

} // namespace Tolva
