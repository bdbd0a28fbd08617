// The game's sound effects. Each is built from a few layers (a resonant body,
// a transient, a tone) and finished by the table at the end of the file.
#include "Assets.h"
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace AudioGen {

namespace {

constexpr int kRate = 44100;

double TimeOf(size_t i)
{
    return static_cast<double>(i) / kRate;
}

// The building blocks with the start in seconds.
void AddBurst(Mono &out, double start, double amp, double decay, double freq, double q, bool highPass,
              uint64_t seed)
{
    AddNoiseBurst(out, Seconds(start, kRate), amp, decay, freq, q, highPass, kRate, seed);
}

void AddSine(Mono &out, double start, double freq, double amp, double tau)
{
    AddDampedSine(out, Seconds(start, kRate), freq, amp, tau, kRate);
}

Stereo Spread(const Mono &mono, size_t frames)
{
    Stereo out(frames);
    for (size_t i = 0; i < frames && i < mono.size(); ++i) {
        out.left[i] = mono[i];
        out.right[i] = mono[i];
    }
    return out;
}

// Crops or pads a stereo buffer to `frames`.
void Fit(Stereo &stereo, size_t frames)
{
    stereo.left.resize(frames, 0.0f);
    stereo.right.resize(frames, 0.0f);
}

// ---------------------------------------------------------------- voices

struct Vowel {
    double f1, f2, f3;
};

constexpr Vowel kVowelA{730.0, 1090.0, 2440.0};   // "ah"
constexpr Vowel kVowelAw{570.0, 840.0, 2410.0};   // "aw"
constexpr Vowel kVowelOo{300.0, 870.0, 2240.0};   // "oo"
constexpr Vowel kVowelE{530.0, 1840.0, 2480.0};   // "eh"
constexpr Vowel kVowelUh{520.0, 1190.0, 2390.0};  // "uh"

Vowel Blend(const Vowel &a, const Vowel &b, double x)
{
    x = Clamp(x, 0.0, 1.0);
    return {a.f1 + (b.f1 - a.f1) * x, a.f2 + (b.f2 - a.f2) * x, a.f3 + (b.f3 - a.f3) * x};
}

// One formant of a voice: a two-pole resonance with unit gain at 0 Hz, so
// that a chain of them gives each formant its natural level.
class Formant {
public:
    void Set(double freq, double bandwidth)
    {
        const double r = std::exp(-kPi * bandwidth / kRate);
        m_b = 2.0 * r * std::cos(kTwoPi * freq / kRate);
        m_c = -r * r;
        m_a = 1.0 - m_b - m_c;
    }
    double Process(double in)
    {
        const double out = m_a * in + m_b * m_y1 + m_c * m_y2;
        m_y2 = m_y1;
        m_y1 = out;
        return out;
    }

private:
    double m_a = 1.0, m_b = 0.0, m_c = 0.0;
    double m_y1 = 0.0, m_y2 = 0.0;
};

// One voice of a crowd: a glottal buzz (band-limited sawtooth, lifted in the
// treble as a raised voice is) with breath noise through a chain of five
// formants, the upper two fixed. Pitch and vowel follow the call's contours
// over its normalised time 0..1. The result peaks at 1.
struct VoiceCall {
    double length = 1.0;     // seconds
    double pitch = 150.0;    // Hz at contour 1
    double formantScale = 1.0;
    double breath = 0.15;
    double attack = 0.05;
    double release = 0.15;
    double aspirate = 0.0;   // seconds of an "h" before the voice starts
    std::function<double(double)> contour;  // pitch factor over time 0..1
    std::function<Vowel(double)> vowel;     // vowel over time 0..1
    std::function<double(double)> loudness; // level over time 0..1 (besides attack and release)
};

Mono RenderVoice(const VoiceCall &call, uint64_t seed)
{
    Random random(seed);
    Wander jitter(seed * 3 + 1, 12.0, kRate);
    Wander drift(seed * 5 + 2, 2.5, kRate);
    Saw glottis(random.Uniform());
    OnePole soften;
    soften.Set(5000.0, kRate);
    double previous = 0.0;
    Formant formants[5];
    formants[3].Set(3300.0 * call.formantScale, 250.0);
    formants[4].Set(3850.0 * call.formantScale, 300.0);
    const double bandwidths[3] = {80.0, 100.0, 140.0};
    const double vibratoRate = random.Range(4.5, 6.0);
    const size_t frames = Seconds(call.length, kRate);
    Mono out(frames, 0.0f);
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = TimeOf(i);
        const double x = t / call.length;
        if (i % 16 == 0) {
            const Vowel v = call.vowel(x);
            formants[0].Set(v.f1 * call.formantScale, bandwidths[0]);
            formants[1].Set(v.f2 * call.formantScale, bandwidths[1]);
            formants[2].Set(v.f3 * call.formantScale, bandwidths[2]);
        }
        const double voiced = t < call.aspirate ? 0.0 : SmoothStep((t - call.aspirate) / 0.03);
        const double f0 = call.pitch * call.contour(x) *
                          (1.0 + 0.008 * std::sin(kTwoPi * vibratoRate * t) + 0.006 * jitter.Next() +
                           0.01 * drift.Next());
        const double buzz = glottis.Next(f0, kRate);
        double sound = voiced * (buzz - 0.9 * previous) +
                       (call.breath + (1.0 - voiced) * 0.8) * 0.5 * random.Bipolar();
        previous = buzz;
        for (Formant &formant : formants) {
            sound = formant.Process(sound);
        }
        const double env = SmoothStep(t / call.attack) *
                           (1.0 - SmoothStep((t - (call.length - call.release)) / call.release)) *
                           call.loudness(x);
        out[i] = static_cast<float>(env * soften.LowPass(sound));
        peak = std::max(peak, std::fabs(static_cast<double>(out[i])));
    }
    if (peak > 0.0) {
        for (float &s : out) {
            s = static_cast<float>(s / peak);
        }
    }
    return out;
}

// A hand clap: a few noise bursts within 4 ms (the flesh of two palms), then
// a short body resonance.
Mono Clap(double centre, double q, double decay, uint64_t seed)
{
    Random random(seed);
    Svf body;
    body.Set(centre, q, kRate);
    Svf air;
    air.Set(3000.0, 0.7, kRate);
    Mono out(Seconds(decay * 8.0 + 0.005, kRate), 0.0f);
    const double bursts[3][2] = {{0.0, 1.0}, {0.0013 + 0.0004 * random.Uniform(), 0.6},
                                 {0.0030 + 0.0008 * random.Uniform(), 0.35}};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        double env = 0.0;
        for (int b = 0; b < 3; ++b) {
            if (t >= bursts[b][0]) {
                const double u = t - bursts[b][0];
                const double d = b == 0 ? decay : 0.0015;
                env += bursts[b][1] * SmoothStep(u / 0.0003) * std::exp(-u / d);
            }
        }
        const double noise = random.Bipolar();
        out[i] = static_cast<float>(env * (body.BandPass(noise) + 0.3 * air.HighPass(noise)));
    }
    return out;
}

// ---------------------------------------------------------------- effects

// The jaw creaking open: stick-slip pulses of a dry hinge, ever faster, ringing
// a bank of wooden resonances and one narrow squealing resonance that bends
// upwards; the pulse rate rises from separate clicks into a groan. A soft
// knock marks the jaw coming loose.
Clip OpenSlow()
{
    const double length = 1.35;
    Mono out(Seconds(length, kRate), 0.0f);
    Random random(11);
    Wander wobble(12, 6.0, kRate);
    const double resonance[5] = {210.0, 470.0, 1020.0, 1850.0, 3050.0};
    const double qs[5] = {7.0, 9.0, 11.0, 10.0, 8.0};
    const double gains[5] = {1.0, 0.9, 0.65, 0.35, 0.18};
    Svf bank[5];
    Svf squeal;
    Svf friction;
    friction.Set(2200.0, 1.2, kRate);
    Svf clean; // keeps the pulse train's own low thrum out
    clean.Set(150.0, 0.7, kRate);
    double phase = 0.999;
    double periodScale = 1.0;
    double pulseAmp = 0.0;
    double pulse = 0.0; // the current pulse's envelope
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / length;
        // Pulse rate from 11 to 95 per second, rising faster towards the end.
        const double rate = 11.0 * std::pow(95.0 / 11.0, std::pow(x, 0.85)) * (1.0 + 0.12 * wobble.Next());
        if (i % 32 == 0) {
            const double lift = 1.0 + 0.08 * x; // the wood tightens as it bends
            for (int k = 0; k < 5; ++k) {
                bank[k].Set(resonance[k] * lift, qs[k], kRate);
            }
            squeal.Set(480.0 * std::pow(1.6, SmoothStep(x * 1.1)) * (1.0 + 0.02 * std::sin(kTwoPi * 3.0 * t)), 35.0, kRate);
        }
        phase += rate * periodScale / kRate;
        if (phase >= 1.0) {
            phase -= 1.0;
            periodScale = 1.0 + 0.15 * random.Bipolar();
            pulseAmp = 0.7 + 0.6 * random.Uniform();
            pulse = 1.0;
        }
        // Each slip is a 0.4 ms bump of force.
        const double force = pulseAmp * pulse;
        pulse *= 0.88;
        const double grit = friction.BandPass(random.Bipolar()) * (0.15 + 0.5 * pulse);
        const double excite = force + 0.25 * grit;
        double sound = 0.0;
        for (int k = 0; k < 5; ++k) {
            sound += gains[k] * bank[k].BandPass(excite);
        }
        sound += 0.7 * squeal.BandPass(force);
        const double env = SmoothStep(t / 0.04) * (0.75 + 0.25 * x) *
                           (1.0 - SmoothStep((t - (length - 0.28)) / 0.28));
        out[i] = static_cast<float>(6.0 * env * clean.HighPass(sound));
    }
    // The jaw comes loose: a soft hollow knock at the start.
    Mono knock = WoodBlock(310.0, 0.3, kRate, 13);
    MixInto(out, knock, Seconds(0.005, kRate), 1.0);
    Mono thump = LogDrum(95.0, 0.25, kRate);
    MixInto(out, thump, 0, 1.0);
    out.resize(Seconds(length, kRate));
    return MakeClip(kRate, out);
}

// A tooth pressed safely: a bright little bar ("plink") over a soft pop.
Clip PushTeeth()
{
    Mono out(Seconds(0.25, kRate), 0.0f);
    // The plink: a small metal-wood bar, its pitch settling after the strike.
    Sine modes[3];
    const double ratios[3] = {1.0, 2.76, 5.4};
    const double amps[3] = {0.55, 0.16, 0.05};
    const double taus[3] = {0.07, 0.03, 0.012};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double f = 1320.0 * (1.0 + 0.03 * std::exp(-t / 0.01));
        double sound = 0.0;
        for (int k = 0; k < 3; ++k) {
            sound += amps[k] * std::exp(-t / taus[k]) * modes[k].Next(f * ratios[k], kRate);
        }
        out[i] = static_cast<float>(sound * SmoothStep(t / 0.0005));
    }
    // The pop: a quick downward sweep.
    Sine pop;
    for (size_t i = 0; i < Seconds(0.15, kRate); ++i) {
        const double t = TimeOf(i);
        const double f = 110.0 + 220.0 * std::exp(-t / 0.015);
        out[i] += static_cast<float>(0.6 * SmoothStep(t / 0.001) * std::exp(-t / 0.03) * pop.Next(f, kRate));
    }
    AddSine(out, 0.0, 4200.0, 0.25, 0.002);
    AddSine(out, 0.0, 620.0, 0.25, 0.015);
    AddBurst(out, 0.0, 0.3, 0.0008, 3000.0, 0.7, true, 21);
    return MakeClip(kRate, out);
}

// The jaw snapping shut: the rush of the closing jaw, a hard wooden clack at
// 0.21 s, when the jaw on screen (closing in a quarter of a second) meets,
// a deep thud, and a comic muted-brass "wah" sliding down.
Clip CrocoHit()
{
    const double length = 0.9;
    const double impact = 0.21;
    Mono out(Seconds(length, kRate), 0.0f);
    Random random(31);

    // The rush: noise whose band rises as the jaw speeds up.
    Svf rush;
    for (size_t i = 0; i < Seconds(impact + 0.02, kRate); ++i) {
        const double t = TimeOf(i);
        const double x = Clamp(t / impact, 0.0, 1.0);
        if (i % 16 == 0) {
            rush.Set(300.0 * std::pow(6.0, x), 1.1, kRate);
        }
        const double env = x * x * x * (1.0 - SmoothStep((t - impact) / 0.02));
        out[i] += static_cast<float>(0.35 * env * rush.BandPass(random.Bipolar()));
    }

    // The clack: upper and lower teeth, 12 ms apart.
    const double woods[4][3] = {{760.0, 1.0, 0.03}, {1260.0, 0.7, 0.022}, {2150.0, 0.45, 0.013},
                                {3400.0, 0.3, 0.007}};
    for (int hit = 0; hit < 2; ++hit) {
        const double start = impact + hit * 0.012;
        const double level = hit == 0 ? 1.5 : 0.9;
        const double shift = hit == 0 ? 1.0 : 1.08;
        for (const auto &w : woods) {
            AddSine(out, start, w[0] * shift, level * w[1], w[2]);
        }
        AddBurst(out, start, 1.2 * level, 0.003, 2500.0, 0.8, false, 32 + hit);
    }
    // A short crunch after the clack.
    {
        Svf crunch;
        crunch.Set(1500.0, 0.8, kRate);
        const size_t first = Seconds(impact, kRate);
        for (size_t i = 0; first + i < out.size() && i < Seconds(0.2, kRate); ++i) {
            const double t = TimeOf(i);
            const double env = SmoothStep(t / 0.002) * std::exp(-t / 0.04);
            out[first + i] += static_cast<float>(0.45 * env * crunch.LowPass(random.Bipolar()));
        }
    }
    // The thud: a falling sine, driven a little for weight.
    {
        Sine body;
        const size_t first = Seconds(impact, kRate);
        for (size_t i = 0; first + i < out.size() && i < Seconds(0.5, kRate); ++i) {
            const double t = TimeOf(i);
            const double f = 60.0 + 140.0 * std::exp(-t / 0.025);
            const double env = SmoothStep(t / 0.001) * std::exp(-t / 0.09);
            out[first + i] += static_cast<float>(0.7 * SoftClip(1.8 * env * body.Next(f, kRate)));
        }
    }
    // The sting: two detuned saws through a closing filter, sliding down a fifth.
    {
        const double start = impact + 0.09;
        const double end = length - 0.02;
        Saw a(0.0);
        Saw b(0.37);
        Svf wah;
        for (size_t i = Seconds(start, kRate); i < Seconds(end, kRate); ++i) {
            const double t = TimeOf(i) - start;
            const double span = end - start;
            const double slide = SmoothStep((t - 0.12) / 0.3);
            const double vibrato = 1.0 + 0.025 * SmoothStep((t - 0.15) / 0.2) * std::sin(kTwoPi * 6.5 * t);
            const double f = 233.08 * std::pow(2.0, -7.0 / 12.0 * slide) * vibrato;
            if (i % 16 == 0) {
                const double open = SmoothStep(t / 0.06) * (1.0 - 0.75 * SmoothStep((t - 0.06) / (span - 0.06)));
                wah.Set(450.0 + 2200.0 * open, 2.2, kRate);
            }
            const double env = SmoothStep(t / 0.015) * (1.0 - SmoothStep((t - (span - 0.12)) / 0.12));
            const double tone = 0.5 * (a.Next(f * 1.0035, kRate) + b.Next(f * 0.9965, kRate));
            out[i] += static_cast<float>(0.32 * env * wah.LowPass(tone));
        }
    }
    // Glue it together in a small room.
    Stereo dry = Spread(out, out.size());
    Stereo mix = dry;
    AddReverb(mix, dry, kRate, 0.35, 0.5, 0.8, 0.10, 0.0);
    Fit(mix, out.size());
    return MakeClip(kRate, mix);
}

// A fly: a nasal buzz at about 200 Hz whose pitch wobbles as it circles.
Clip Buzz()
{
    const double length = 2.5;
    Mono out(Seconds(length, kRate), 0.0f);
    Wander drift(41, 0.9, kRate);
    Wander flutter(42, 28.0, kRate);
    Saw wings(0.0);
    Svf nose[3];
    const double formant[3] = {900.0, 2300.0, 3800.0};
    const double q[3] = {3.0, 4.0, 5.0};
    const double gain[3] = {1.0, 0.6, 0.25};
    for (int k = 0; k < 3; ++k) {
        nose[k].Set(formant[k], q[k], kRate);
    }
    OnePole rumble;
    rumble.Set(300.0, kRate);
    OnePole soften;
    soften.Set(4000.0, kRate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double circle = std::sin(kTwoPi * 1.3 * t);
        const double f = 205.0 * (1.0 + 0.07 * drift.Next() + 0.04 * circle + 0.015 * flutter.Next());
        const double raw = wings.Next(f, kRate);
        double sound = 0.3 * soften.LowPass(rumble.HighPass(raw));
        for (int k = 0; k < 3; ++k) {
            sound += gain[k] * nose[k].BandPass(raw);
        }
        // Nearer is louder: the level follows the circling.
        const double env = (1.0 + 0.3 * circle) * SmoothStep(t / 0.2) *
                           (1.0 - SmoothStep((t - (length - 0.6)) / 0.6));
        out[i] = static_cast<float>(env * sound);
    }
    return MakeClip(kRate, out);
}

// The spinning arrow's ratchet: a pawl ticking over pegs 20 degrees apart as
// the arrow slows from 360 degrees a second (it would stop after 15 s).
Clip CircleSound()
{
    const double length = 12.0;
    const double speed = 360.0;
    const double deceleration = 24.0;
    const double pegs = 20.0;
    Mono out(Seconds(length, kRate), 0.0f);
    Random random(51);
    double last = 0.0;
    for (int k = 0;; ++k) {
        const double angle = 10.0 + pegs * k;
        const double root = speed * speed - 2.0 * deceleration * angle;
        if (root <= 0.0) {
            break;
        }
        const double t = (speed - std::sqrt(root)) / deceleration;
        if (t > length - 0.2) {
            break;
        }
        const double gap = t - last;
        last = t;
        // Slower spins let the pawl fall further: a fuller, lower tick.
        const double slow = Clamp((gap - 0.05) / 0.25, 0.0, 1.0);
        const double level = 0.8 + 0.2 * random.Uniform();
        const double tune = 1.0 + 0.02 * random.Bipolar();
        AddSine(out, t, 2900.0 * tune, level * 0.8, 0.004);
        AddSine(out, t, 5200.0 * tune, level * 0.35, 0.002);
        AddSine(out, t, 1150.0 * tune, level * (0.25 + 0.3 * slow), 0.009);
        AddBurst(out, t, level * 0.5, 0.0008, 3000.0, 0.7, true, 100 + static_cast<uint64_t>(k));
        if (slow > 0.2) {
            // The pawl bounces once.
            AddSine(out, t + 0.006, 2700.0 * tune, level * 0.2 * slow, 0.003);
        }
    }
    // A faint whirr of air while the arrow turns fast.
    Svf whirr;
    whirr.Set(700.0, 0.8, kRate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double v = std::max(0.0, speed - deceleration * t) / speed;
        out[i] += static_cast<float>(0.05 * v * v * SmoothStep(t / 0.1) * whirr.BandPass(random.Bipolar()));
    }
    return MakeClip(kRate, out);
}

// A small crowd cheering: a dozen people clapping, a few "yeah", "woo" and
// "hey" calls over a breathy roar, one whistle, all in a room.
Clip CrowdCheer()
{
    const double length = 2.5;
    Stereo dry(Seconds(length + 0.5, kRate));
    Random random(61);

    for (int clapper = 0; clapper < 14; ++clapper) {
        const double pan = random.Range(-0.8, 0.8);
        const double centre = random.Range(900.0, 2200.0);
        const double q = random.Range(1.0, 2.2);
        const double decay = random.Range(0.006, 0.012);
        const double period = random.Range(0.17, 0.24);
        const double stop = random.Range(1.7, 2.35);
        const double gain = random.Range(0.45, 1.0);
        double t = random.Range(0.0, 0.12);
        int count = 0;
        while (t < stop) {
            const double env = SmoothStep(t / 0.25) * (1.0 - SmoothStep((t - (stop - 0.6)) / 0.6));
            const Mono clap = Clap(centre * random.Range(0.95, 1.05), q, decay,
                                   6100 + static_cast<uint64_t>(clapper * 100 + count));
            MixInto(dry, clap, Seconds(t, kRate), 0.5 * gain * env * random.Range(0.8, 1.2), pan);
            t += period + 0.008 * random.Gauss();
            ++count;
        }
    }

    // The voices: contours over each call's own time.
    const auto yeah = [](double x) { return 1.0 + 0.2 * std::sin(kPi * std::min(1.0, x * 1.6)) - 0.1 * x; };
    const auto woo = [](double x) { return x < 0.35 ? std::pow(2.0, 0.5 * SmoothStep(x / 0.35)) : std::pow(2.0, 0.5 - 0.6 * (x - 0.35)); };
    const auto hey = [](double x) { return 1.1 - 0.15 * x; };
    const auto steady = [](double) { return 1.0; };
    for (int voice = 0; voice < 9; ++voice) {
        const bool female = voice % 2 == 1;
        VoiceCall call;
        call.pitch = female ? random.Range(240.0, 320.0) : random.Range(140.0, 190.0);
        call.formantScale = female ? 1.15 : 1.0;
        call.breath = random.Range(0.1, 0.25);
        call.loudness = steady;
        const int kind = voice % 3;
        if (kind == 0) {
            call.length = random.Range(0.55, 0.8);
            call.contour = yeah;
            call.vowel = [](double x) { return Blend(kVowelE, kVowelA, x * 2.5); };
        } else if (kind == 1) {
            call.length = random.Range(0.6, 0.9);
            call.contour = woo;
            call.vowel = [](double x) { return Blend(kVowelOo, kVowelUh, x); };
        } else {
            call.length = random.Range(0.3, 0.4);
            call.aspirate = 0.04;
            call.contour = hey;
            call.vowel = [](double) { return kVowelE; };
        }
        const double pan = random.Range(-0.7, 0.7);
        const double gain = random.Range(0.22, 0.35);
        const double first = random.Range(0.05, 0.5);
        MixInto(dry, RenderVoice(call, 6200 + static_cast<uint64_t>(voice)), Seconds(first, kRate), gain, pan);
        // Most cheer twice.
        if (voice < 6) {
            const double again = first + call.length + random.Range(0.15, 0.45);
            MixInto(dry, RenderVoice(call, 6300 + static_cast<uint64_t>(voice)), Seconds(again, kRate),
                    gain * 0.85, pan);
        }
    }

    // The roar under it: breath shaped like an open "ah".
    {
        Svf formants[3];
        formants[0].Set(kVowelA.f1, 2.0, kRate);
        formants[1].Set(kVowelA.f2, 2.5, kRate);
        formants[2].Set(kVowelA.f3, 3.0, kRate);
        Wander swell(64, 3.0, kRate);
        for (size_t i = 0; i < dry.Frames(); ++i) {
            const double t = TimeOf(i);
            const double env = SmoothStep(t / 0.2) * (1.0 - SmoothStep((t - 1.3) / 1.0)) * (0.85 + 0.15 * swell.Next());
            const double left = random.Bipolar();
            const double right = random.Bipolar();
            const double mono = formants[0].BandPass(left + right) + 0.5 * formants[1].BandPass(left + right) +
                                0.2 * formants[2].BandPass(left - right);
            dry.left[i] += static_cast<float>(0.08 * env * mono);
            dry.right[i] += static_cast<float>(0.08 * env * mono);
        }
    }

    // A two-finger whistle: up, hold, down.
    {
        Mono whistle(Seconds(0.6, kRate), 0.0f);
        Sine tone;
        Svf breath;
        breath.Set(2600.0, 4.0, kRate);
        for (size_t i = 0; i < whistle.size(); ++i) {
            const double t = TimeOf(i);
            double f = 1900.0 + 1000.0 * SmoothStep(t / 0.12);
            f -= 700.0 * SmoothStep((t - 0.38) / 0.2);
            f *= 1.0 + 0.006 * std::sin(kTwoPi * 7.0 * t);
            const double env = SmoothStep(t / 0.03) * (1.0 - SmoothStep((t - 0.45) / 0.15));
            whistle[i] = static_cast<float>(env * (tone.Next(f, kRate) + 0.3 * breath.BandPass(random.Bipolar())));
        }
        MixInto(dry, whistle, Seconds(0.35, kRate), 0.12, 0.45);
    }

    Stereo mix = dry;
    AddReverb(mix, dry, kRate, 0.55, 0.5, 1.0, 0.22, 0.0);
    Fit(mix, Seconds(length, kRate));
    return MakeClip(kRate, mix);
}

// A small crowd's disappointed "aww": voices that start on "ah", rise a
// little, then sink as the vowel closes, with a sigh under them.
Clip CrowdAww()
{
    const double length = 2.0;
    Stereo dry(Seconds(length + 0.5, kRate));
    Random random(71);
    const auto sigh = [](double x) {
        return x < 0.15 ? 1.0 + 0.08 * SmoothStep(x / 0.15) : 1.08 - 0.36 * SmoothStep((x - 0.15) / 0.85);
    };
    const auto vowel = [](double x) {
        return x < 0.5 ? Blend(kVowelA, kVowelAw, x / 0.5) : Blend(kVowelAw, kVowelOo, (x - 0.5) * 0.8);
    };
    const auto fading = [](double x) { return 1.0 - 0.45 * x; };
    for (int voice = 0; voice < 11; ++voice) {
        const bool female = voice % 2 == 1;
        VoiceCall call;
        call.length = random.Range(1.25, 1.7);
        call.pitch = female ? random.Range(215.0, 290.0) : random.Range(120.0, 165.0);
        call.formantScale = female ? 1.15 : 1.0;
        call.breath = random.Range(0.18, 0.32);
        call.attack = random.Range(0.08, 0.14);
        call.release = 0.3;
        call.contour = sigh;
        call.vowel = vowel;
        call.loudness = fading;
        const double first = random.Range(0.0, 0.18);
        MixInto(dry, RenderVoice(call, 7100 + static_cast<uint64_t>(voice)), Seconds(first, kRate),
                random.Range(0.5, 0.8), random.Range(-0.7, 0.7));
    }
    // The sigh of the rest of the room.
    {
        Svf formants[2];
        formants[0].Set(kVowelAw.f1, 2.0, kRate);
        formants[1].Set(kVowelAw.f2, 2.5, kRate);
        for (size_t i = 0; i < dry.Frames(); ++i) {
            const double t = TimeOf(i);
            const double env = SmoothStep(t / 0.15) * (1.0 - SmoothStep((t - 0.4) / 1.3));
            const double noise = random.Bipolar();
            const double sound = formants[0].BandPass(noise) + 0.5 * formants[1].BandPass(noise);
            dry.left[i] += static_cast<float>(0.08 * env * sound);
            dry.right[i] += static_cast<float>(0.08 * env * sound);
        }
    }
    Stereo mix = dry;
    AddReverb(mix, dry, kRate, 0.55, 0.5, 1.0, 0.22, 0.0);
    Fit(mix, Seconds(length, kRate));
    return MakeClip(kRate, mix);
}

// A user-interface button: a crisp tick with a small woody body.
Clip Click()
{
    Mono out(Seconds(0.08, kRate), 0.0f);
    AddBurst(out, 0.0, 0.5, 0.0007, 2000.0, 0.7, true, 81);
    AddSine(out, 0.0, 1900.0, 0.8, 0.006);
    AddSine(out, 0.0, 3700.0, 0.3, 0.003);
    AddSine(out, 0.0, 520.0, 0.35, 0.012);
    RampIn(out, 0.0002, kRate);
    return MakeClip(kRate, out);
}

// A screen swoosh: noise through a band that sweeps up and back down while the
// sound passes from left to right.
Clip Whoosh()
{
    const double length = 0.4;
    Stereo out(Seconds(length, kRate));
    Random random(91);
    Svf band;
    Svf air;
    OnePole pink;
    pink.Set(1200.0, kRate);
    for (size_t i = 0; i < out.Frames(); ++i) {
        const double t = TimeOf(i);
        const double x = t / length;
        const double bell = std::sin(kPi * std::pow(x, 0.8));
        if (i % 16 == 0) {
            const double centre = 350.0 * std::pow(3200.0 / 350.0, bell * bell);
            band.Set(centre, 2.0, kRate);
            air.Set(centre * 2.2, 2.0, kRate);
        }
        const double white = random.Bipolar();
        const double noise = 0.6 * white + 2.0 * pink.LowPass(white);
        const double env = std::pow(SmoothStep(x / 0.45), 1.5) * (1.0 - SmoothStep((x - 0.45) / 0.55));
        const double sound = env * (band.BandPass(noise) + 0.3 * air.BandPass(noise));
        double left = 0.0;
        double right = 0.0;
        PanGains(-0.6 + 1.2 * SmoothStep(x), left, right);
        out.left[i] = static_cast<float>(sound * left);
        out.right[i] = static_cast<float>(sound * right);
    }
    return MakeClip(kRate, out);
}

// A switch flipped: the lever's tick, then the spring's snap 22 ms later.
Clip Toggle()
{
    Mono out(Seconds(0.1, kRate), 0.0f);
    AddSine(out, 0.0, 2600.0, 0.8, 0.004);
    AddSine(out, 0.0, 5100.0, 0.3, 0.002);
    AddBurst(out, 0.0, 0.35, 0.0006, 3000.0, 0.7, true, 101);
    AddSine(out, 0.022, 1900.0, 0.7, 0.005);
    AddSine(out, 0.022, 700.0, 0.35, 0.01);
    AddBurst(out, 0.022, 0.3, 0.0008, 2500.0, 0.7, true, 102);
    RampIn(out, 0.0002, kRate);
    return MakeClip(kRate, out);
}

// A card flipped: a quick rising flick of air, then the papery snap of the
// card landing face up.
Clip CardFlip()
{
    const double snap = 0.075;
    Mono out(Seconds(0.2, kRate), 0.0f);
    Random random(111);
    Svf flick;
    for (size_t i = 0; i < Seconds(snap + 0.01, kRate); ++i) {
        const double t = TimeOf(i);
        const double x = t / snap;
        if (i % 16 == 0) {
            flick.Set(1500.0 * std::pow(3.0, Clamp(x, 0.0, 1.0)), 1.0, kRate);
        }
        const double env = std::sin(kPi * Clamp(x, 0.0, 1.0)) * SmoothStep(x / 0.3);
        out[i] += static_cast<float>(0.35 * env * flick.BandPass(random.Bipolar()));
    }
    AddBurst(out, snap, 1.0, 0.004, 1500.0, 0.7, true, 112);
    AddSine(out, snap, 1250.0, 0.35, 0.012);
    AddSine(out, snap, 2600.0, 0.25, 0.006);
    AddSine(out, snap, 320.0, 0.3, 0.02);
    return MakeClip(kRate, out);
}

// A card sliding over cloth: grainy friction noise that darkens as the card slows.
Clip CardSlide()
{
    const double length = 0.3;
    Mono out(Seconds(length, kRate), 0.0f);
    Random random(121);
    Wander grain(122, 180.0, kRate);
    Svf band;
    OnePole body;
    body.Set(900.0, kRate);
    OnePole soft;
    soft.Set(6000.0, kRate);
    double tick = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / length;
        if (i % 16 == 0) {
            band.Set(2400.0 - 900.0 * x, 1.1, kRate);
        }
        // Now and then a fibre catches.
        if (random.Uniform() < 400.0 / kRate) {
            tick = random.Range(0.5, 1.0);
        }
        tick *= 0.97;
        const double noise = random.Bipolar() * (0.75 + 0.25 * grain.Next() + tick);
        const double env = SmoothStep(t / 0.025) * (1.0 - 0.4 * SmoothStep(x / 0.7)) *
                           (1.0 - SmoothStep((t - (length - 0.1)) / 0.1));
        out[i] = static_cast<float>(env * soft.LowPass(band.BandPass(noise) + 0.3 * body.LowPass(noise)));
    }
    return MakeClip(kRate, out);
}

// A small bubble popping: a sine that jumps up in pitch as it dies, after a
// tiny lip click.
Clip Pop()
{
    Mono out(Seconds(0.15, kRate), 0.0f);
    Sine tone;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double f = 420.0 + 900.0 * (1.0 - std::exp(-t / 0.025));
        const double phase = tone.Phase();
        const double value = tone.Next(f, kRate);
        const double env = SmoothStep(t / 0.001) * std::exp(-t / 0.035);
        out[i] = static_cast<float>(env * (value + 0.15 * std::sin(2.0 * kTwoPi * phase)));
    }
    Random random(131);
    Svf lip;
    lip.Set(1500.0, 0.7, kRate);
    for (size_t i = 0; i < Seconds(0.012, kRate); ++i) {
        const double t = TimeOf(i);
        out[i] += static_cast<float>(0.4 * SmoothStep(t / 0.0003) * std::exp(-t / 0.0015) *
                                     lip.LowPass(random.Bipolar()));
    }
    return MakeClip(kRate, out);
}

Mastering Finish(double fadeOut, double maxWindowDb = 0.0, double drive = 0.0)
{
    Mastering mastering;
    mastering.drive = drive;
    mastering.peakDb = -3.0;
    mastering.fadeIn = 0.0005;
    mastering.fadeOut = fadeOut;
    mastering.maxWindowDb = maxWindowDb;
    return mastering;
}

} // namespace

std::vector<Asset> SoundEffects()
{
    return {
        {"openslow.wav", OpenSlow, Finish(0.05)},
        {"push_teeth.wav", PushTeeth, Finish(0.03)},
        {"crocohit2.wav", CrocoHit, Finish(0.05, 0.0, 3.5)},
        {"buzz.wav", Buzz, Finish(0.05, -15.0)},
        {"circle_sound.wav", CircleSound, Finish(0.2, 0.0, 2.0)},
        {"crowd_clapping_good_03.wav", CrowdCheer, Finish(0.3)},
        {"crowd_ball_miss_02.wav", CrowdAww, Finish(0.3)},
        {"click.wav", Click, Finish(0.015, 0.0, 2.0)},
        {"whoosh.wav", Whoosh, Finish(0.02)},
        {"toggle.wav", Toggle, Finish(0.02, 0.0, 1.5)},
        {"card_flip.wav", CardFlip, Finish(0.03, 0.0, 2.5)},
        {"card_slide.wav", CardSlide, Finish(0.02)},
        {"pop.wav", Pop, Finish(0.03, -17.0)},
    };
}

} // namespace AudioGen
