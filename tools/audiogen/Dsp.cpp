/*
 * Computes sound sample by sample and adds it into float buffers, which are then panned, mixed and
 * given reverb. Filters, oscillators and random sources carry state from one call to the next, so
 * each voice needs its own objects, stepped once per sample in order. Setting a filter changes its
 * coefficients but keeps its state, which lets callers sweep it while it runs. The sine and noise
 * generators stay inside the buffer they are given, whereas MixInto and AddReverb enlarge theirs.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace AudioGen {

Clip MakeClip(int rate, Mono mono)
{
    Clip clip;
    clip.rate = rate;
    clip.channels.push_back(std::move(mono));
    return clip;
}

Clip MakeClip(int rate, Stereo stereo)
{
    Clip clip;
    clip.rate = rate;
    // Channel 0 is left and channel 1 is right.
    clip.channels.push_back(std::move(stereo.left));
    clip.channels.push_back(std::move(stereo.right));
    return clip;
}

uint64_t Random::Next()
{
    // The state only steps by a constant, wrapping at 64 bits; the lines below scramble a copy of
    // it.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::Uniform()
{
    // The top 53 bits fill a double's precision, and scaling by 2^-53 keeps the result below 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::Range(double low, double high)
{
    return low + (high - low) * Uniform();
}

double Random::Gauss()
{
    // Sum of four uniforms: close enough to normal for humanising.
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += Uniform();
    }
    // Four uniforms have mean 2 and variance 4/12, so sqrt(3) brings the deviation to 1. Results
    // stay within about +-3.46.
    return (sum - 2.0) * std::sqrt(3.0);
}

double MidiToHz(double note)
{
    // Note 69 gives 440 Hz and note 81, an octave up, 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double GainToDb(double gain)
{
    // 1e-12 is exactly -240 dB, so the floor joins the curve smoothly and zero gain avoids the
    // logarithm.
    return gain <= 1e-12 ? -240.0 : 20.0 * std::log10(gain);
}

size_t Seconds(double seconds, int rate)
{
    // Negative times become 0 here, before the cast to an unsigned type could turn them into huge
    // counts.
    return seconds <= 0.0 ? 0 : static_cast<size_t>(std::lround(seconds * rate));
}

double Clamp(double v, double low, double high)
{
    return v < low ? low : (v > high ? high : v);
}

double SmoothStep(double x)
{
    x = Clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

void PanGains(double pan, double &left, double &right)
{
    // Pan maps to 0..pi/2, where the squares of the two gains add up to 1; the centre gives 0.707
    // each.
    const double angle = (Clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    left = std::cos(angle);
    right = std::sin(angle);
}

void Svf::Set(double freq, double q, int rate)
{
    // The tangent below grows without bound at half the sample rate, so the frequency stops just
    // short of it.
    freq = Clamp(freq, 10.0, rate * 0.49);
    const double g = std::tan(kPi * freq / rate);
    m_k = 1.0 / std::max(q, 0.05);
    m_a1 = 1.0 / (1.0 + g * (g + m_k));
    m_a2 = g * m_a1;
    m_a3 = g * m_a2;
}

// Advances the filter by one sample and leaves all three outputs behind. Asking one filter for two
// kinds of output on the same input would therefore step it twice.
void Svf::Tick(double in)
{
    const double v3 = in - m_ic2;
    const double v1 = m_a1 * m_ic1 + m_a2 * v3;
    const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
    m_ic1 = 2.0 * v1 - m_ic1;
    m_ic2 = 2.0 * v2 - m_ic2;
    m_low = v2;
    m_band = v1;
    m_high = in - m_k * v1 - v2;
}

double Svf::LowPass(double in)
{
    Tick(in);
    return m_low;
}

double Svf::HighPass(double in)
{
    Tick(in);
    return m_high;
}

double Svf::BandPass(double in)
{
    Tick(in);
    // The raw band output peaks at q; m_k is 1/q and brings that peak to 1.
    return m_k * m_band;
}

void OnePole::Set(double freq, int rate)
{
    m_coef = 1.0 - std::exp(-kTwoPi * Clamp(freq, 1.0, rate * 0.49) / rate);
}

double OnePole::LowPass(double in)
{
    m_state += m_coef * (in - m_state);
    return m_state;
}

Wander::Wander(uint64_t seed, double rateHz, int sampleRate)
    : m_random(seed), m_step(rateHz / sampleRate)
{
    m_from = m_random.Bipolar();
    m_to = m_random.Bipolar();
}

double Wander::Next()
{
    m_pos += m_step;
    // The old target becomes the new start and the overshoot is kept, so the curve has no jump and
    // its rate does not drift.
    if (m_pos >= 1.0) {
        m_pos -= 1.0;
        m_from = m_to;
        m_to = m_random.Bipolar();
    }
    return m_from + (m_to - m_from) * SmoothStep(m_pos);
}

namespace {

// The polynomial correction that takes the step out of a sawtooth's wrap.
double PolyBlep(double t, double dt)
{
    // Just after the wrap the correction is -1 and just before it +1, so the saw's -1 and +1 both
    // become 0 there. With dt 0 neither branch runs and nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

double Saw::Next(double freq, int rate)
{
    // Below 0.5 the two corrected zones cannot overlap, and one subtraction is enough to wrap the
    // phase.
    const double dt = Clamp(freq / rate, 0.0, 0.45);
    const double value = 2.0 * m_phase - 1.0 - PolyBlep(m_phase, dt);
    m_phase += dt;
    if (m_phase >= 1.0) {
        m_phase -= 1.0;
    }
    return value;
}

double Sine::Next(double freq, int rate)
{
    const double value = std::sin(kTwoPi * m_phase);
    m_phase += freq / rate;
    // Using floor also wraps steps longer than a cycle and negative ones.
    m_phase -= std::floor(m_phase);
    return value;
}

void AddDampedSine(Mono &out, size_t start, double freq, double amp, double tau, int rate,
                   double phase, size_t length)
{
    // The test on start also keeps out.size() - start from wrapping around further down.
    if (freq <= 0.0 || freq >= rate * 0.47 || amp <= 0.0 || tau <= 0.0 || start >= out.size()) {
        return;
    }
    // Run until the sine has fallen to 1e-5 (-100 dB) of full scale.
    const double audible = tau * rate * std::log(std::max(amp, 1e-5) / 1e-5);
    // With amp 1, tau 0.01 and rate 44100 this gives 441 * ln(100000), about 5077, plus 1 = 5078
    // samples.
    size_t count = std::min<size_t>(length, static_cast<size_t>(audible) + 1);
    count = std::min(count, out.size() - start);

    const double omega = kTwoPi * freq / rate;
    const double r = std::exp(-1.0 / (tau * rate));
    // Each sample follows from the last two as c1 * y1 + c2 * y2, which spares a sine and an
    // exponential per sample. The first two must be computed directly to start it.
    const double c1 = 2.0 * r * std::cos(omega);
    const double c2 = -r * r;
    double y2 = amp * std::sin(phase);                  // y[n - 2]
    double y1 = amp * r * std::sin(omega + phase);      // y[n - 1]
    if (count > 0) {
        out[start] += static_cast<float>(y2);
    }
    if (count > 1) {
        out[start + 1] += static_cast<float>(y1);
    }
    for (size_t n = 2; n < count; ++n) {
        const double y = c1 * y1 + c2 * y2;
        out[start + n] += static_cast<float>(y);
        y2 = y1;
        y1 = y;
    }
}

void AddNoiseBurst(Mono &out, size_t start, double amp, double decay, double freq, double q,
                   bool highPass, int rate, uint64_t seed)
{
    Random random(seed);
    Svf filter;
    filter.Set(freq, q, rate);
    // After seven decay times the envelope is down to e^-7, about 0.001.
    const size_t count = Seconds(decay * 7.0, rate);
    const double attack = 0.0003 * rate;
    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
        const double env = SmoothStep(static_cast<double>(i) / attack) *
                           std::exp(-static_cast<double>(i) / (decay * rate));
        const double noise = random.Bipolar();
        const double shaped = highPass ? filter.HighPass(noise) : filter.BandPass(noise);
        out[start + i] += static_cast<float>(amp * env * shaped);
    }
}

double Reverb::Comb::Process(double in, double feedback, double damp)
{
    // The oldest sample is read before its slot is overwritten, so the delay equals the buffer
    // length. The low-passed store is what feeds back, making treble die away sooner than bass.
    const double output = buffer[pos];
    store = output * (1.0 - damp) + store * damp;
    buffer[pos] = static_cast<float>(in + store * feedback);
    pos = (pos + 1) % buffer.size();
    return output;
}

double Reverb::AllPass::Process(double in)
{
    const double delayed = buffer[pos];
    buffer[pos] = static_cast<float>(in + delayed * 0.5);
    pos = (pos + 1) % buffer.size();
    return delayed - in;
}

Reverb::Reverb(int rate, double roomSize, double damping, double width)
{
    // Delays in samples at 44100 Hz. The right side's are 23 longer, so the two sides differ even
    // though both get the same input.
    static const int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPassTuning[4] = {556, 441, 341, 225};
    constexpr int kSpread = 23;
    const double scale = rate / 44100.0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 8; ++i) {
            const size_t length = static_cast<size_t>((kCombTuning[i] + side * kSpread) * scale);
            // At least one sample, because Process takes the position modulo the buffer size.
            m_combs[side][i].buffer.assign(std::max<size_t>(length, 1), 0.0f);
        }
        for (int i = 0; i < 4; ++i) {
            const size_t length = static_cast<size_t>((kAllPassTuning[i] + side * kSpread) * scale);
            m_allPasses[side][i].buffer.assign(std::max<size_t>(length, 1), 0.0f);
        }
    }
    // Feedback spans 0.7 to 0.98; it must stay below 1 for the tail to die out.
    m_feedback = Clamp(roomSize, 0.0, 1.0) * 0.28 + 0.7;
    m_damp = Clamp(damping, 0.0, 1.0) * 0.4;
    width = Clamp(width, 0.0, 1.0);
    // Width 1 gives 3 and 0, fully separate sides; width 0 gives 1.5 and 1.5, the same signal on
    // both.
    m_wet1 = 3.0 * (width / 2.0 + 0.5);
    m_wet2 = 3.0 * ((1.0 - width) / 2.0);
}

void Reverb::Process(double inLeft, double inRight, double &outLeft, double &outRight)
{
    const double input = (inLeft + inRight) * 0.015;
    double sides[2] = {0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
        double sum = 0.0;
        // The combs run side by side and are summed; the all-passes then follow one another.
        for (Comb &comb : m_combs[side]) {
            sum += comb.Process(input, m_feedback, m_damp);
        }
        for (AllPass &allPass : m_allPasses[side]) {
            sum = allPass.Process(sum);
        }
        sides[side] = sum;
    }
    outLeft = sides[0] * m_wet1 + sides[1] * m_wet2;
    outRight = sides[1] * m_wet1 + sides[0] * m_wet2;
}

void MixInto(Mono &target, const Mono &source, size_t start, double gain)
{
    // Even an empty source grows the target up to start.
    if (target.size() < start + source.size()) {
        target.resize(start + source.size(), 0.0f);
    }
    for (size_t i = 0; i < source.size(); ++i) {
        target[start + i] += static_cast<float>(source[i] * gain);
    }
}

void MixInto(Stereo &target, const Mono &source, size_t start, double gain, double pan)
{
    double left = 0.0;
    double right = 0.0;
    PanGains(pan, left, right);
    MixInto(target.left, source, start, gain * left);
    MixInto(target.right, source, start, gain * right);
}

void AddReverb(Stereo &out, const Stereo &dry, int rate, double roomSize, double damping,
               double width, double wet, double tail)
{
    Reverb reverb(rate, roomSize, damping, width);
    const size_t total = dry.Frames() + Seconds(tail, rate);
    if (out.Frames() < total) {
        out.left.resize(total, 0.0f);
        out.right.resize(total, 0.0f);
    }
    // Past the end of dry the reverb is fed silence and rings on. Only wet sound is added, so a
    // caller who wants the dry sound too puts it in out beforehand.
    for (size_t i = 0; i < total; ++i) {
        const double inLeft = i < dry.Frames() ? dry.left[i] : 0.0;
        const double inRight = i < dry.Frames() ? dry.right[i] : 0.0;
        double outLeft = 0.0;
        double outRight = 0.0;
        reverb.Process(inLeft, inRight, outLeft, outRight);
        out.left[i] += static_cast<float>(wet * outLeft);
        out.right[i] += static_cast<float>(wet * outRight);
    }
}

double SoftClip(double x)
{
    // 0.1 gives about 0.0997, while 1 is already held to about 0.76.
    return std::tanh(x);
}

} // namespace AudioGen
