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

// Elements by their name hashes.
constexpr NameHash kItem = HashName("item");
constexpr NameHash kAnimation = HashName("animation");
constexpr NameHash kIf = HashName("if");
constexpr NameHash kIfNot = HashName("ifnot");
constexpr NameHash kKey = HashName("key");
constexpr NameHash kInterpolation = HashName("interpolation");
constexpr NameHash kOnEnter = HashName("on_enter");
constexpr NameHash kOnLeave = HashName("on_leave");
constexpr NameHash kOnClick = HashName("on_click");
constexpr NameHash kEnterSound = HashName("enter_sound");
constexpr NameHash kLeaveSound = HashName("leave_sound");
constexpr NameHash kClickSound = HashName("click_sound");
constexpr NameHash kKeepPressHash = 0x53160336u;
constexpr NameHash kKeepPress = HashName(kLayoutKeepPressName);
constexpr NameHash kTimeCapHash = 0x292516f2u;
constexpr NameHash kTimeCap = HashName(kLayoutTimeCapName);
constexpr NameHash kResumeHash = 0xecdc6aa9u;
constexpr NameHash kResume = HashName(kLayoutResumeName);
constexpr NameHash kGlideTimeHash = 0xff92f31du;
constexpr NameHash kGlideTime = HashName(kLayoutGlideTimeName);
constexpr NameHash kRewind = HashName("rewind");
constexpr NameHash kSideKey = HashName("side_key");
constexpr NameHash kSetVar = HashName("setvar");
constexpr NameHash kModVar = HashName("modvar");
constexpr NameHash kTimeOffset = HashName("time_offset");
constexpr NameHash kChangeAnimation = HashName("change_animation");
constexpr NameHash kToFront = HashName("to_front");
constexpr NameHash kSound = HashName("sound");
constexpr NameHash kMusic = HashName("music");
constexpr NameHash kCoords = HashName("coords");
constexpr NameHash kFont = HashName("font");
constexpr NameHash kModel = HashName("model");
constexpr NameHash kText = HashName("text");
constexpr NameHash kOpaque = HashName("opaque");
constexpr NameHash kCharWidth = HashName("char_width");
constexpr NameHash kPicture = HashName("picture");
constexpr NameHash kAnchor = HashName("anchor");
constexpr NameHash kPosition = HashName("position");
constexpr NameHash kStaticOffset = HashName("static_offset");
constexpr NameHash kSize = HashName("size");
constexpr NameHash kUv = HashName("uv");
constexpr NameHash kColor = HashName("color");
constexpr NameHash kScale = HashName("scale");
constexpr NameHash kAlpha = HashName("alpha");
constexpr NameHash kRotation = HashName("rotation");
constexpr NameHash kScissor = HashName("scissor");
constexpr NameHash kStartAngle = HashName("start_angle");
constexpr NameHash kEndAngle = HashName("end_angle");
constexpr NameHash kMasterVolume = HashName("master_volume");
constexpr NameHash kMusicVolume = HashName("music_volume");
constexpr NameHash kHAlign = HashName("halign");
constexpr NameHash kVAlign = HashName("valign");

static_assert(kKeepPress != kKeepPressHash && kTimeCap != kTimeCapHash && kResume != kResumeHash &&
                  kGlideTime != kGlideTimeHash,
              "the readable names are spellings of their own");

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
    if (length > 0 && text[0] == '$') {
        slot.binding = HashName(text + 1, length - 1);
    } else {
        slot.number = Number(text);
    }
}

// Up to `n` comma-separated bindable numbers; slots without a piece keep theirs.
void BindableList(Layout_Float *slots, unsigned n, const StringDyn &value)
{
    const char *text = value.CStr();
    const char *end = text + value.Length();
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
    unsigned channel[4] = {255, 255, 255, 255};
    ReadColour(text, channel);
    for (unsigned i = 0; i < 4; ++i) {
        slots[i].number = static_cast<float>(channel[i]) * 0.003921569f;
    }
}

} // namespace

LayoutFromXML::LayoutFromXML(Layout *layout) : m_layout(layout), m_interpolation(kInterpolationLerp)
{
    // Blank text is never a problem to report.
    SkipBlankText(true);
}

bool LayoutFromXML::Load(Layout *layout, const char *path, Diagnostics *check)
{
    if (layout == nullptr) {
        return false;
    }
    StringDyn text;
    FileRead_Status status = FileRead_Ok;
    if (path == nullptr || !text.LoadFromFile(path, kFileLimit_Text, &status)) {
        if (path != nullptr && status == FileRead_Missing) {
            Report(path, "is missing; its screen stays empty");
        }
        layout->DropContent();
        layout->Reset();
        if (check != nullptr) {
            check->Problem(Severity_Error, 0, "cannot be read");
        }
        return false;
    }
    if (!LoadText(layout, text, check, path)) {
        return false;
    }
    // Every screen starts its layouts with "main"; without it nothing shows.
    if (check == nullptr && layout->FindAnimation(HashName("main")) == nullptr) {
        Report(path, "has no animation named \"main\" (damaged?); its screen stays empty");
    }
    return true;
}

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

bool LayoutFromXML::LoadText(Layout *layout, StringDyn &text, Diagnostics *check, const char *path)
{
    return Read(layout, text, check, path, true);
}

bool LayoutFromXML::Read(Layout *layout, StringDyn &text, Diagnostics *check, const char *path, bool prepare)
{
    if (layout == nullptr) {
        return false;
    }
    LayoutFromXML reader(layout);
    // A fault inside a macro's body is told at the body's line, once, with
    // the line of a use as a note.
    MacroDiagnostics macroCheck(check, &reader.m_lines);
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
        const int line = reader.m_lines.SourceLine(reader.ErrorLine());
        if (check != nullptr) {
            check->Problem(Severity_Error, line, reader.Error());
        } else if (path != nullptr) {
            reader.ReportBroken(path, line, "its screen shows only what stands before that");
        }
    }
    reader.Release();
    if (check != nullptr) {
        reader.CheckFinished();
    }
    if (prepare) {
        layout->Prepare();
    }
    return whole;
}

Layout_If *LayoutFromXML::CurrentOrNewBlock()
{
    if (m_block == nullptr && m_animationItem != nullptr) {
        m_block = m_animationItem->AddBlock();
    }
    return m_block;
}

void LayoutFromXML::Handler(unsigned index, const StringDyn &id, const StringDyn &value)
{
    if (m_animationItem == nullptr) {
        return;
    }
    Layout_Variable &handler = m_block != nullptr ? m_block->handlers[index] : m_animationItem->handlers[index];
    handler.name = HashName(id.CStr());
    handler.text.Assign(value);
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

bool LayoutFromXML::ValueElement(NameHash h, const StringDyn &value)
{
    Layout_Values &target = *m_target;
    const char *text = value.CStr();
    switch (h) {
    case kAnchor:
        BindableList(target.anchor, 3, value);
        target.Mark(Layout_ValueKind_Anchor);
        return true;
    case kPosition:
        BindableList(target.position, 3, value);
        target.Mark(Layout_ValueKind_Position);
        return true;
    case kStaticOffset: {
        float offset[3] = {0.0f, 0.0f, 0.0f};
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
        target.Mark(Layout_ValueKind_Position);
        return true;
    }
    case kSize:
        BindableList(target.size, 3, value);
        target.Mark(Layout_ValueKind_Size);
        return true;
    case kUv:
        BindableList(target.uv, 4, value);
        target.Mark(Layout_ValueKind_Uv);
        return true;
    case kColor:
        Colour(target.colour, text);
        target.Mark(Layout_ValueKind_Color);
        return true;
    case kScale:
        BindableNumber(target.scale, text, value.Length());
        target.Mark(Layout_ValueKind_Scale);
        return true;
    case kAlpha:
        BindableNumber(target.alpha, text, value.Length());
        target.Mark(Layout_ValueKind_Alpha);
        return true;
    case kRotation:
        BindableNumber(target.rotation, text, value.Length());
        target.Mark(Layout_ValueKind_Rotation);
        return true;
    case kScissor:
        BindableList(target.scissor, 4, value);
        target.Mark(Layout_ValueKind_Scissor);
        return true;
    case kStartAngle:
        BindableNumber(target.startAngle, text, value.Length());
        target.Mark(Layout_ValueKind_StartAngle);
        return true;
    case kEndAngle:
        BindableNumber(target.endAngle, text, value.Length());
        target.Mark(Layout_ValueKind_EndAngle);
        return true;
    case kMasterVolume:
        BindableNumber(target.masterVolume, text, value.Length());
        target.Mark(Layout_ValueKind_MasterVolume);
        return true;
    case kMusicVolume:
        BindableNumber(target.musicVolume, text, value.Length());
        target.Mark(Layout_ValueKind_MusicVolume);
        return true;
    case kHAlign:
        target.halign = HashName(text);
        return true;
    case kVAlign:
        target.valign = HashName(text);
        return true;
    default:
        return false;
    }
}

bool LayoutFromXML::OnElementStart(StringView name, const StringPairs &attributes)
{
    const NameHash h = name.Hash();
    ++m_depth;
    if (m_check != nullptr) {
        StringDyn element;
        name.CopyTo(element);
        CheckElement(h, element, attributes);
    }
    const StringDyn &id = attributes.Get("id", 2);
    const StringDyn &value = attributes.Get("value", 5);

    switch (h) {
    case kItem:
        if (m_animation != nullptr && !value.IsEmpty()) {
            // An animation item for an item defined earlier; a name that no
            // earlier item has leaves no animation item current.
            Layout_Item *item = m_layout->FindItem(HashName(value.CStr()));
            m_animationItem = item != nullptr ? m_animation->AddItem(item) : nullptr;
            m_block = nullptr;
            m_key = nullptr;
            m_target = nullptr;
        } else if (!id.IsEmpty()) {
            m_item = m_layout->AddItem(HashName(id.CStr()));
            m_target = m_item != nullptr ? &m_item->values : nullptr;
        }
        return true;
    case kAnimation:
        m_animation = m_layout->AddAnimation(HashName(id.CStr()));
        return true;
    case kIf:
    case kIfNot:
        if (m_animationItem != nullptr) {
            m_block = m_animationItem->AddBlock();
            if (m_block != nullptr) {
                m_block->condition = id.IsEmpty() ? 0 : HashName(id.CStr());
                m_block->compared.Assign(value);
                m_block->mode = h == kIf ? 0 : 1;
            }
        }
        return true;
    case kKey:
        if (CurrentOrNewBlock() != nullptr) {
            m_key = m_block->AddKey(Seconds(value.CStr()), m_interpolation);
            m_target = m_key != nullptr ? &m_key->values : nullptr;
        }
        return true;
    case kInterpolation:
        m_interpolation = HashName(value.CStr());
        return true;
    case kOnEnter:
        Handler(0, id, value);
        return true;
    case kOnLeave:
        Handler(1, id, value);
        return true;
    case kOnClick:
        Handler(2, id, value);
        return true;
    case kEnterSound:
        HandlerSound(0, value);
        return true;
    case kLeaveSound:
        HandlerSound(1, value);
        return true;
    case kClickSound:
        HandlerSound(2, value);
        return true;
    case kKeepPress:
    case kKeepPressHash:
        if (m_animationItem != nullptr) {
            m_animationItem->leaveTracking = false;
        }
        return true;
    case kTimeCap:
    case kTimeCapHash:
        if (m_animation != nullptr) {
            m_animation->timeCap = Seconds(value.CStr());
        }
        return true;
    case kRewind:
        if (CurrentOrNewBlock() != nullptr) {
            m_block->rewind = true;
        }
        return true;
    case kResume:
    case kResumeHash:
        if (CurrentOrNewBlock() != nullptr) {
            m_block->startFromLastTime = true;
        }
        return true;
    case kSideKey:
        if (CurrentOrNewBlock() != nullptr) {
            m_block->leaveBlendTime = Seconds(value.CStr());
        }
        return true;
    case kSetVar:
        if (m_key != nullptr) {
            Layout_Variable *expression = new Layout_Variable;
            expression->name = HashName(id.CStr());
            expression->text.Assign("=");
            expression->text.Append(value);
            if (m_key->expressions.Add(expression) == 0) {
                delete expression;
            }
        } else {
            m_layout->SetVariable(HashName(id.CStr()), value.CStr());
        }
        return true;
    case kModVar:
        if (m_key != nullptr) {
            Layout_Variable *expression = new Layout_Variable;
            expression->name = HashName(id.CStr());
            expression->text.Assign(value);
            if (m_key->expressions.Add(expression) == 0) {
                delete expression;
            }
        }
        return true;
    case kTimeOffset:
        if (m_key != nullptr) {
            m_key->timeOffset = Seconds(value.CStr());
        }
        return true;
    case kChangeAnimation:
        if (m_key != nullptr) {
            m_key->animation.Assign(value);
        }
        return true;
    case kToFront:
        if (m_key != nullptr) {
            m_key->toFront = true;
        }
        return true;
    case kSound:
        if (m_key != nullptr) {
            m_key->sound = HashName(value.CStr());
        }
        return true;
    case kMusic:
        if (m_key != nullptr) {
            m_key->music = HashName(value.CStr());
        }
        return true;
    case kGlideTime:
    case kGlideTimeHash:
        if (m_key != nullptr) {
            m_key->smoothing = Seconds(value.CStr());
        }
        return true;
    case kCoords: {
        float rect[4];
        for (unsigned i = 0; i < 4; ++i) {
            rect[i] = m_layout->Coordinates()[i];
        }
        std::sscanf(value.CStr(), "%f,%f,%f,%f", &rect[0], &rect[1], &rect[2], &rect[3]);
        m_layout->SetCoordinates(rect);
        return true;
    }
    case kFont:
        if (m_item != nullptr) {
            m_item->fontName = HashName(value.CStr());
        }
        return true;
    case kModel:
        if (m_item != nullptr) {
            m_item->modelName = HashName(value.CStr());
        }
        return true;
    case kText:
        if (m_item != nullptr) {
            m_item->text.Assign(value);
        }
        return true;
    case kOpaque:
        if (m_item != nullptr) {
            m_item->flags |= Layout_Item::kFlagOpaque;
        }
        return true;
    case kCharWidth:
        if (m_item != nullptr) {
            m_item->charWidth = Number(value.CStr());
        }
        return true;
    case kPicture:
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
    if (m_target != nullptr) {
        ValueElement(h, value);
    }
    return true;
}

bool LayoutFromXML::OnElementEnd(StringView name)
{
    const NameHash h = name.Hash();
    --m_depth;
    switch (h) {
    case kIf:
    case kIfNot:
        m_block = nullptr;
        break;
    case kKey:
        m_key = nullptr;
        m_target = nullptr;
        break;
    case kAnimation:
        m_animation = nullptr;
        break;
    case kItem:
        m_unresolvedItem = false;
        if (m_animationItem != nullptr) {
            m_animationItem->values.CopyFrom(m_animationItem->GetItem()->baseValues);
            m_animationItem = nullptr;
            m_block = nullptr;
        } else if (m_item != nullptr) {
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

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every "$name" in the text is a variable the text reads.
void NoteReads(Diagnostics *check, const char *text, int line)
{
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

void LayoutFromXML::CheckElement(NameHash h, const StringDyn &name, const StringPairs &attributes)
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
    const StringDyn &id = attributes.Get("id", 2);
    const StringDyn &value = attributes.Get("value", 5);
    const char *text = value.CStr();

    enum Needs { Nothing, AnItem, AnAnimation, AnAnimationItem, AKey, ValuesTarget };
    Needs needs = Nothing;
    switch (h) {
    case kItem:
        if (m_animation != nullptr && !value.IsEmpty()) {
            m_unresolvedItem = m_layout->FindItem(HashName(text)) == nullptr;
            if (m_unresolvedItem) {
                check->Problemf(Severity_Error, line, "<item>: no item '%s' is defined above this animation", text);
            }
        } else if (id.IsEmpty()) {
            check->Problemf(Severity_Error, line,
                            "<item> needs an id (or, inside an animation, a value naming an item)");
        }
        break;
    case kAnimation:
        if (id.IsEmpty()) {
            check->Problemf(Severity_Error, line, "<animation> needs an id");
        }
        break;
    case kIf:
    case kIfNot:
        needs = AnAnimationItem;
        if (!id.IsEmpty()) {
            check->Uses(NameUse_VariableRead, id.CStr(), line);
        }
        break;
    case kKey:
        needs = AnAnimationItem;
        CheckNumberPiece(check, element, text, value.Length(), false, line);
        if (Number(text) < 0.0f) {
            check->Problemf(Severity_Error, line, "<key> goes back in time: a key's value is the seconds after the "
                                                  "previous key, not below 0 (%s)",
                            text);
        }
        break;
    case kInterpolation:
        if (!IsOneOf(HashName(text), {HashName("lerp"), HashName("hard"), HashName("sqr"), HashName("sin"),
                                      HashName("sin2"), HashName("cos"), HashName("cos2")})) {
            check->Problemf(Severity_Error, line, "<interpolation>: unknown curve '%s'", text);
        }
        break;
    case kOnEnter:
    case kOnLeave:
    case kOnClick:
        needs = AnAnimationItem;
        NoteWrite(check, element, id, text, line);
        break;
    case kEnterSound:
    case kLeaveSound:
    case kClickSound:
        needs = AnAnimationItem;
        check->Uses(NameUse_Sound, text, line);
        break;
    case kKeepPress:
    case kKeepPressHash:
    case kRewind:
    case kResume:
    case kResumeHash:
        needs = AnAnimationItem;
        break;
    case kSideKey:
        needs = AnAnimationItem;
        CheckNumberPiece(check, element, text, value.Length(), false, line);
        break;
    case kTimeCap:
    case kTimeCapHash:
        needs = AnAnimation;
        CheckNumberPiece(check, element, text, value.Length(), false, line);
        break;
    case kSetVar:
    case kModVar:
        needs = h == kModVar ? AKey : Nothing;
        NoteWrite(check, element, id, text, line);
        break;
    case kTimeOffset:
    case kGlideTime:
    case kGlideTimeHash:
        needs = AKey;
        CheckNumberPiece(check, element, text, value.Length(), false, line);
        break;
    case kChangeAnimation:
        needs = AKey;
        if (text[0] == '$') {
            NoteReads(check, text, line);
        } else {
            NamedLine *target = new NamedLine{value, line};
            if (m_animationTargets.Add(target) == 0) {
                delete target;
            }
        }
        break;
    case kToFront:
        needs = AKey;
        break;
    case kSound:
    case kMusic:
        needs = AKey;
        check->Uses(h == kSound ? NameUse_Sound : NameUse_Music, text, line);
        break;
    case kCoords:
        CheckList(check, element, value, 4, false, line);
        break;
    case kFont:
    case kModel:
        needs = AnItem;
        check->Uses(h == kFont ? NameUse_Font : NameUse_Model, text, line);
        break;
    case kText:
        needs = AnItem;
        if (text[0] == '$') {
            NoteReads(check, text, line);
        }
        break;
    case kOpaque:
        needs = AnItem;
        break;
    case kCharWidth:
        needs = AnItem;
        CheckNumberPiece(check, element, text, value.Length(), false, line);
        break;
    case kPicture:
        if (m_target == nullptr && m_item == nullptr) {
            needs = AnItem;
        } else if (text[0] == '$') {
            NoteReads(check, text, line);
        } else {
            check->Uses(NameUse_Texture, text, line);
        }
        break;
    case kAnchor:
    case kPosition:
    case kSize:
        needs = ValuesTarget;
        CheckList(check, element, value, 3, true, line);
        break;
    case kStaticOffset:
        needs = ValuesTarget;
        CheckList(check, element, value, 3, false, line);
        break;
    case kUv:
    case kScissor:
        needs = ValuesTarget;
        CheckList(check, element, value, 4, true, line);
        break;
    case kColor:
        needs = ValuesTarget;
        if (!IsColourText(text)) {
            check->Problemf(Severity_Error, line, "<color>: '%s' is not a colour (#rrggbb or #rrggbbaa)", text);
        }
        break;
    case kScale:
    case kAlpha:
    case kRotation:
    case kStartAngle:
    case kEndAngle:
    case kMasterVolume:
    case kMusicVolume:
        needs = ValuesTarget;
        CheckNumberPiece(check, element, text, value.Length(), true, line);
        break;
    case kHAlign:
    case kVAlign: {
        needs = ValuesTarget;
        const NameHash a = HashName(text);
        const bool known = h == kHAlign ? IsOneOf(a, {kAlignLeft, kAlignCenter, kAlignRight})
                                        : IsOneOf(a, {kAlignTop, kAlignCenter, kAlignBottom});
        if (!known) {
            check->Problemf(Severity_Error, line, "<%s>: unknown alignment '%s'", element, text);
        }
        break;
    }
    default:
        check->Problemf(Severity_Error, line, "unknown element <%s>", element);
        return;
    }

    const char *place = nullptr;
    switch (needs) {
    case AnItem:
        place = m_item == nullptr ? "an item definition" : nullptr;
        break;
    case AnAnimation:
        place = m_animation == nullptr ? "an animation" : nullptr;
        break;
    case AnAnimationItem:
        place = m_animationItem == nullptr ? "an item inside an animation" : nullptr;
        break;
    case AKey:
        place = m_key == nullptr ? "a key" : nullptr;
        break;
    case ValuesTarget:
        place = m_target == nullptr ? "an item definition or a key" : nullptr;
        break;
    case Nothing:
        break;
    }
    if (place != nullptr && !m_unresolvedItem) {
        check->Problemf(Severity_Error, line, "<%s> is ignored here: it belongs inside %s", element, place);
    }
}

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
    while (p + n < end && p[n] != '\n' && n < 40) {
        ++n;
    }
    StringDyn shown;
    shown.Assign(p, n);
    m_check->Problemf(Severity_Error, m_lines.SourceLine(line),
                      "text outside any tag is ignored: '%s' (a macro that is not defined?)", shown.CStr());
    return true;
}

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
