// Reads a layout file into a layout: the file's macros are expanded, then its
// flat element vocabulary builds items, animations, blocks and keys.
#pragma once

#include "engine/core/Diagnostics.h"
#include "engine/core/Hash.h"
#include "engine/data/SimpleXML.h"
#include "engine/layout/Macros.h"

namespace Tolva {

class Layout;
class Layout_Item;
class Layout_Animation;
class Layout_AnimationItem;
class Layout_If;
struct LayoutElement;
struct Layout_Key;
struct Layout_Values;

// Our own readable names for the four elements that are otherwise known only
// by their hashes; the loader accepts either spelling.
constexpr const char *kLayoutKeepPressName = "keep_press";   // hash 0x53160336 also accepted
constexpr const char *kLayoutTimeCapName = "time_cap";       // hash 0x292516f2 also accepted
constexpr const char *kLayoutResumeName = "resume";          // hash 0xecdc6aa9 also accepted
constexpr const char *kLayoutGlideTimeName = "glide_time";   // hash 0xff92f31d also accepted

class LayoutFromXML : public SimpleXML {
public:
    // Fills `layout` from the file at `path`; answers whether the file was read.
    // A file that cannot be read leaves the layout reset and empty. With
    // `check`, every problem the loader meets is told to it at its line in
    // the file as written, with every resource and variable name the file uses.
    static bool Load(Layout *layout, const char *path, Diagnostics *check = nullptr);
    // The same for a text already in memory (expanded in place). A broken
    // document keeps what was read before the fault, is told to `check` or
    // reported once naming `path`, and answers false.
    static bool LoadText(Layout *layout, StringDyn &text, Diagnostics *check = nullptr, const char *path = nullptr);
    // Tells `names` every resource and variable name the file at `path`
    // uses, in the order the file uses them, with the problems a check
    // finds; loads none of the resources. Answers whether the file was read.
    static bool ListNames(const char *path, Diagnostics &names);

    bool OnElementStart(StringView name, const StringPairs &attributes) override;
    bool OnElementEnd(StringView name) override;
    bool OnText(StringView text) override;

private:
    explicit LayoutFromXML(Layout *layout);
    // LoadText; `prepare` fetches the items' resources at the end.
    static bool Read(Layout *layout, StringDyn &text, Diagnostics *check, const char *path, bool prepare);
    // Checking: the written line of the tag being read, the element's own
    // checks (made before it acts) and those that need the whole file.
    int SourceLine() const { return m_lines.SourceLine(Line()); }
    void CheckElement(const LayoutElement *known, const StringDyn &name, const StringPairs &attributes);
    void CheckFinished();
    // The condition block that block flags go to, made unconditional when none is current.
    Layout_If *CurrentOrNewBlock();
    // Elements that write into the values target; answers whether `element` was one.
    bool ValueElement(const LayoutElement &element, const StringDyn &value);
    // Elements that store touch handlers and their sounds.
    void Handler(unsigned index, const StringDyn &id, const StringDyn &value);
    void HandlerSound(unsigned index, const StringDyn &value);

    Layout *m_layout;
    Layout_Item *m_item = nullptr;
    Layout_Animation *m_animation = nullptr;
    Layout_AnimationItem *m_animationItem = nullptr;
    Layout_If *m_block = nullptr;
    Layout_Key *m_key = nullptr;
    Layout_Values *m_target = nullptr;
    NameHash m_interpolation;

    Diagnostics *m_check = nullptr;
    MacroLines m_lines;
    int m_depth = 0;
    bool m_unresolvedItem = false; // inside an animation item whose item is missing (said once)
    // change_animation targets with their lines, checked at the end.
    struct NamedLine {
        StringDyn name;
        int line;
    };
    Array<NamedLine *, DeletePolicy_Delete> m_animationTargets;
};

} // namespace Tolva
