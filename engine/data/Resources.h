// The resource registry: the list of named content files (res.xml) whose
// objects are loaded on first request and dropped when nobody else holds them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/core/Report.h"
#include "engine/core/String.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/SimpleXML.h"

namespace Tolva {

enum ResourceKind {
    ResourceKind_None = 0,
    ResourceKind_Texture = 1,
    ResourceKind_Music = 2,
    ResourceKind_Sound = 3,
    ResourceKind_Font = 4,
    ResourceKind_Model = 5,
};

// One parameter of an entry: the hashes of its name and of its value.
struct ResourceParam {
    NameHash id = 0; // 0 marks an empty slot
    NameHash value = 0;
};

constexpr unsigned kResourceParams = 8;

// Stores the parameter in the first slot that has its id or is empty;
// answers false (and drops it) when all slots hold other ids.
bool StoreResourceParam(ResourceParam (&params)[kResourceParams], NameHash id, NameHash value);

// One registered content file.
class Resource {
public:
    Resource(ResourceKind kind, NameHash id, const char *path);
    virtual ~Resource() = default;
    Resource(const Resource &) = delete;
    Resource &operator=(const Resource &) = delete;

    // Releases the object when only the registry still holds it.
    virtual void Unload() = 0;
    // Makes sure the object is loaded; answers whether it is.
    virtual bool Load() = 0;
    // Frees the object's device-side data and keeps the object.
    virtual void Invalidate() = 0;
    // Reads the file again into the loaded object.
    virtual bool Reload() = 0;
    // The loaded object, or null while none is.
    virtual RefCounting *LoadedObject() const = 0;

    NameHash Id() const { return m_id; }
    ResourceKind Kind() const { return m_kind; }
    // An entry that only notes requests and never loads (the content checker's).
    virtual bool NotesOnly() const { return false; }
    const StringDyn &Path() const { return m_path; }
    ResourceParam (&Params())[kResourceParams] { return m_params; }
    // Says once that the file is there but its contents could not be used.
    // Says that the file could not be loaded, unless its loader already said
    // why (a report was made since `reportsBefore`).
    void ReportDamaged(unsigned reportsBefore) const;
    const ResourceParam (&Params() const)[kResourceParams] { return m_params; }

private:
    NameHash m_id;
    StringDyn m_path;
    ResourceParam m_params[kResourceParams];
    ResourceKind m_kind;
};

// An entry whose object is a T. T is a RefCounting object made with the
// resource id, and offers SetParams(params), Load(fileData) -> bool and Invalidate().
// The registry's reference is the object's first one.
template <class T>
class TResource : public Resource {
public:
    TResource(ResourceKind kind, NameHash id, const char *path) : Resource(kind, id, path) {}
    ~TResource() override
    {
        if (m_object != nullptr) {
            m_object->Release();
        }
    }

    void Unload() override
    {
        if (m_object != nullptr && m_object->RefCount() == 1) {
            m_object->Release();
            m_object = nullptr;
        }
    }

    bool Load() override
    {
        if (m_object != nullptr) {
            return true;
        }
        FileData file(Path().CStr(), PathKind_Full);
        if (file.Size() == 0) {
            if (file.Status() == FileRead_Missing) {
                Report(Path().CStr(), "is missing");
            }
            return false;
        }
        T *object = new T(Id());
        object->SetParams(Params());
        const unsigned reports = ReportCalls();
        if (!object->Load(file)) {
            object->Release();
            ReportDamaged(reports);
            return false;
        }
        m_object = object;
        return true;
    }

    void Invalidate() override
    {
        if (m_object != nullptr) {
            m_object->Invalidate();
        }
    }

    bool Reload() override
    {
        if (m_object == nullptr) {
            return true;
        }
        FileData file(Path().CStr(), PathKind_Full);
        const unsigned reports = ReportCalls();
        if (!m_object->Load(file)) {
            ReportDamaged(reports);
            return false;
        }
        return true;
    }

    T *Object() const { return m_object; }
    RefCounting *LoadedObject() const override { return m_object; }
    // Takes over an object made and loaded elsewhere (its first reference
    // becomes the registry's); answers false, releasing it, when one is
    // loaded already.
    bool Adopt(T *object)
    {
        if (m_object != nullptr) {
            object->Release();
            return false;
        }
        m_object = object;
        return true;
    }

private:
    T *m_object = nullptr;
};

class Resources : public Array<Resource *, DeletePolicy_Delete> {
public:
    static Resources *Instance();

    // Empties the registry and reads res.xml from the resource folder;
    // answers whether the file was read.
    bool LoadList();
    // The first entry with this id, or null.
    Resource *Find(NameHash id) const;
    // The loaded object of the first entry with this id that holds a T; null
    // when there is none or it fails to load. A font that fails to load is
    // replaced by the first other listed font that loads, so that no label
    // vanishes; that is reported once. The caller takes its own reference
    // (through a SmartPointer).
    template <class T>
    T *Get(NameHash id)
    {
        for (unsigned i = 0; i < Count(); ++i) {
            Resource *entry = (*this)[i];
            if (entry->Id() != id) {
                continue;
            }
            auto *typed = dynamic_cast<TResource<T> *>(entry);
            if (typed != nullptr) {
                if (typed->Load()) {
                    return typed->Object();
                }
                return entry->Kind() == ResourceKind_Font && !entry->NotesOnly() ? StandIn<T>(entry) : nullptr;
            }
        }
        return nullptr;
    }
    template <class T>
    T *Get(const char *name)
    {
        return Get<T>(HashName(name));
    }
    // The full path of the entry with this id, or the shared empty string.
    const StringDyn &PathOf(NameHash id) const;
    // Unloads, in registration order, every object only the registry holds.
    void UnloadUnused();
    // Loads the first entry with this id ahead of its use and takes a
    // reference to its object, so that it outlives UnloadUnused until the
    // holder releases it; answers the object, or null when there is none or
    // it fails to load (as Get would).
    RefCounting *LoadAhead(NameHash id);

private:
    Resources() = default;

    // The first other font that loads, in place of `broken`; null when none does.
    template <class T>
    T *StandIn(const Resource *broken)
    {
        for (unsigned i = 0; i < Count(); ++i) {
            auto *other = dynamic_cast<TResource<T> *>((*this)[i]);
            if (other != nullptr && other != broken && other->Kind() == ResourceKind_Font && other->Load()) {
                Report(broken->Path().CStr(), "could not be loaded as a font (damaged?); %s is used in its place",
                       other->Path().CStr());
                return other->Object();
            }
        }
        Report(broken->Path().CStr(), "could not be loaded as a font (damaged?), and no other font can stand in");
        return nullptr;
    }
};

// What a checking read of res.xml learns: problems at lines, and each item
// as written (its kind, the id it registers under, its file name as the
// registry looks it up, and its line).
class ResourceListCheck : public Diagnostics {
public:
    virtual void Listed(ResourceKind kind, const char *id, const char *fileName, int line) = 0;
};

// Reads res.xml: sections of items with their parameters.
class ResourceParser : public SimpleXML {
public:
    // A null registry registers nothing (a checking read). With `check`, the
    // parser reports what it reads and every problem it meets.
    explicit ResourceParser(Resources *registry, ResourceListCheck *check = nullptr)
        : m_registry(registry), m_check(check)
    {
        SkipBlankText(true);
    }

    bool OnElementStart(StringView name, const StringPairs &attributes) override;
    bool OnElementEnd(StringView name) override;

    // Makes the entry for a kind (null for none). The registry only knows the
    // kinds by number: the entry classes live in the graphics and audio layers,
    // so this one function is defined above them (engine/app/ResourceEntries.cpp).
    static Resource *MakeEntry(ResourceKind kind, NameHash id, const char *path);

private:
    void StartItem(const StringPairs &attributes);
    void CheckElement(NameHash hash, const StringDyn &name, const StringPairs &attributes);

    Resources *m_registry;
    ResourceListCheck *m_check;
    int m_depth = 0;
    Resource *m_entry = nullptr;
    bool m_inItem = false;
    ResourceKind m_kind = ResourceKind_None;
    ResourceParam m_sectionParams[kResourceParams];
};

} // namespace Tolva
