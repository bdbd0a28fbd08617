// Reading a particle combination from its .pfx file: the effects and their
// settings, with the file-wide moves, stretches and axis swaps applied as they
// come. The simulation and drawing are in ParticleEffect.cpp.
#include "engine/particles/ParticleEffect.h"

#include "engine/core/Report.h"
#include "engine/data/FileData.h"

#include <cstring>

namespace Tolva {

namespace {

// Builds a combination's effects from the XML elements of a .pfx text. LoadFile reads the bytes
// and passes them to LoadText, which runs the parser; OnElementStart and OnElementEnd then receive
// the elements one by one. m_current, set between the opening and closing of a sub-effect, decides
// whether an element goes to ReadEffectElement or to ReadTopElement. File-wide scaling and axis
// swaps change the effects already held in m_effects at once, so the order of elements in the file
// matters.
float &Component(Vector3 &v, long axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The eleven vectors that the axis transformations act on.
template <class F>
void ForAxisVectors(ParticleConfiguration &c, F f)
{
    f(c.emitterPosition);
    f(c.emitterSize);
    f(c.emitterDirection);
    // Both ends of a range get the same change, so after a swap each lower component still belongs
    // to its upper one.
    f(c.startVelocity.lower);
    f(c.startVelocity.upper);
    f(c.endVelocity.lower);
    f(c.endVelocity.upper);
    f(c.startAcceleration.lower);
    f(c.startAcceleration.upper);
    f(c.endAcceleration.lower);
    f(c.endAcceleration.upper);
}

} // namespace

bool ParticleEffect_Combi::LoadFile(const char *fileName)
{
    // Stored before the read, so the name is kept even when the file turns out to be missing or
    // empty.
    m_fileName = fileName != nullptr ? fileName : "";
    FileData file(fileName, PathKind_Resource, kFileLimit_Text);
    if (file.Size() == 0) {
        // Only a missing file is reported here; any other cause of a zero size just answers false.
        if (file.Status() == FileRead_Missing) {
            Report(file.Path().CStr(), "is missing; its particle effect does not show");
        }
        Release();
        return false;
    }
    return LoadText(file.Text(), file.Size(), file.Path().CStr());
}

bool ParticleEffect_Combi::LoadText(const char *text, size_t length, const char *path)
{
    // m_depth is not cleared after a reading, and one broken off inside an element leaves it above
    // zero, so the count has to start again here.
    m_depth = 0;
    m_current = nullptr;
    m_skipping = false;
    // A broken file keeps the effects read before the fault, and is told once.
    const bool parsed = Parse(text, length);
    // A null text answers false without a message. Otherwise the check, when set, is told in place
    // of the report, and with neither a check nor a path the fault shows only in the answer.
    if (!parsed && text != nullptr) {
        if (m_check != nullptr) {
            m_check->Problem(Severity_Error, ErrorLine(), Error());
        } else if (path != nullptr) {
            ReportBroken(path, ErrorLine(), "only the effects before that show");
        }
    }
    Release();
    // After a fault the closing element may never have come, so m_current could still point at the
    // unfinished effect.
    m_current = nullptr;
    m_skipping = false;
    return parsed;
}

bool ParticleEffect_Combi::OnElementStart(StringView name, const StringPairs &attributes)
{
    const NameHash hash = name.Hash();
    // Counted before the check runs, so the outermost element is judged at depth 1.
    ++m_depth;
    // Comes before the m_skipping test, so elements inside an ignored sub-effect are checked too.
    if (m_check != nullptr) {
        StringDyn element;
        name.CopyTo(element);
        CheckElement(hash, element, attributes);
    }
    if (m_skipping) {
        return true;
    }
    // Some names, such as kEmitterPosition and kAnimSpeed, mean something to both readers: inside
    // an effect they set its own value, outside they set the file-wide one.
    if (m_current != nullptr) {
        ReadEffectElement(hash, attributes);
    } else {
        ReadTopElement(hash, attributes);
    }
    return true;
}

bool ParticleEffect_Combi::OnElementEnd(StringView name)
{
    --m_depth;
    if (name.Hash() != ParticleElement::kSubEffect) {
        return true;
    }
    // The offset is added at the close because the effect's own position may come anywhere among
    // its elements and overwrites the field. With offset (0, 2, 0) and position (1, 0, 0) the
    // emitter ends at (1, 2, 0). A skipped sub-effect has no m_current and adds nothing.
    if (m_current != nullptr) {
        Vector3 &at = m_current->Configuration().emitterPosition;
        at.Set(at.x + m_offset.x, at.y + m_offset.y, at.z + m_offset.z);
    }
    m_current = nullptr;
    m_skipping = false;
    return true;
}

void ParticleEffect_Combi::ReadTopElement(NameHash hash, const StringPairs &attributes)
{
    using namespace ParticleElement;
    const char *value = attributes.Get("value", 5).CStr();
    const char *value2 = attributes.Get("value2", 6).CStr();
    if (hash == kSubEffect) {
        // With 64 effects held, the next one sets m_skipping. Without that, its settings would be
        // read as top-level elements, and its position would replace m_offset for the effects
        // after it.
        if (m_effects.Count() >= kMaxEffects) {
            m_skipping = true;
            return;
        }
        ParticleEffect *effect = new (std::nothrow) ParticleEffect(this);
        // Once added, the effect belongs to m_effects, which deletes it. Only one that was not
        // added is deleted here.
        if (effect == nullptr || m_effects.Add(effect) == 0) {
            delete effect;
            m_skipping = true;
            return;
        }
        m_current = effect;
    } else if (hash == kAnimSpeed) {
        // The file gives a percentage: 150 becomes a factor of 1.5.
        m_timeScale = ParticleValue::Float(value) * 0.01f;
    } else if (hash == kEmitterPosition) {
        // Applies to effects that close after this element; those already closed keep the offset
        // they were given.
        ParticleValue::ReadVector(value, m_offset);
    } else if (hash == kScaleAll) {
        const float factor = ParticleValue::Float(value);
        // Reaches only the effects read so far, so a scale placed ahead of them changes nothing.
        // Their positions already include m_offset: x of 1 with an offset of 2 is 3, and a factor
        // of 2 makes it 6. Repeated scales multiply.
        for (unsigned i = 0; i < m_effects.Count(); ++i) {
            ParticleConfiguration &c = m_effects[i]->Configuration();
            c.emitterPosition = c.emitterPosition * factor;
            c.emitterSize = c.emitterSize * factor;
            c.emitterDirection = c.emitterDirection * factor;
            for (ParticleRange<float> *r : {&c.startSize, &c.endSize, &c.startSpeed, &c.endSpeed}) {
                r->lower *= factor;
                r->upper *= factor;
            }
        }
    } else if (hash == kScaleAxis) {
        const long axis = ParticleValue::Integer(value);
        const float factor = ParticleValue::Float(value2);
        // Component takes every axis other than 0 and 1 as z, so without this test an axis of 7
        // would stretch z.
        if (axis < 0 || axis > 2) {
            return; // there is no such component
        }
        for (unsigned i = 0; i < m_effects.Count(); ++i) {
            ForAxisVectors(m_effects[i]->Configuration(), [axis, factor](Vector3 &v) { Component(v, axis) *= factor; });
        }
    } else if (hash == kSwapAxis) {
        const long a = ParticleValue::Integer(value);
        const long b = ParticleValue::Integer(value2);
        if (a < 0 || a > 2 || b < 0 || b > 2) {
            return;
        }
        for (unsigned i = 0; i < m_effects.Count(); ++i) {
            ForAxisVectors(m_effects[i]->Configuration(), [a, b](Vector3 &v) {
                // Component answers a reference, so the first assignment overwrites a's value and
                // it must be held. With a = 1 and b = 2, (1, 2, 3) becomes (1, 3, 2); equal axes
                // change nothing.
                const float held = Component(v, a);
                Component(v, a) = Component(v, b);
                Component(v, b) = held;
            });
        }
    }
}

void ParticleEffect_Combi::ReadEffectElement(NameHash hash, const StringPairs &attributes)
{
    using namespace ParticleElement;
    // Needs m_current set; OnElementStart calls this only then.
    ParticleConfiguration &c = m_current->Configuration();
    const char *value = attributes.Get("value", 5).CStr();
    const char *value2 = attributes.Get("value2", 6).CStr();
    // The two ends are stored as the file gives them, without putting the smaller one first.
    auto floats = [value, value2](ParticleRange<float> &r) {
        r.lower = ParticleValue::Float(value);
        r.upper = ParticleValue::Float(value2);
    };
    auto vectors = [value, value2](ParticleRange<Vector3> &r) {
        ParticleValue::ReadVector(value, r.lower);
        ParticleValue::ReadVector(value2, r.upper);
    };
    auto colours = [value, value2](ParticleRange<ParticleColour> &r) {
        r.lower = ParticleValue::Colour(value);
        r.upper = ParticleValue::Colour(value2);
    };

    // A setting given twice keeps its last value, and an element with no case here is ignored.
    switch (hash) {
    case kMaxParticles:
        c.maxParticles = static_cast<uint32_t>(ParticleValue::Integer(value));
        break;
    case kExtraValue:
    case kExtraValueOld:
        c.extraValue = static_cast<int32_t>(ParticleValue::Integer(value));
        break;
    case kAnimSpeed:
        c.timeScale = ParticleValue::Float(value) * 0.01f;
        break;
    case kExtraFlag:
    case kExtraFlagOld:
        // The element's presence is enough: its value is not looked at, so even a value of 0 turns
        // the flag on. The other flags work the same way.
        c.Set(ParticleFlag_Extra, true);
        break;
    case kKeepOrder:
    case kKeepOrderOld:
        c.Set(ParticleFlag_KeepOrder, true);
        break;
    case kKillRandomWhenFull:
    case kKillRandomWhenFullOld:
        c.Set(ParticleFlag_KillRandom, true);
        break;
    case kLocalSpace:
    case kLocalSpaceOld:
        c.Set(ParticleFlag_LocalSpace, true);
        break;
    case kRate:
        // Read as a whole number, although the field is a float.
        c.emissionRate = static_cast<float>(ParticleValue::Integer(value));
        break;
    case kEmitterDelay:
        c.emitterDelay = ParticleValue::Float(value);
        break;
    case kEmitterLife:
        c.emitterLife = ParticleValue::Float(value);
        break;
    case kEmitterType:
        c.emitterType = static_cast<int32_t>(ParticleValue::Integer(value));
        break;
    case kEmitterPosition:
        ParticleValue::ReadVector(value, c.emitterPosition);
        break;
    case kEmitterSize:
        ParticleValue::ReadVector(value, c.emitterSize);
        break;
    case kEmitterDirection:
        ParticleValue::ReadVector(value, c.emitterDirection);
        break;
    case kLifeTime:
        floats(c.life);
        break;
    case kFadeIn:
        c.fadeInTime = ParticleValue::Float(value);
        break;
    case kFadeOut:
        c.fadeOutTime = ParticleValue::Float(value);
        break;
    case kStartSize:
        floats(c.startSize);
        break;
    case kEndSize:
        floats(c.endSize);
        break;
    case kInitialAngle:
        floats(c.initialAngle);
        break;
    case kStartDirection:
        vectors(c.startVelocity);
        break;
    case kEndDirection:
        vectors(c.endVelocity);
        break;
    case kStartAcceleration:
        vectors(c.startAcceleration);
        break;
    case kEndAcceleration:
        vectors(c.endAcceleration);
        break;
    case kStartSpeed:
        floats(c.startSpeed);
        break;
    case kEndSpeed:
        floats(c.endSpeed);
        break;
    case kStartRotation:
        floats(c.startSpin);
        break;
    case kEndRotation:
        floats(c.endSpin);
        break;
    case kBlendMode:
        c.blendMode = static_cast<int32_t>(ParticleValue::Integer(value));
        break;
    case kTextureFileName:
        // Only the name is set here; the texture is looked for later, in Prepare.
        c.textureName = value;
        break;
    case kStartColour:
        colours(c.startColour);
        break;
    case kEndColour:
        colours(c.endColour);
        break;
    case kFlicker:
        c.flicker = static_cast<int32_t>(ParticleValue::Integer(value));
        break;
    default:
        break;
    }
}

} // namespace Tolva
