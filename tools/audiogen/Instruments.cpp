/*
 * Synthesises single notes and hits as mono sample buffers, one function per instrument, from
 * pitch, velocity and sample rate. Struck and plucked voices size a buffer from their decay time,
 * add decaying partials, soften the onset with RampIn and then lay a short noise burst over it
 * where they use one. The blown voices run sample by sample instead, carrying phase and filter
 * state forward under an envelope that fades after the held time. Voices with a held length
 * allocate that length plus the release, so the fade has room to finish.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

namespace AudioGen {

namespace {

// A resonance of a bar, a plate or a skin: frequency ratio to the note, level
// and decay time relative to the note's own.
struct Mode {
    double ratio;
    double amp;
    double tau;
};

void AddModes(Mono &out, double freq, double velocity, double tau, const Mode *modes, size_t count,
              int rate)
{
    for (size_t i = 0; i < count; ++i) {
        AddDampedSine(out, 0, freq * modes[i].ratio, velocity * modes[i].amp, tau * modes[i].tau,
                      rate);
    }
}

// sin(k x) for k = 1 .. count by the Chebyshev recurrence, summed with weights.
double HarmonicSum(double phase, const double *weights, size_t count)
{
    // Each step uses sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x), so a single sine and cosine
    // serve all the harmonics. With phase at a quarter turn the terms run 1, 0, -1, 0, and the
    // weights 1, 0.16, 0.06, 0.02 give 0.94. The weights array must hold at least count entries; a
    // count of 0 gives 0.
    const double s1 = std::sin(phase);
    const double twoCos = 2.0 * std::cos(phase);
    double previous = 0.0;
    double current = s1;
    double sum = 0.0;
    for (size_t k = 0; k < count; ++k) {
        sum += weights[k] * current;
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

// How many harmonics of `freq` stay clear of the top of the band.
size_t HarmonicsBelow(double freq, size_t wanted, int rate)
{
    // At 48000 Hz the limit is 20160 Hz, so a 6000 Hz note keeps three harmonics (18000 fits,
    // 24000 does not). The result is 0 when even the fundamental is too high.
    size_t count = 0;
    while (count < wanted && freq * static_cast<double>(count + 1) < rate * 0.42) {
        ++count;
    }
    return count;
}

// A gentle bump in the response around `centre` (width in natural-log units).
double Bump(double freq, double centre, double width)
{
    // The response is 1 at the centre and falls to about 0.37 one width away: for 280 Hz and 0.25
    // that is near 360 Hz above and 218 Hz below. The logarithm needs a positive frequency.
    const double x = std::log(freq / centre) / width;
    return std::exp(-x * x);
}

} // namespace

void RampIn(Mono &samples, double seconds, int rate)
{
    // A very short ramp may round to zero samples; the loop then does not run, so nothing is
    // divided by zero.
    const size_t count = std::min(samples.size(), Seconds(seconds, rate));
    for (size_t i = 0; i < count; ++i) {
        samples[i] *= static_cast<float>(SmoothStep(static_cast<double>(i) / count));
    }
}

void ReleaseAt(Mono &samples, double hold, double release, int rate)
{
    const size_t start = Seconds(hold, rate);
    // At least one sample, because the length is a divisor below.
    const size_t length = std::max<size_t>(1, Seconds(release, rate));
    if (start >= samples.size()) {
        return;
    }
    for (size_t i = start; i < samples.size(); ++i) {
        const double x = static_cast<double>(i - start) / length;
        samples[i] *= static_cast<float>(1.0 - SmoothStep(x));
    }
    // Samples past the fade are cut off, so the buffer can come back shorter than it went in.
    samples.resize(std::min(samples.size(), start + length));
}

Mono Marimba(double freq, double velocity, int rate, uint64_t seed)
{
    // Low bars ring longer; the overtones die much faster than the fundamental.
    const double tau = Clamp(0.45 * std::pow(262.0 / freq, 0.7), 0.12, 1.2);
    // Overtones are scaled by this and again by velocity in AddModes, so soft hits sound duller.
    // At velocity 0.5 the second mode is 0.3 of the fundamental, against 0.4 at velocity 1.
    const double bright = 0.5 + 0.5 * velocity;
    const Mode modes[] = {{1.0, 1.0, 1.0}, {3.93, 0.4 * bright, 0.25}, {9.42, 0.12 * bright, 0.08}};
    Mono out(Seconds(tau * 6.0 + 0.02, rate), 0.0f);
    AddModes(out, freq, velocity, tau, modes, 3, rate);
    RampIn(out, 0.0012, rate);
    // Added after RampIn, which would otherwise fade out the start of this very short click.
    AddNoiseBurst(out, 0, 0.14 * velocity, 0.0012, Clamp(freq * 3.0, 600.0, rate * 0.4), 0.7, false, rate, seed);
    return out;
}

Mono Glockenspiel(double freq, double velocity, int rate, uint64_t seed)
{
    // Decay falls with the square root of pitch: 0.9 s at 1000 Hz, 0.45 s at 4000 Hz, and the 0.3
    // s floor from 9000 Hz up.
    const double tau = Clamp(0.9 * std::pow(1000.0 / freq, 0.5), 0.3, 1.4);
    const Mode modes[] = {{1.0, 1.0, 1.0}, {2.76, 0.30, 0.35}, {5.40, 0.12, 0.14}, {8.93, 0.05, 0.06}};
    Mono out(Seconds(tau * 6.0 + 0.02, rate), 0.0f);
    AddModes(out, freq, velocity, tau, modes, 4, rate);
    RampIn(out, 0.0006, rate);
    AddNoiseBurst(out, 0, 0.06 * velocity, 0.0008, 3500.0, 0.7, true, rate, seed);
    return out;
}

Mono Pizzicato(double freq, double velocity, int rate, uint64_t seed)
{
    Random random(seed);
    const double tau = Clamp(0.28 * std::pow(196.0 / freq, 0.45), 0.09, 0.5);
    // The seed shifts the plucking position, so it changes the tone colour as well as the noise.
    const double pluckPoint = 0.15 + 0.05 * random.Uniform();
    Mono out(Seconds(tau * 6.0 + 0.02, rate), 0.0f);
    for (int n = 1; n <= 24; ++n) {
        // A touch of stiffness sharpens the upper harmonics.
        const double fn = n * freq * std::sqrt(1.0 + 0.00015 * n * n);
        // Partials rise steadily with n, so once one is too high the rest are too.
        if (fn > rate * 0.42) {
            break;
        }
        // A harmonic with a node at the plucking point is not excited: at 0.2 of the string the
        // fifth vanishes, since sin(5 * pi * 0.2) is 0.
        const double shape = std::fabs(std::sin(n * kPi * pluckPoint)) / std::pow(n, 1.5);
        const double body = 1.0 + 0.9 * Bump(fn, 280.0, 0.25) + 0.6 * Bump(fn, 460.0, 0.2) +
                            0.4 * Bump(fn, 2800.0, 0.35);
        // Higher partials die sooner: the second lasts tau / 1.55, the tenth tau / 5.95.
        const double tn = tau / (1.0 + 0.55 * (n - 1));
        AddDampedSine(out, 0, fn, velocity * shape * body, tn, rate);
    }
    RampIn(out, 0.0008, rate);
    // A different seed from the one that chose the plucking point, so the two draws do not share a
    // stream.
    AddNoiseBurst(out, 0, 0.05 * velocity, 0.002, 1200.0, 1.0, false, rate, seed + 1);
    return out;
}

Mono PluckBass(double freq, double velocity, double seconds, int rate)
{
    const double amps[] = {1.0, 0.5, 0.24, 0.12, 0.06, 0.03};
    const double tau = 0.8;
    const double release = 0.05;
    Mono out(Seconds(seconds + release, rate), 0.0f);
    for (int n = 1; n <= 6; ++n) {
        AddDampedSine(out, 0, freq * n, velocity * amps[n - 1], tau / (1.0 + 0.9 * (n - 1)), rate);
    }
    RampIn(out, 0.004, rate);
    // The partials ring on at their own rate until the held time ends; this fade then brings them
    // to silence within the extra 0.05 s.
    ReleaseAt(out, seconds, release, rate);
    return out;
}

Mono PanFlute(double freq, double velocity, double seconds, int rate, uint64_t seed)
{
    Random random(seed);
    const double attack = 0.035;
    const double release = 0.09;
    Mono out(Seconds(seconds + release, rate), 0.0f);
    const double weights[] = {1.0, 0.16, 0.06, 0.02};
    // The 1% margin covers the vibrato, which raises the pitch by at most 0.4%.
    const size_t harmonics = HarmonicsBelow(freq * 1.01, 4, rate);
    Svf breath;
    breath.Set(freq, 3.0, rate);
    Svf hiss;
    hiss.Set(3000.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vibrato = 1.0 + 0.004 * SmoothStep((t - 0.15) / 0.3) * std::sin(kTwoPi * 5.2 * t);
        // The level sags by 15% over the note. The 0.1 s minimum keeps a zero-length note from
        // dividing by zero.
        double env = SmoothStep(t / attack) * (1.0 - 0.15 * Clamp(t / std::max(seconds, 0.1), 0.0, 1.0));
        if (t > seconds) {
            env *= 1.0 - SmoothStep((t - seconds) / release);
        }
        // A puff of air at the start of each note ("chiff").
        const double chiff = 0.5 * std::exp(-t / 0.025) * SmoothStep(t / 0.004);
        const double noise = random.Bipolar();
        // Both filters take the same noise sample and keep state, so each must run exactly once
        // per sample.
        const double air = 0.35 * breath.BandPass(noise) + 0.04 * hiss.HighPass(noise);
        const double tone = HarmonicSum(kTwoPi * phase, weights, harmonics);
        out[i] = static_cast<float>(velocity * (env * (tone + air) + chiff * air));
        // Phase is accumulated in cycles, so the changing vibrato bends the pitch without jumps.
        // Dropping whole cycles is inaudible because each harmonic is a whole multiple.
        phase += freq * vibrato / rate;
        phase -= std::floor(phase);
    }
    return out;
}

Mono Reed(double freq, double velocity, double seconds, int rate, uint64_t seed)
{
    Random random(seed);
    const double attack = 0.04;
    const double release = 0.07;
    Mono out(Seconds(seconds + release, rate), 0.0f);
    // The odd harmonics carry nearly all the weight, which gives the hollow reed colour.
    const double weights[] = {1.0, 0.04, 0.55, 0.03, 0.30, 0.03, 0.17, 0.02, 0.09, 0.02, 0.05, 0.01};
    const size_t harmonics = HarmonicsBelow(freq * 1.01, 12, rate);
    OnePole tone;
    tone.Set(2600.0, rate);
    // The drift gets a seed derived from the note's, separate from the breath noise.
    Wander drift(seed * 7 + 3, 3.0, rate);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vibrato = 1.0 + 0.0025 * SmoothStep((t - 0.2) / 0.4) * std::sin(kTwoPi * 4.8 * t) +
                               0.0012 * drift.Next();
        double env = SmoothStep(t / attack);
        if (t > seconds) {
            env *= 1.0 - SmoothStep((t - seconds) / release);
        }
        const double sound = HarmonicSum(kTwoPi * phase, weights, harmonics) + 0.02 * random.Bipolar();
        out[i] = static_cast<float>(velocity * env * tone.LowPass(sound));
        phase += freq * vibrato / rate;
        phase -= std::floor(phase);
    }
    return out;
}

Mono WoodBlock(double freq, double velocity, int rate, uint64_t seed)
{
    const Mode modes[] = {{1.0, 1.0, 1.0}, {2.41, 0.35, 0.45}, {3.92, 0.14, 0.25}};
    const double tau = 0.045;
    Mono out(Seconds(tau * 7.0, rate), 0.0f);
    AddModes(out, freq, velocity, tau, modes, 3, rate);
    RampIn(out, 0.0003, rate);
    AddNoiseBurst(out, 0, 0.25 * velocity, 0.0006, 2500.0, 0.7, true, rate, seed);
    return out;
}

Mono Shaker(double velocity, int rate, uint64_t seed)
{
    Random random(seed);
    Svf low;
    low.Set(4500.0, 0.6, rate);
    Svf high;
    // The cap keeps the cutoff below half the sample rate: at 16000 Hz it becomes 7200 Hz.
    high.Set(std::min(10000.0, rate * 0.45), 0.6, rate);
    Mono out(Seconds(0.16, rate), 0.0f);
    const double rise = 0.008;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The decay waits until the rise is over; without the max the exponential would start at
        // about 1.33 instead of 1.
        const double env = SmoothStep(t / rise) * std::exp(-std::max(0.0, t - rise) / 0.028);
        const double noise = high.LowPass(low.HighPass(random.Bipolar()));
        out[i] = static_cast<float>(velocity * env * noise);
    }
    return out;
}

Mono HandDrum(double freq, double velocity, double decay, int rate, uint64_t seed)
{
    // After six decay times the fundamental is down to about 0.0025 of its start, so the cut at
    // the end is barely audible.
    Mono out(Seconds(decay * 6.0, rate), 0.0f);
    Sine first;
    Sine second;
    Sine third;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The skin is tighter at the moment of the hit: the pitch starts high.
        const double f = freq * (1.0 + 0.3 * std::exp(-t / 0.007));
        const double sound = first.Next(f, rate) * std::exp(-t / decay) +
                             0.35 * second.Next(f * 1.59, rate) * std::exp(-t / (decay * 0.5)) +
                             0.15 * third.Next(f * 2.14, rate) * std::exp(-t / (decay * 0.3));
        out[i] = static_cast<float>(velocity * sound);
    }
    RampIn(out, 0.0005, rate);
    AddNoiseBurst(out, 0, 0.25 * velocity, 0.0015, 1800.0, 0.9, false, rate, seed);
    return out;
}

Mono LogDrum(double freq, double velocity, int rate)
{
    const double decay = 0.22;
    Mono out(Seconds(decay * 6.0, rate), 0.0f);
    Sine body;
    Sine overtone;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The glide is slower than the hand drum's, with a 20 ms time constant, and starts a
        // quarter above the note.
        const double f = freq * (1.0 + 0.25 * std::exp(-t / 0.02));
        const double sound = body.Next(f, rate) * std::exp(-t / decay) +
                             0.2 * overtone.Next(f * 2.0, rate) * std::exp(-t / (decay * 0.4));
        out[i] = static_cast<float>(velocity * sound);
    }
    RampIn(out, 0.002, rate);
    return out;
}

} // namespace AudioGen
