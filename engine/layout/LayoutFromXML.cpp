/*
 * Builds a Layout from XML text and, when given a Diagnostics, checks the text in the same pass.
 * Read expands the macros, empties the layout, parses, and then prepares the result; the parser
 * calls OnElementStart, OnElementEnd and OnText on the way. One table, searched by name hash,
 * tells loader and checker what an element is. The current item, animation, block, key and target
 * for values are members that start tags set and end tags clear, so the order of elements matters.
 * The checker sees each start tag before the loader acts on it.
 */
#include "engine/layout/LayoutFromXML.h"

#include "engine/core/NumberText.h"
#include "engine/core/Report.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/Macros.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Tolva {

namespace {

// The element is told apart by the loader and the checker alike.
enum LayoutWord : uint8_t {
    Word_Item,
    Word_Animation,
    Word_If,
    Word_IfNot,
    Word_Key,
    Word_Interpolation,
    Word_OnEnter,
    Word_OnLeave,
    Word_OnClick,
    Word_EnterSound,
    Word_LeaveSound,
    Word_ClickSound,
    // Turns leaveTracking off for the animation item.
    Word_KeepPress,
    Word_TimeCap,
    Word_Rewind,
    Word_Resume,
    // Sets startFromLastTime on the block.
    Word_SideKey,
    // Inside a key this becomes an expression of the key; anywhere else the variable is set while
    // loading.
    Word_SetVar,
    Word_ModVar,
    Word_TimeOffset,
    Word_ChangeAnimation,
    Word_ToFront,
    Word_Sound,
    Word_Music,
    Word_GlideTime,
    // Gives the key its smoothing.
    Word_Coords,
    Word_Font,
    Word_Model,
    Word_Text,
    Word_Opaque,
    Word_CharWidth,
    Word_Picture,
    // The words from here to the end are the ones ValueElement handles; the switch in
    // OnElementStart lets them through to it.
    Word_Anchor,
    Word_Position,
    Word_StaticOffset,
    Word_Size,
    Word_Uv,
    Word_Color,
    Word_Scale,
    Word_Alpha,
    Word_Rotation,
    Word_Scissor,
    Word_StartAngle,
    Word_EndAngle,
    Word_MasterVolume,
    Word_MusicVolume,
    Word_HAlign,
    Word_VAlign,
};

// Where an element belongs; elsewhere the loader ignores it and the checker says so.
enum LayoutPlace : uint8_t {
    Place_Anywhere,
    Place_Item,          // an item definition
    Place_Animation,     // an animation
    Place_AnimationItem, // an item inside an animation
    Place_Key,           // a key
    Place_Values,        // an item definition or a key (what holds values)
};

// What the element's value is, as the checker judges it.
enum LayoutForm : uint8_t {
    Form_None,           // no value is read
    Form_Number,         // a number
    Form_BindableNumber, // a number or $variable
    Form_Numbers4,       // up to four numbers
    Form_Offset,         // up to three numbers
    Form_Bindables3,     // up to three numbers or $variables
    Form_Bindables4,     // up to four numbers or $variables
    Form_Colour,         // #rrggbb or #rrggbbaa
    Form_Writes,         // writes the variable its id names; the value may read others
    Form_ReadsId,        // reads the variable its id names
    Form_Resource,       // names a resource of the kind `uses`
    Form_OwnRule,        // judged by a rule of its own (CheckElement)
};

} // namespace

// One element of the layout vocabulary: its name's hash (and the hash alone
// by which the design knows some elements), what it is, where it belongs
// and what its value is.
struct LayoutElement {
    NameHash name;
    // Lets an element be found under a second hash; FindElement accepts either.
    NameHash designHash; // 0 for none
    LayoutWord word;
    LayoutPlace place;
    LayoutForm form;
    NameUse uses; // for Form_Resource
};

namespace {

// The readable names of the four elements the design knows only by hash.
constexpr NameHash kKeepPressHash = 0x53160336u;
constexpr NameHash kTimeCapHash = 0x292516f2u;
constexpr NameHash kResumeHash = 0xecdc6aa9u;
constexpr NameHash kGlideTimeHash = 0xff92f31du;
// Each of these four rows must answer to two different hashes. If a readable name hashed to the
// design's value, the second column would be pointless, and the build stops here instead.
static_assert(HashName(kLayoutKeepPressName) != kKeepPressHash && HashName(kLayoutTimeCapName) != kTimeCapHash &&
                  HashName(kLayoutResumeName) != kResumeHash && HashName(kLayoutGlideTimeName) != kGlideTimeHash,
              "the readable names are spellings of their own");

// Fills the `uses` column of rows that name no resource. CheckElement reads that column only for
// Form_Resource, so the value has no effect there.
constexpr NameUse kNoUse = NameUse_VariableRead;

// The layout vocabulary: every element a layout file may hold.
const LayoutElement kElements[] = {
    // Structure.
    {HashName("item"), 0, Word_Item, Place_Anywhere, Form_OwnRule, kNoUse},
    {HashName("animation"), 0, Word_Animation, Place_Anywhere, Form_OwnRule, kNoUse},
    {HashName("if"), 0, Word_If, Place_AnimationItem, Form_ReadsId, kNoUse},
    {HashName("ifnot"), 0, Word_IfNot, Place_AnimationItem, Form_ReadsId, kNoUse},
    {HashName("key"), 0, Word_Key, Place_AnimationItem, Form_OwnRule, kNoUse},
    {HashName("interpolation"), 0, Word_Interpolation, Place_Anywhere, Form_OwnRule, kNoUse},
    {HashName("coords"), 0, Word_Coords, Place_Anywhere, Form_Numbers4, kNoUse},
    {HashName("setvar"), 0, Word_SetVar, Place_Anywhere, Form_Writes, kNoUse},
    // Touch handlers and their sounds, and the blocks' flags.
    {HashName("on_enter"), 0, Word_OnEnter, Place_AnimationItem, Form_Writes, kNoUse},
    {HashName("on_leave"), 0, Word_OnLeave, Place_AnimationItem, Form_Writes, kNoUse},
    {HashName("on_click"), 0, Word_OnClick, Place_AnimationItem, Form_Writes, kNoUse},
    {HashName("enter_sound"), 0, Word_EnterSound, Place_AnimationItem, Form_Resource, NameUse_Sound},
    {HashName("leave_sound"), 0, Word_LeaveSound, Place_AnimationItem, Form_Resource, NameUse_Sound},
    {HashName("click_sound"), 0, Word_ClickSound, Place_AnimationItem, Form_Resource, NameUse_Sound},
    {HashName(kLayoutKeepPressName), kKeepPressHash, Word_KeepPress, Place_AnimationItem, Form_None, kNoUse},
    {HashName("rewind"), 0, Word_Rewind, Place_AnimationItem, Form_None, kNoUse},
    {HashName(kLayoutResumeName), kResumeHash, Word_Resume, Place_AnimationItem, Form_None, kNoUse},
    {HashName("side_key"), 0, Word_SideKey, Place_AnimationItem, Form_Number, kNoUse},
    {HashName(kLayoutTimeCapName), kTimeCapHash, Word_TimeCap, Place_Animation, Form_Number, kNoUse},
    // What a key does besides its values.
    {HashName("modvar"), 0, Word_ModVar, Place_Key, Form_Writes, kNoUse},
    {HashName("time_offset"), 0, Word_TimeOffset, Place_Key, Form_Number, kNoUse},
    {HashName(kLayoutGlideTimeName), kGlideTimeHash, Word_GlideTime, Place_Key, Form_Number, kNoUse},
    {HashName("change_animation"), 0, Word_ChangeAnimation, Place_Key, Form_OwnRule, kNoUse},
    {HashName("to_front"), 0, Word_ToFront, Place_Key, Form_None, kNoUse},
    {HashName("sound"), 0, Word_Sound, Place_Key, Form_Resource, NameUse_Sound},
    {HashName("music"), 0, Word_Music, Place_Key, Form_Resource, NameUse_Music},
    // What an item shows.
    {HashName("font"), 0, Word_Font, Place_Item, Form_Resource, NameUse_Font},
    {HashName("model"), 0, Word_Model, Place_Item, Form_Resource, NameUse_Model},
    {HashName("text"), 0, Word_Text, Place_Item, Form_OwnRule, kNoUse},
    {HashName("opaque"), 0, Word_Opaque, Place_Item, Form_None, kNoUse},
    {HashName("char_width"), 0, Word_CharWidth, Place_Item, Form_Number, kNoUse},
    {HashName("picture"), 0, Word_Picture, Place_Anywhere, Form_OwnRule, kNoUse},
    // Values, of an item or a key.
    {HashName("anchor"), 0, Word_Anchor, Place_Values, Form_Bindables3, kNoUse},
    {HashName("position"), 0, Word_Position, Place_Values, Form_Bindables3, kNoUse},
    {HashName("static_offset"), 0, Word_StaticOffset, Place_Values, Form_Offset, kNoUse},
    {HashName("size"), 0, Word_Size, Place_Values, Form_Bindables3, kNoUse},
    {HashName("uv"), 0, Word_Uv, Place_Values, Form_Bindables4, kNoUse},
    {HashName("color"), 0, Word_Color, Place_Values, Form_Colour, kNoUse},
    {HashName("scale"), 0, Word_Scale, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("alpha"), 0, Word_Alpha, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("rotation"), 0, Word_Rotation, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("scissor"), 0, Word_Scissor, Place_Values, Form_Bindables4, kNoUse},
    {HashName("start_angle"), 0, Word_StartAngle, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("end_angle"), 0, Word_EndAngle, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("master_volume"), 0, Word_MasterVolume, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("music_volume"), 0, Word_MusicVolume, Place_Values, Form_BindableNumber, kNoUse},
    {HashName("halign"), 0, Word_HAlign, Place_Values, Form_OwnRule, kNoUse},
    {HashName("valign"), 0, Word_VAlign, Place_Values, Form_OwnRule, kNoUse},
};

// The element with this name's hash, or null for a name outside the vocabulary.
const LayoutElement *FindElement(NameHash h)
{
    // The designHash test against 0 is needed: without it a name that happened to hash to 0 would
    // match the first row that has no second hash.
    for (const LayoutElement &element : kElements) {
        if (element.name == h || (element.designHash != 0 && element.designHash == h)) {
            return &element;
        }
    }
    return nullptr;
}

// Reads the number at the start of the text and ignores what follows it, so "12px" gives 12. Text
// that does not start with a number gives 0; the checker is what tells the author.
float Number(const char *text)
{
    return static_cast<float>(std::strtod(text, nullptr));
}

// A time in seconds; text that reads as infinite or not a number gives 0.
float Seconds(const char *text)
{
    const float seconds = Number(text);
    return std::isfinite(seconds) ? seconds : 0.0f;
}

// "$name" binds the slot to the variable (its number stays); anything else is a number.
void BindableNumber(Layout_Float &slot, const char *text, unsigned length)
{
    // Only the binding changes here, so the number set before stays in the slot beside it.
    if (length > 0 && text[0] == '$') {
        slot.binding = HashName(text + 1, length - 1);
    } else {
        slot.number = Number(text);
    }
}

// Up to `n` comma-separated bindable numbers; slots without a piece keep theirs.
void BindableList(Layout_Float *slots, unsigned n, const StringDyn &value)
{
    // With n = 3, "10,$w" puts 10 in the first slot, binds the second to w and leaves the third
    // alone. An empty piece still counts as a piece: "10,,5" sets the second slot to 0, because
    // Number finds no digits before the comma.
    const char *text = value.CStr();
    const char *end = text + value.Length();
    // `text` may equal `end`: that is the empty piece after a trailing comma, or an empty value,
    // and the terminating zero there can still be read.
    for (unsigned i = 0; i < n && text <= end; ++i) {
        while (*text == ' ') {
            ++text;
        }
        const char *comma = text;
        while (comma < end && *comma != ',') {
            ++comma;
        }
        if (text[0] == '$') {
            slots[i].binding = HashName(text + 1, static_cast<unsigned>(comma - text - 1));
            if (comma == text + 1) {
                // "$" alone names the empty variable; treated like any other name.
                slots[i].binding = HashName("");
            }
        } else {
            // The piece is not cut out first, as reading a number stops at the comma by itself.
            slots[i].number = Number(text);
        }
        if (comma >= end) {
            break;
        }
        text = comma + 1;
    }
}

void Colour(Layout_Float (&slots)[4], const char *text)
{
    // Opaque white stands for whatever channel ReadColour leaves unwritten.
    unsigned channel[4] = {255, 255, 255, 255};
    ReadColour(text, channel);
    for (unsigned i = 0; i < 4; ++i) {
        // The factor is 1/255, so channel 128 becomes about 0.502.
        slots[i].number = static_cast<float>(channel[i]) * 0.003921569f;
    }
}

} // namespace

// Keys that come before any <interpolation> use the lerp curve set here.
LayoutFromXML::LayoutFromXML(Layout *layout) : m_layout(layout), m_interpolation(kInterpolationLerp)
{
    // Blank text is never a problem to report.
    SkipBlankText(true);
}

// Reads the file into the layout. It returns false when the layout is null, the file cannot be
// read or the XML is broken; a file without "main" is reported but still counts as loaded. With
// `check` the faults found in the text go there instead of into a report.
bool LayoutFromXML::Load(Layout *layout, const char *path, Diagnostics *check)
{
    if (layout == nullptr) {
        return false;
    }
    StringDyn text;
    FileRead_Status status = FileRead_Ok;
    if (path == nullptr || !text.LoadFromFile(path, kFileLimit_Text, &status)) {
        // Only a missing file gets a report from here; a null path gets none.
        if (path != nullptr && status == FileRead_Missing) {
            Report(path, "is missing; its screen stays empty");
        }
        // A file that cannot be read leaves the layout empty, not with the content of an earlier
        // load.
        layout->DropContent();
        layout->Reset();
        if (check != nullptr) {
            check->Problem(Severity_Error, 0, "cannot be read");
        }
        return false;
    }
    // Read has already told what is broken, so nothing is added here.
    if (!LoadText(layout, text, check, path)) {
        return false;
    }
    // Every screen starts its layouts with "main"; without it nothing shows.
    if (check == nullptr && layout->FindAnimation(HashName("main")) == nullptr) {
        Report(path, "has no animation named \"main\" (damaged?); its screen stays empty");
    }
    return true;
}

// Reads a file only for the names it defines and uses, which go to `names`. The layout is a local
// one and is thrown away, so it is never prepared. True means the file could be read; a fault in
// its XML shows up in `names` alone.
bool LayoutFromXML::ListNames(const char *path, Diagnostics &names)
{
    StringDyn text;
    if (path == nullptr || !text.LoadFromFile(path, kFileLimit_Text)) {
        names.Problem(Severity_Error, 0, "cannot be read");
        return false;
    }
    Layout layout(nullptr, nullptr);
    Read(&layout, text, &names, path, false);
    return true;
}

// Loads from text already in memory. The macros are expanded in place, so the caller's string is
// changed. The path serves only to name the file in a report and may be null.
bool LayoutFromXML::LoadText(Layout *layout, StringDyn &text, Diagnostics *check, const char *path)
{
    return Read(layout, text, check, path, true);
}

// The one path behind Load, LoadText and ListNames. The order is fixed: macros are expanded before
// parsing, since the parser sees only the expanded text, and the old content is dropped before the
// first element adds to the layout.
bool LayoutFromXML::Read(Layout *layout, StringDyn &text, Diagnostics *check, const char *path, bool prepare)
{
    if (layout == nullptr) {
        return false;
    }
    LayoutFromXML reader(layout);
    // A fault inside a macro's body is told at the body's line, once, with
    // the line of a use as a note.
    MacroDiagnostics macroCheck(check, &reader.m_lines);
    // From here on `check` is the wrapper, so that problems found by the macros, the parser and
    // the elements all pass through it. Null stays null, which is how the rest of the loader knows
    // that nothing is to be checked.
    check = check != nullptr ? &macroCheck : nullptr;
    reader.m_check = check;
    // The lines are kept also for the game, so that a broken file is named at
    // the line its author wrote.
    ExpandDefines(text, &reader.m_lines, check);
    // A layout read before holds the earlier file's items and animations.
    layout->DropContent();
    layout->Reset();
    // A broken file keeps what was read before the fault, and is told once.
    const bool whole = reader.Parse(text.CStr(), text.Length());
    if (!whole) {
        // The parser counts lines in the expanded text; the map turns its line into the one in the
        // source file.
        const int line = reader.m_lines.SourceLine(reader.ErrorLine());
        if (check != nullptr) {
            check->Problem(Severity_Error, line, reader.Error());
        } else if (path != nullptr) {
            // With neither a Diagnostics nor a path there is nobody to tell, and the false
            // returned is the only sign.
            reader.ReportBroken(path, line, "its screen shows only what stands before that");
        }
    }
    reader.Release();
    // This has to wait for the end of the parse, as a key may switch to an animation that is
    // defined further down.
    if (check != nullptr) {
        reader.CheckFinished();
    }
    // A broken file is prepared too, so that the part read before the fault can be shown.
    if (prepare) {
        layout->Prepare();
    }
    return whole;
}

// Lets keys and block flags stand directly in an animation item, without an <if>. The first of
// them opens a block and the following ones share it, until an <if> starts or ends or the item
// closes. Outside an animation item the result is null and the caller ignores the element.
Layout_If *LayoutFromXML::CurrentOrNewBlock()
{
    if (m_block == nullptr && m_animationItem != nullptr) {
        m_block = m_animationItem->AddBlock();
    }
    return m_block;
}

// Index 0 is enter, 1 leave and 2 click, as in Layout_If::Fire.
void LayoutFromXML::Handler(unsigned index, const StringDyn &id, const StringDyn &value)
{
    if (m_animationItem == nullptr) {
        return;
    }
    // Inside a block the handler belongs to that block alone; before any block it becomes the
    // item's default, which AddBlock gives to the blocks made after it. Defaults are therefore
    // written ahead of the blocks that should have them.
    Layout_Variable &handler = m_block != nullptr ? m_block->handlers[index] : m_animationItem->handlers[index];
    handler.name = HashName(id.CStr());
    handler.text.Assign(value);
    // Any handler makes the item touchable, and so does a sound without a handler; there is no
    // element for it.
    m_animationItem->touchable = true;
}

void LayoutFromXML::HandlerSound(unsigned index, const StringDyn &value)
{
    if (m_animationItem == nullptr) {
        return;
    }
    NameHash &sound = m_block != nullptr ? m_block->handlerSounds[index] : m_animationItem->handlerSounds[index];
    sound = HashName(value.CStr());
    m_animationItem->touchable = true;
}

// Stores one value in the current target, which is either an item definition's values or a key's.
// The caller makes sure that m_target is not null. Marking the kind records that the value was
// given, which is what Has asks about. False means the word is not a value.
bool LayoutFromXML::ValueElement(const LayoutElement &element, const StringDyn &value)
{
    Layout_Values &target = *m_target;
    const char *text = value.CStr();
    switch (element.word) {
    case Word_Anchor:
        BindableList(target.anchor, 3, value);
        target.Mark(Layout_ValueKind_Anchor);
        return true;
    case Word_Position:
        BindableList(target.position, 3, value);
        target.Mark(Layout_ValueKind_Position);
        return true;
    // Moves the position instead of replacing it. In a key without a position of its own it starts
    // from the item's defined one: an item at 100,50 with "10,-5" gives 110,45. In a key that has
    // a position, or in an item definition, it adds to what stands there, so a <position> written
    // after it overrides the offset.
    case Word_StaticOffset: {
        float offset[3] = {0.0f, 0.0f, 0.0f};
        // Reading stops at the first piece that is not a number; the offsets from there on stay 0.
        std::sscanf(text, "%f,%f,%f", &offset[0], &offset[1], &offset[2]);
        if (m_animationItem != nullptr && !target.Has(Layout_ValueKind_Position)) {
            const Layout_Values &defined = m_animationItem->GetItem()->baseValues;
            for (unsigned i = 0; i < 3; ++i) {
                target.position[i].number = defined.position[i].number;
            }
        }
        for (unsigned i = 0; i < 3; ++i) {
            target.position[i].number += offset[i];
        }
        // Marked like a written position, so a second offset in the same key adds to this result
        // and does not start from the item again.
        target.Mark(Layout_ValueKind_Position);
        return true;
    }
    case Word_Size:
        BindableList(target.size, 3, value);
        target.Mark(Layout_ValueKind_Size);
        return true;
    case Word_Uv:
        BindableList(target.uv, 4, value);
        target.Mark(Layout_ValueKind_Uv);
        return true;
    case Word_Color:
        Colour(target.colour, text);
        target.Mark(Layout_ValueKind_Color);
        return true;
    case Word_Scale:
        BindableNumber(target.scale, text, value.Length());
        target.Mark(Layout_ValueKind_Scale);
        return true;
    case Word_Alpha:
        BindableNumber(target.alpha, text, value.Length());
        target.Mark(Layout_ValueKind_Alpha);
        return true;
    case Word_Rotation:
        BindableNumber(target.rotation, text, value.Length());
        target.Mark(Layout_ValueKind_Rotation);
        return true;
    case Word_Scissor:
        BindableList(target.scissor, 4, value);
        target.Mark(Layout_ValueKind_Scissor);
        return true;
    case Word_StartAngle:
        BindableNumber(target.startAngle, text, value.Length());
        target.Mark(Layout_ValueKind_StartAngle);
        return true;
    case Word_EndAngle:
        BindableNumber(target.endAngle, text, value.Length());
        target.Mark(Layout_ValueKind_EndAngle);
        return true;
    case Word_MasterVolume:
        BindableNumber(target.masterVolume, text, value.Length());
        target.Mark(Layout_ValueKind_MasterVolume);
        return true;
    case Word_MusicVolume:
        BindableNumber(target.musicVolume, text, value.Length());
        target.Mark(Layout_ValueKind_MusicVolume);
        return true;
    case Word_HAlign:
        // Alignments have no mark: 0 means not given, and drawing then falls back to left and top.
        target.halign = HashName(text);
        return true;
    case Word_VAlign:
        target.valign = HashName(text);
        return true;
    default:
        return false;
    }
}

// Checks the element if asked to, then applies it to the current state. An element in the wrong
// place finds its member null and does nothing. Every path returns true, so a mistake in one
// element does not end the load.
bool LayoutFromXML::OnElementStart(StringView name, const StringPairs &attributes)
{
    const LayoutElement *element = FindElement(name.Hash());
    // Counted before the check, which takes depth 1 to be the root.
    ++m_depth;
    // Done before the switch changes any member, so the checker sees the place where the element
    // stands.
    if (m_check != nullptr) {
        StringDyn written;
        name.CopyTo(written);
        CheckElement(element, written, attributes);
    }
    // An unknown element is skipped by itself; its children still arrive here and are applied.
    if (element == nullptr) {
        return true;
    }
    const StringDyn &id = attributes.Get("id", 2);
    const StringDyn &value = attributes.Get("value", 5);

    switch (element->word) {
    case Word_Item:
        // <item> has two meanings. With a value inside an animation it gives an earlier item its
        // part in that animation; otherwise, with an id, it defines a new item.
        if (m_animation != nullptr && !value.IsEmpty()) {
            // An animation item for an item defined earlier; a name that no
            // earlier item has leaves no animation item current.
            Layout_Item *item = m_layout->FindItem(HashName(value.CStr()));
            m_animationItem = item != nullptr ? m_animation->AddItem(item) : nullptr;
            // Block, key and target are cleared even when the item was not found, so that the
            // elements inside it cannot land in the block or key of an item before it.
            m_block = nullptr;
            m_key = nullptr;
            m_target = nullptr;
        } else if (!id.IsEmpty()) {
            m_item = m_layout->AddItem(HashName(id.CStr()));
            // Values that follow go straight into the item until it closes.
            m_target = m_item != nullptr ? &m_item->values : nullptr;
        }
        return true;
    case Word_Animation:
        m_animation = m_layout->AddAnimation(HashName(id.CStr()));
        return true;
    case Word_If:
    case Word_IfNot:
        if (m_animationItem != nullptr) {
            // An <if> opens a block of its own each time, also when a block made by loose keys is
            // still current.
            m_block = m_animationItem->AddBlock();
            if (m_block != nullptr) {
                // Without an id the condition is 0 and not a hash of the empty text.
                m_block->condition = id.IsEmpty() ? 0 : HashName(id.CStr());
                m_block->compared.Assign(value);
                m_block->mode = element->word == Word_If ? 0 : 1;
            }
        }
        return true;
    case Word_Key:
        // A key outside any <if> gets a block here.
        if (CurrentOrNewBlock() != nullptr) {
            // The curve is copied into the key now, so an <interpolation> affects only keys
            // written after it. It is not reset at the end of an item or animation and holds until
            // the next one.
            m_key = m_block->AddKey(Seconds(value.CStr()), m_interpolation);
            m_target = m_key != nullptr ? &m_key->values : nullptr;
        }
        return true;
    case Word_Interpolation:
        m_interpolation = HashName(value.CStr());
        return true;
    case Word_OnEnter:
        Handler(0, id, value);
        return true;
    case Word_OnLeave:
        Handler(1, id, value);
        return true;
    case Word_OnClick:
        Handler(2, id, value);
        return true;
    case Word_EnterSound:
        HandlerSound(0, value);
        return true;
    case Word_LeaveSound:
        HandlerSound(1, value);
        return true;
    case Word_ClickSound:
        HandlerSound(2, value);
        return true;
    case Word_KeepPress:
        if (m_animationItem != nullptr) {
            m_animationItem->leaveTracking = false;
        }
        return true;
    case Word_TimeCap:
        if (m_animation != nullptr) {
            m_animation->timeCap = Seconds(value.CStr());
        }
        return true;
    case Word_Rewind:
        // A flag may come before the first key: it then opens the block that the loose keys after
        // it join.
        if (CurrentOrNewBlock() != nullptr) {
            m_block->rewind = true;
        }
        return true;
    case Word_Resume:
        if (CurrentOrNewBlock() != nullptr) {
            m_block->startFromLastTime = true;
        }
        return true;
    case Word_SideKey:
        if (CurrentOrNewBlock() != nullptr) {
            m_block->leaveBlendTime = Seconds(value.CStr());
        }
        return true;
    case Word_SetVar:
        if (m_key != nullptr) {
            Layout_Variable *expression = new Layout_Variable;
            expression->name = HashName(id.CStr());
            // The added "=" is what sets this apart from <modvar>: the value 5 is stored as "=5"
            // here, while <modvar> stores its text as written.
            expression->text.Assign("=");
            expression->text.Append(value);
            // The key's array deletes its expressions, but it owns this one only if Add succeeded;
            // a result of 0 leaves it to be deleted here.
            if (m_key->expressions.Add(expression) == 0) {
                delete expression;
            }
        } else {
            // Outside a key the variable is set once, at the moment the element is read.
            m_layout->SetVariable(HashName(id.CStr()), value.CStr());
        }
        return true;
    case Word_ModVar:
        if (m_key != nullptr) {
            Layout_Variable *expression = new Layout_Variable;
            expression->name = HashName(id.CStr());
            expression->text.Assign(value);
            if (m_key->expressions.Add(expression) == 0) {
                delete expression;
            }
        }
        return true;
    case Word_TimeOffset:
        if (m_key != nullptr) {
            // May be negative: the key then loops back instead of jumping ahead.
            m_key->timeOffset = Seconds(value.CStr());
        }
        return true;
    case Word_ChangeAnimation:
        if (m_key != nullptr) {
            m_key->animation.Assign(value);
        }
        return true;
    case Word_ToFront:
        if (m_key != nullptr) {
            m_key->toFront = true;
        }
        return true;
    case Word_Sound:
        if (m_key != nullptr) {
            m_key->sound = HashName(value.CStr());
        }
        return true;
    case Word_Music:
        if (m_key != nullptr) {
            m_key->music = HashName(value.CStr());
        }
        return true;
    case Word_GlideTime:
        if (m_key != nullptr) {
            m_key->smoothing = Seconds(value.CStr());
        }
        return true;
    case Word_Coords: {
        // Starting from the present rectangle lets a short list change only its first numbers:
        // "0,0,640" leaves the fourth as it was.
        float rect[4];
        for (unsigned i = 0; i < 4; ++i) {
            rect[i] = m_layout->Coordinates()[i];
        }
        std::sscanf(value.CStr(), "%f,%f,%f,%f", &rect[0], &rect[1], &rect[2], &rect[3]);
        m_layout->SetCoordinates(rect);
        return true;
    }
    case Word_Font:
        if (m_item != nullptr) {
            m_item->fontName = HashName(value.CStr());
        }
        return true;
    case Word_Model:
        if (m_item != nullptr) {
            m_item->modelName = HashName(value.CStr());
        }
        return true;
    case Word_Text:
        if (m_item != nullptr) {
            // Kept as written, even with a leading "$", because drawing resolves it each time.
            m_item->text.Assign(value);
        }
        return true;
    case Word_Opaque:
        if (m_item != nullptr) {
            m_item->flags |= Layout_Item::kFlagOpaque;
        }
        return true;
    case Word_CharWidth:
        if (m_item != nullptr) {
            m_item->charWidth = Number(value.CStr());
        }
        return true;
    case Word_Picture:
        // A fixed picture in an item definition is kept as the hash that LoadResources looks up. A
        // "$variable" there, or any picture in a key, goes into the values as text and is resolved
        // when the item is drawn. With neither an item nor a target the element does nothing.
        if (m_target == nullptr || (m_item != nullptr && m_target == &m_item->values && value[0] != '$')) {
            if (m_item != nullptr) {
                m_item->pictureName = HashName(value.CStr());
            }
        } else {
            m_target->picture.Assign(value);
        }
        return true;
    default:
        break;
    }
    // Value elements end up here; outside an item definition or key there is no target to take
    // them.
    if (m_target != nullptr) {
        ValueElement(*element, value);
    }
    return true;
}

// Closes what the start tag opened by clearing the matching members, so that later elements cannot
// change something already finished.
bool LayoutFromXML::OnElementEnd(StringView name)
{
    const LayoutElement *element = FindElement(name.Hash());
    // Counted for unknown elements as well, because their start tags were counted too.
    --m_depth;
    if (element == nullptr) {
        return true;
    }
    switch (element->word) {
    case Word_If:
    case Word_IfNot:
        // A loose key after </if> therefore opens a new block instead of joining the closed one.
        m_block = nullptr;
        break;
    case Word_Key:
        m_key = nullptr;
        // Between two keys there is no target, so a value written there is dropped.
        m_target = nullptr;
        break;
    case Word_Animation:
        m_animation = nullptr;
        break;
    case Word_Item:
        m_unresolvedItem = false;
        if (m_animationItem != nullptr) {
            // The animation item starts out with the values of the item's definition. That works
            // because the definition has closed by then and filled its baseValues below.
            m_animationItem->values.CopyFrom(m_animationItem->GetItem()->baseValues);
            m_animationItem = nullptr;
            m_block = nullptr;
        } else if (m_item != nullptr) {
            // Taken at the closing tag, when all of the item's values have been read; static
            // offsets in keys and the animation items build on this copy.
            m_item->baseValues.CopyFrom(m_item->values);
            m_item = nullptr;
            m_target = nullptr;
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace Tolva

// Checking. Everything below runs only for a loader given a Diagnostics; it
// judges each element by what the loader above will do with it.
namespace Tolva {

namespace {

// Plain ASCII tests, so the result does not depend on the locale. A variable name ends at the
// first other character.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every "$name" in the text is a variable the text reads.
void NoteReads(Diagnostics *check, const char *text, int line)
{
    // The search goes on one character after each "$", so "$hp/$max" notes both hp and max, and a
    // "$" with no name after it is passed over.
    for (const char *at = std::strchr(text, '$'); at != nullptr; at = std::strchr(at + 1, '$')) {
        unsigned n = 0;
        while (IsNameChar(at[1 + n])) {
            ++n;
        }
        // "$0".."$9" left over from a macro use without enough arguments
        // are reported with the use.
        if (n > 0 && !(at[1] >= '0' && at[1] <= '9')) {
            StringDyn name;
            name.Assign(at + 1, n);
            check->Uses(NameUse_VariableRead, name.CStr(), line);
        }
    }
}

// An element that writes the variable named by its id, with a value that may
// read others.
void NoteWrite(Diagnostics *check, const char *element, const StringDyn &id, const char *text, int line)
{
    // The value is looked through for reads even when the id is missing, so one run tells about
    // both.
    if (id.IsEmpty()) {
        check->Problemf(Severity_Error, line, "<%s> needs the id of the variable it writes", element);
    } else {
        check->Uses(NameUse_VariableWritten, id.CStr(), line);
    }
    NoteReads(check, text, line);
}

// A number, or "$var" where `bindable`.
void CheckNumberPiece(Diagnostics *check, const char *element, const char *text, unsigned length, bool bindable,
                      int line)
{
    // Leading blanks are dropped here because BindableList skips them too.
    while (length > 0 && *text == ' ') {
        ++text;
        --length;
    }
    StringDyn piece;
    piece.Assign(text, length);
    if (bindable && length > 0 && text[0] == '$') {
        NoteReads(check, piece.CStr(), line);
    } else if (!IsNumberText(text, length)) {
        check->Problemf(Severity_Error, line, "<%s>: '%s' is not a number%s", element, piece.CStr(),
                        bindable ? " or $variable" : "");
    }
}

// Up to `most` comma-separated numbers (or "$var" pieces where `bindable`).
void CheckList(Diagnostics *check, const char *element, const StringDyn &value, unsigned most, bool bindable,
               int line)
{
    // Each piece is checked, also those beyond the limit, and an empty value counts as one empty
    // piece. The count is judged after the loop, so "1,2,3,4,5" for four numbers gives one message
    // that names the 5.
    const char *text = value.CStr();
    unsigned pieces = 0;
    while (true) {
        const char *comma = std::strchr(text, ',');
        const unsigned length = comma != nullptr ? static_cast<unsigned>(comma - text) : static_cast<unsigned>(std::strlen(text));
        CheckNumberPiece(check, element, text, length, bindable, line);
        ++pieces;
        if (comma == nullptr) {
            break;
        }
        text = comma + 1;
    }
    if (pieces > most) {
        check->Problemf(Severity_Error, line, "<%s> takes at most %u numbers, given %u", element, most, pieces);
    }
}

bool IsOneOf(NameHash h, std::initializer_list<NameHash> names)
{
    for (NameHash name : names) {
        if (h == name) {
            return true;
        }
    }
    return false;
}

} // namespace

// Judges one start tag in three steps: its attributes, its value by the form in the table, and its
// place by the members the loader has set so far. `known` is null for a name outside the
// vocabulary. It reports and notes names but leaves the layout unchanged.
void LayoutFromXML::CheckElement(const LayoutElement *known, const StringDyn &name, const StringPairs &attributes)
{
    Diagnostics *check = m_check;
    const int line = SourceLine();
    const char *element = name.CStr();
    if (m_depth == 1) {
        return; // the root may have any name
    }
    for (unsigned i = 0; i < attributes.Count(); ++i) {
        StringDyn attribute;
        attributes[i]->name.CopyTo(attribute);
        if (!attribute.EqualsNoCase("id", 2) && !attribute.EqualsNoCase("value", 5)) {
            check->Problemf(Severity_Error, line, "<%s>: unknown attribute '%s' (only id and value are read)", element,
                            attribute.CStr());
        }
    }
    // Placed after the attributes, so that an unknown element still has its attributes checked.
    if (known == nullptr) {
        check->Problemf(Severity_Error, line, "unknown element <%s>", element);
        return;
    }
    const StringDyn &id = attributes.Get("id", 2);
    const StringDyn &value = attributes.Get("value", 5);
    const char *text = value.CStr();

    // A copy, because a picture that stands nowhere useful changes it below.
    LayoutPlace place = known->place;
    switch (known->form) {
    case Form_None:
        break;
    case Form_Number:
    case Form_BindableNumber:
        CheckNumberPiece(check, element, text, value.Length(), known->form == Form_BindableNumber, line);
        break;
    case Form_Numbers4:
        CheckList(check, element, value, 4, false, line);
        break;
    case Form_Offset:
        CheckList(check, element, value, 3, false, line);
        break;
    case Form_Bindables3:
    case Form_Bindables4:
        CheckList(check, element, value, known->form == Form_Bindables3 ? 3 : 4, true, line);
        break;
    case Form_Colour:
        if (!IsColourText(text)) {
            check->Problemf(Severity_Error, line, "<color>: '%s' is not a colour (#rrggbb or #rrggbbaa)", text);
        }
        break;
    case Form_Writes:
        NoteWrite(check, element, id, text, line);
        break;
    // A missing id is allowed here, as an <if> may stand without a variable.
    case Form_ReadsId:
        if (!id.IsEmpty()) {
            check->Uses(NameUse_VariableRead, id.CStr(), line);
        }
        break;
    case Form_Resource:
        check->Uses(known->uses, text, line);
        break;
    case Form_OwnRule:
        switch (known->word) {
        case Word_Item:
            if (m_animation != nullptr && !value.IsEmpty()) {
                // Remembered until the item closes: without an animation item everything inside
                // would be reported as misplaced, and one message about the name is enough.
                m_unresolvedItem = m_layout->FindItem(HashName(text)) == nullptr;
                if (m_unresolvedItem) {
                    check->Problemf(Severity_Error, line, "<item>: no item '%s' is defined above this animation",
                                    text);
                }
            } else if (id.IsEmpty()) {
                check->Problemf(Severity_Error, line,
                                "<item> needs an id (or, inside an animation, a value naming an item)");
            }
            break;
        case Word_Animation:
            if (id.IsEmpty()) {
                check->Problemf(Severity_Error, line, "<animation> needs an id");
            }
            break;
        case Word_Key:
            CheckNumberPiece(check, element, text, value.Length(), false, line);
            // Asked separately, because "-0.5" is a proper number and passes the test above.
            if (Number(text) < 0.0f) {
                check->Problemf(Severity_Error, line,
                                "<key> goes back in time: a key's value is the seconds after the "
                                "previous key, not below 0 (%s)",
                                text);
            }
            break;
        case Word_Interpolation:
            // These are the curve names accepted here; a new curve must be added or its use is
            // reported as unknown.
            if (!IsOneOf(HashName(text), {HashName("lerp"), HashName("hard"), HashName("sqr"), HashName("sin"),
                                          HashName("sin2"), HashName("cos"), HashName("cos2")})) {
                check->Problemf(Severity_Error, line, "<interpolation>: unknown curve '%s'", text);
            }
            break;
        case Word_ChangeAnimation:
            // A variable's value is not known while checking, so only the read is noted and no
            // animation is looked for.
            if (text[0] == '$') {
                NoteReads(check, text, line);
            } else {
                // The animation may be defined further down, so name and line are kept for
                // CheckFinished.
                NamedLine *target = new NamedLine{value, line};
                if (m_animationTargets.Add(target) == 0) {
                    delete target;
                }
            }
            break;
        case Word_Text:
            // Other text is shown literally, so there is nothing to check in it.
            if (text[0] == '$') {
                NoteReads(check, text, line);
            }
            break;
        case Word_Picture:
            // An item's own picture, or one a key or an item's values switch to.
            if (m_target == nullptr && m_item == nullptr) {
                // With no item current, this place makes the test below report the picture as
                // misplaced.
                place = Place_Item;
            } else if (text[0] == '$') {
                NoteReads(check, text, line);
            } else {
                check->Uses(NameUse_Texture, text, line);
            }
            break;
        case Word_HAlign:
        case Word_VAlign: {
            const NameHash a = HashName(text);
            const bool horizontal = known->word == Word_HAlign;
            // Center is allowed in both directions; the other names fit only one of them.
            const bool found = horizontal ? IsOneOf(a, {kAlignLeft, kAlignCenter, kAlignRight})
                                          : IsOneOf(a, {kAlignTop, kAlignCenter, kAlignBottom});
            if (!found) {
                check->Problemf(Severity_Error, line, "<%s>: unknown alignment '%s'", element, text);
            }
            break;
        }
        default:
            break;
        }
        break;
    }

    // Each place is tested by the same member that the loader needs to apply the element, so the
    // message appears just where the loader would ignore it.
    const char *where = nullptr;
    switch (place) {
    case Place_Item:
        where = m_item == nullptr ? "an item definition" : nullptr;
        break;
    case Place_Animation:
        where = m_animation == nullptr ? "an animation" : nullptr;
        break;
    case Place_AnimationItem:
        where = m_animationItem == nullptr ? "an item inside an animation" : nullptr;
        break;
    case Place_Key:
        where = m_key == nullptr ? "a key" : nullptr;
        break;
    case Place_Values:
        where = m_target == nullptr ? "an item definition or a key" : nullptr;
        break;
    case Place_Anywhere:
        break;
    }
    if (where != nullptr && !m_unresolvedItem) {
        check->Problemf(Severity_Error, line, "<%s> is ignored here: it belongs inside %s", element, where);
    }
}

// The loader has no use for text between tags, so it is looked at only when checking. A macro name
// that was never defined stays behind as such text.
bool LayoutFromXML::OnText(StringView text)
{
    if (m_check == nullptr) {
        return true;
    }
    const char *p = text.Data();
    const char *end = p + text.Length();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) {
        ++p;
    }
    if (p == end) {
        return true;
    }
    // The text ends at the '<' whose line Line() gives: count back from there.
    int line = Line();
    for (const char *q = p; q < end; ++q) {
        line -= *q == '\n' ? 1 : 0;
    }
    unsigned n = 0;
    // The message quotes only the first line of the text, and at most 40 characters of it.
    while (p + n < end && p[n] != '\n' && n < 40) {
        ++n;
    }
    StringDyn shown;
    shown.Assign(p, n);
    m_check->Problemf(Severity_Error, m_lines.SourceLine(line),
                      "text outside any tag is ignored: '%s' (a macro that is not defined?)", shown.CStr());
    return true;
}

// Settles what can only be judged once the whole file is read. It also runs after a fault in the
// XML, and then knows only the animations that stand before the fault.
void LayoutFromXML::CheckFinished()
{
    for (unsigned i = 0; i < m_animationTargets.Count(); ++i) {
        const NamedLine *target = m_animationTargets[i];
        if (m_layout->FindAnimation(HashName(target->name.CStr())) == nullptr) {
            m_check->Problemf(Severity_Error, target->line, "<change_animation>: no animation '%s' in this layout",
                              target->name.CStr());
        }
    }
    if (m_layout->AnimationCount() > 0 && m_layout->FindAnimation(HashName("main")) == nullptr) {
        m_check->Problem(Severity_Warning, 0, "no animation 'main', the one a screen starts with");
    }
}

} // namespace Tolva
