// Building blocks of the sound generator: random numbers, filters, oscillators,
// noise bursts and a small stereo reverb. Everything here is deterministic:
// the same calls give the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AudioGen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<float>;

// Two channels of equal length.
struct Stereo {
    Mono left;
    Mono right;

    Stereo() = default;
    explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
};

// A finished piece of sound: one or two channels at one sample rate.
struct Clip {
    int rate = 44100;
    std::vector<Mono> channels;

    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

Clip MakeClip(int rate, Mono mono);
Clip MakeClip(int rate, Stereo stereo);

// SplitMix64: small, fast and good enough for noise and humanising.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    double Uniform();                         // [0, 1)
    double Range(double low, double high);    // [low, high)
    double Bipolar() { return Range(-1.0, 1.0); }
    double Gauss();                           // mean 0, deviation about 1

private:
    uint64_t m_state;
};

double MidiToHz(double note);
double DbToGain(double db);
double GainToDb(double gain);
size_t Seconds(double seconds, int rate);
double Clamp(double v, double low, double high);
// 0 below 0, 1 above 1, a raised-cosine step in between.
double SmoothStep(double x);
// Equal-power panning: pan -1 is left, 0 centre, +1 right.
void PanGains(double pan, double &left, double &right);

// State-variable filter in its trapezoidal form: stable when its frequency
// and resonance change every sample, which sweeps and formants need.
class Svf {
public:
    void Set(double freq, double q, int rate);
    double LowPass(double in);
    double HighPass(double in);
    // Unit gain at the centre frequency.
    double BandPass(double in);

private:
    void Tick(double in);

    double m_a1 = 0.0, m_a2 = 0.0, m_a3 = 0.0, m_k = 1.0;
    double m_ic1 = 0.0, m_ic2 = 0.0;
    double m_low = 0.0, m_band = 0.0, m_high = 0.0;
};

// One-pole smoother; its high-pass is the input minus the low-pass.
class OnePole {
public:
    void Set(double freq, int rate);
    double LowPass(double in);
    double HighPass(double in) { return in - LowPass(in); }

private:
    double m_coef = 0.0;
    double m_state = 0.0;
};

// Slowly wandering random value in -1..1 (smoothed random steps): pitch
// drift, jitter, flutter.
class Wander {
public:
    Wander(uint64_t seed, double rateHz, int sampleRate);
    double Next();

private:
    Random m_random;
    double m_from = 0.0, m_to = 0.0;
    double m_pos = 0.0;
    double m_step = 0.0;
};

// Band-limited sawtooth (polyBLEP), phase 0..1.
class Saw {
public:
    explicit Saw(double phase = 0.0) : m_phase(phase) {}
    double Next(double freq, int rate);

private:
    double m_phase;
};

// Sine oscillator with a running phase (for changing pitch).
class Sine {
public:
    explicit Sine(double phase = 0.0) : m_phase(phase) {}
    double Next(double freq, int rate);
    double Phase() const { return m_phase; }

private:
    double m_phase; // in cycles, 0..1
};

// Adds amp * e^(-t/tau) * sin(2 pi f t + phase) from `start` on, for at most
// `length` samples, stopping once it has decayed below hearing. A two-pole
// recursion: cheap and exact.
void AddDampedSine(Mono &out, size_t start, double freq, double amp, double tau, int rate,
                   double phase = 0.0, size_t length = SIZE_MAX);

// Adds a burst of filtered noise from `start`: a 0.3 ms rise, then an
// exponential fall over `decay` seconds. Band-pass (unit gain at `freq`) or
// high-pass. The strike of a mallet, a finger, a stick; a clack; a tick.
void AddNoiseBurst(Mono &out, size_t start, double amp, double decay, double freq, double q,
                   bool highPass, int rate, uint64_t seed);

// Schroeder-Moorer stereo reverb (eight damped combs and four all-passes per
// side), delays scaled to the sample rate. Process gives only the wet signal.
class Reverb {
public:
    Reverb(int rate, double roomSize, double damping, double width);
    void Process(double inLeft, double inRight, double &outLeft, double &outRight);

private:
    struct Comb {
        std::vector<float> buffer;
        size_t pos = 0;
        double store = 0.0;
        double Process(double in, double feedback, double damp);
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t pos = 0;
        double Process(double in);
    };

    Comb m_combs[2][8];
    AllPass m_allPasses[2][4];
    double m_feedback;
    double m_damp;
    double m_wet1;
    double m_wet2;
};

// Mixes `source` into `target` from `start` on, scaled by gain, growing
// `target` when the source runs past its end.
void MixInto(Mono &target, const Mono &source, size_t start, double gain);
void MixInto(Stereo &target, const Mono &source, size_t start, double gain, double pan);

// Runs the reverb over `dry` and adds `wet` times its output to `out`; the
// output grows by `tail` seconds so that the reverb can ring out.
void AddReverb(Stereo &out, const Stereo &dry, int rate, double roomSize, double damping,
               double width, double wet, double tail);

// Gentle saturation: about linear for small values, never beyond +-1.
double SoftClip(double x);

} // namespace AudioGen
