// Checking a .pfx file: each element is judged by what the reader in
// ParticleEffect.cpp does with it, before it does it. Runs only for an effect
// given a Diagnostics.
#include "engine/particles/ParticleEffect.h"

#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

using namespace ParticleElement;

// How an element's value (and value2) must read.
enum ValueKind {
    // An element of this kind accepts no attribute at all, so CheckElement reports even "value" on
    // it as unknown.
    Value_None,     // a switch: no value
    Value_Integer,  // a whole number in [low, high]
    Value_Number,   // a number in [low, high]
    Value_Range,    // value and value2: numbers in [low, high]
    Value_Vector,   // x,y,z
    Value_Vectors,  // value and value2: x,y,z each
    Value_Colours,  // value and value2: #rrggbbaa each
    Value_Texture,  // a texture file name
    Value_Axis,     // value: 0..2, value2: a number
    Value_TwoAxes,  // value and value2: 0..2 each
};

// One row of the table below. A row is identified by hash and top together; name only serves the
// messages, and low and high are inclusive bounds.
struct ElementRule {
    NameHash hash;
    const char *name;
    ValueKind kind;
    double low;
    double high;
    bool top; // read outside <sub_fx> (otherwise inside one)
};

// Stands for "no limit" in a row, yet it is compared like any other bound: 1e31 would still be
// reported as out of range.
constexpr double kAny = 1e30;

// A hash may stand here twice if top differs, as kAnimSpeed and kEmitterPosition do, which lets an
// element be legal in both places. The ...Old rows repeat the name of their partner, so both
// hashes give the same wording in messages. A second row with the same hash and top would never be
// reached, because FindRule stops at the first match.
const ElementRule kRules[] = {
    {kSubEffect, "sub_fx", Value_None, 0, 0, true},
    {kAnimSpeed, "anim_speed", Value_Number, -kAny, kAny, true},
    {kEmitterPosition, "emitter_position", Value_Vector, 0, 0, true},
    {kScaleAll, "scale_all", Value_Number, -kAny, kAny, true},
    {kScaleAxis, "scale_axis", Value_Axis, 0, 0, true},
    {kSwapAxis, "swap_axis", Value_TwoAxes, 0, 0, true},
    {kMaxParticles, "max_particles", Value_Integer, 1, kMaxParticlesPerEffect, false},
    {kExtraValue, "extra_value", Value_Integer, -2147483648.0, 2147483647.0, false},
    {kExtraValueOld, "extra_value", Value_Integer, -2147483648.0, 2147483647.0, false},
    {kAnimSpeed, "anim_speed", Value_Number, -kAny, kAny, false},
    {kExtraFlag, "extra_flag", Value_None, 0, 0, false},
    {kExtraFlagOld, "extra_flag", Value_None, 0, 0, false},
    {kKeepOrder, "keep_order", Value_None, 0, 0, false},
    {kKeepOrderOld, "keep_order", Value_None, 0, 0, false},
    {kKillRandomWhenFull, "kill_random_when_full", Value_None, 0, 0, false},
    {kKillRandomWhenFullOld, "kill_random_when_full", Value_None, 0, 0, false},
    {kLocalSpace, "local_space", Value_None, 0, 0, false},
    {kLocalSpaceOld, "local_space", Value_None, 0, 0, false},
    {kRate, "emitter_particles_per_second", Value_Integer, 0, 1e6, false},
    {kEmitterDelay, "emitter_delay", Value_Number, 0, kAny, false},
    {kEmitterLife, "emitter_life_time", Value_Number, 0, kAny, false},
    {kEmitterType, "emitter_type", Value_Integer, 0, 2, false},
    {kEmitterPosition, "emitter_position", Value_Vector, 0, 0, false},
    {kEmitterSize, "emitter_size", Value_Vector, 0, 0, false},
    {kEmitterDirection, "emitter_direction", Value_Vector, 0, 0, false},
    {kLifeTime, "life_time", Value_Range, 0.001, kAny, false},
    {kFadeIn, "fade_in_duration", Value_Number, 0, kAny, false},
    {kFadeOut, "fade_out_duration", Value_Number, 0, kAny, false},
    {kStartSize, "start_size", Value_Range, 0, kAny, false},
    {kEndSize, "end_size", Value_Range, 0, kAny, false},
    {kInitialAngle, "initial_angle", Value_Range, -kAny, kAny, false},
    {kStartDirection, "start_direction", Value_Vectors, 0, 0, false},
    {kEndDirection, "end_direction", Value_Vectors, 0, 0, false},
    {kStartAcceleration, "start_acceleration", Value_Vectors, 0, 0, false},
    {kEndAcceleration, "end_acceleration", Value_Vectors, 0, 0, false},
    {kStartSpeed, "start_speed", Value_Range, -kAny, kAny, false},
    {kEndSpeed, "end_speed", Value_Range, -kAny, kAny, false},
    {kStartRotation, "start_rotation", Value_Range, -kAny, kAny, false},
    {kEndRotation, "end_rotation", Value_Range, -kAny, kAny, false},
    {kBlendMode, "blend_mode", Value_Integer, 0, 1, false},
    {kTextureFileName, "texture_file_name", Value_Texture, 0, 0, false},
    {kStartColour, "start_color", Value_Colours, 0, 0, false},
    {kEndColour, "end_color", Value_Colours, 0, 0, false},
    {kFlicker, "flicker", Value_Integer, 0, 4, false},
};

// Null means only that the element has no row for this place. CheckElement asks again with top
// flipped to tell a misplaced element from an unknown one.
const ElementRule *FindRule(NameHash hash, bool top)
{
    for (const ElementRule &rule : kRules) {
        if (rule.hash == hash && rule.top == top) {
            return &rule;
        }
    }
    return nullptr;
}

// "x,y,z": one to three numbers.
bool IsVectorText(const char *text)
{
    // Counts the pieces that read as numbers. "1,2" ends with 2 and passes, while "1,2,3,4" ends
    // with 4 and fails.
    unsigned pieces = 0;
    while (true) {
        const char *comma = std::strchr(text, ',');
        const unsigned length =
            comma != nullptr ? static_cast<unsigned>(comma - text) : static_cast<unsigned>(std::strlen(text));
        if (!IsNumberText(text, length)) {
            return false;
        }
        ++pieces;
        if (comma == nullptr) {
            // The count is judged only at the last piece, so the text of a fourth piece is still
            // read before the whole is refused.
            return pieces <= 3;
        }
        text = comma + 1;
    }
}

// Applies one rule to single attribute texts and reports what does not fit. It keeps a reference
// to the rule, not a copy, so the rule must outlive it.
class RuleCheck {
public:
    RuleCheck(Diagnostics *check, const ElementRule &rule, int line) : m_check(check), m_rule(rule), m_line(line) {}

    void Number(const char *attribute, const char *text, bool whole)
    {
        if (!(whole ? IsIntegerText(text) : IsNumberText(text))) {
            m_check->Problemf(Severity_Error, m_line, "<%s> %s: '%s' is not a %s", m_rule.name, attribute, text,
                              whole ? "whole number" : "number");
            // Text in the wrong form gets one report; going on would compare whatever strtod made
            // of it with the bounds and could add a misleading second one.
            return;
        }
        // Whole numbers are compared as double too: both limits of a 32-bit int are exact in a
        // double, and 2147483648 is seen as too large instead of wrapping round.
        const double v = std::strtod(text, nullptr);
        if (v < m_rule.low || v > m_rule.high) {
            m_check->Problemf(Severity_Error, m_line, "<%s> %s: %s is out of its range %g..%g", m_rule.name, attribute,
                              text, m_rule.low, m_rule.high);
        }
    }
    void Vector(const char *attribute, const char *text)
    {
        if (!IsVectorText(text)) {
            m_check->Problemf(Severity_Error, m_line, "<%s> %s: '%s' is not x,y,z", m_rule.name, attribute, text);
        }
    }
    void Colour(const char *attribute, const char *text)
    {
        if (!IsColourText(text)) {
            m_check->Problemf(Severity_Error, m_line, "<%s> %s: '%s' is not a colour (#rrggbbaa)", m_rule.name,
                              attribute, text);
        }
    }

private:
    Diagnostics *m_check;
    const ElementRule &m_rule;
    int m_line;
};

} // namespace

// Works in stages: find the rule for the element's place, report attributes the rule does not
// take, then check the values by kind. It only reports and leaves the effect's own state alone,
// and one element can cause several reports. m_check is used without a null test, so it must be
// set before the call.
void ParticleEffect_Combi::CheckElement(NameHash hash, const StringDyn &name, const StringPairs &attributes)
{
    const int line = Line();
    if (m_depth == 1) {
        return; // the root may have any name
    }
    // While m_skipping is set there is no current sub effect, but the element still counts as
    // inside one. Without that test, the contents of a skipped block would be judged by the
    // outside rules.
    const bool top = m_current == nullptr && !m_skipping;
    const ElementRule *rule = FindRule(hash, top);
    if (rule == nullptr) {
        if (FindRule(hash, !top) != nullptr) {
            m_check->Problemf(Severity_Error, line, "<%s> is ignored here: it belongs %s <sub_fx>", name.CStr(),
                              top ? "inside" : "outside");
        } else {
            m_check->Problemf(Severity_Error, line, "unknown element <%s>", name.CStr());
        }
        // Without a rule for this place there is nothing to judge the attributes by, so a
        // misplaced or unknown element gets this single report.
        return;
    }
    // The kinds that also take "value2"; for the others the loop below reports it as unknown. A
    // new kind with two values has to be added here as well as to the switch.
    const bool two = rule->kind == Value_Range || rule->kind == Value_Vectors || rule->kind == Value_Colours ||
                     rule->kind == Value_Axis || rule->kind == Value_TwoAxes;
    for (unsigned i = 0; i < attributes.Count(); ++i) {
        StringDyn attribute;
        attributes[i]->name.CopyTo(attribute);
        const bool known = (rule->kind != Value_None && attribute.EqualsNoCase("value", 5)) ||
                           (two && attribute.EqualsNoCase("value2", 6));
        if (!known) {
            m_check->Problemf(Severity_Error, line, "<%s>: unknown attribute '%s'", rule->name, attribute.CStr());
        }
    }
    // The values are checked even when the loop above has reported an attribute.
    const char *value = attributes.Get("value", 5).CStr();
    const char *value2 = attributes.Get("value2", 6).CStr();
    RuleCheck check(m_check, *rule, line);
    switch (rule->kind) {
    case Value_None:
        break;
    case Value_Integer:
    case Value_Number:
        // Both kinds share the bounds test; the flag only decides whether a fraction such as 1.5
        // is refused.
        check.Number("value", value, rule->kind == Value_Integer);
        break;
    // Each end is held against the row's bounds on its own and the two are not compared with each
    // other, so either may be the larger.
    case Value_Range:
        check.Number("value", value, false);
        check.Number("value2", value2, false);
        break;
    case Value_Vector:
        check.Vector("value", value);
        break;
    case Value_Vectors:
        check.Vector("value", value);
        check.Vector("value2", value2);
        break;
    case Value_Colours:
        check.Colour("value", value);
        check.Colour("value2", value2);
        break;
    case Value_Texture: {
        StringDyn id;
        // The id is the text before the first dot: "smoke.tga" gives "smoke" and "a.b.tga" gives
        // "a". Without a dot the whole value is the id.
        const char *dot = std::strchr(value, '.');
        id.Assign(value, dot != nullptr ? static_cast<unsigned>(dot - value) : static_cast<unsigned>(std::strlen(value)));
        // The name is passed on as a use; whether such a texture exists is not decided here.
        m_check->Uses(NameUse_Texture, id.CStr(), line);
        break;
    }
    case Value_Axis: {
        // The rule is a named local because RuleCheck refers to it; it lives until the end of this
        // case.
        const ElementRule axis{rule->hash, rule->name, Value_Integer, 0, 2, true};
        RuleCheck(m_check, axis, line).Number("value", value, true);
        check.Number("value2", value2, false);
        break;
    }
    case Value_TwoAxes: {
        // The table row holds 0 and 0, which would refuse the axes 1 and 2, so both values are
        // judged by a local rule with the bounds 0 to 2. It keeps the row's name so that messages
        // still name the element.
        const ElementRule axis{rule->hash, rule->name, Value_Integer, 0, 2, true};
        RuleCheck(m_check, axis, line).Number("value", value, true);
        RuleCheck(m_check, axis, line).Number("value2", value2, true);
        break;
    }
    }
}

} // namespace Tolva
