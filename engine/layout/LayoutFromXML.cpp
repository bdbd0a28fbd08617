#include "engine/layout/LayoutFromXML.h"

#include "engine/core/Report.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/Macros.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    std::sscanf(text, "#%02x%02x%02x%02x", &channel[0], &channel[1], &channel[2], &channel[3]);
    for (unsigned i = 0; i < 4; ++i) {
        slots[i].number = static_cast<float>(channel[i]) * 0.003921569f;
    }
}

} // namespace

LayoutFromXML::LayoutFromXML(Layout *layout) : m_layout(layout), m_interpolation(kInterpolationLerp) {}

bool LayoutFromXML::Load(Layout *layout, const char *path)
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
        layout->Reset();
        return false;
    }
    if (!LoadText(layout, text)) {
        return false;
    }
    // Every screen starts its layouts with "main"; without it nothing shows.
    if (layout->FindAnimation(HashName("main")) == nullptr) {
        Report(path, "has no animation named \"main\" (damaged?); its screen stays empty");
    }
    return true;
}

bool LayoutFromXML::LoadText(Layout *layout, StringDyn &text)
{
    if (layout == nullptr) {
        return false;
    }
    ExpandDefines(text);
    layout->Reset();
    LayoutFromXML reader(layout);
    if (!reader.Parse(text.CStr())) {
        return false;
    }
    reader.Release();
    layout->Prepare();
    return true;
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

bool LayoutFromXML::OnElementStart(const StringDyn &name, const StringPairs &attributes)
{
    const NameHash h = HashName(name.CStr());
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

bool LayoutFromXML::OnElementEnd(const StringDyn &name)
{
    const NameHash h = HashName(name.CStr());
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
