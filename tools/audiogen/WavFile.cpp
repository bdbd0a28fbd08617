/*
 * Brings a clip to its target level in place and then stores it as interleaved 16-bit samples.
 * Master should run before WriteWav, because the writer does no levelling and simply clamps
 * whatever lies outside -1..1. Measure leaves the clip unchanged and shares its 300 ms window
 * search with Master, so the loudness it reports is the same quantity that Master limits. The
 * whole file is built in memory before the disk is touched.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace AudioGen {

namespace {

// Both ramps are capped at the clip's length, so in a very short clip they overlap and a sample
// gets both factors. A zero-length fade skips its loop, which also avoids dividing by zero.
void FadeEdges(Mono &samples, int rate, double fadeIn, double fadeOut)
{
    const size_t count = samples.size();
    const size_t in = std::min(count, Seconds(fadeIn, rate));
    const size_t out = std::min(count, Seconds(fadeOut, rate));
    for (size_t i = 0; i < in; ++i) {
        samples[i] *= static_cast<float>(SmoothStep(static_cast<double>(i) / in));
    }
    for (size_t i = 0; i < out; ++i) {
        samples[count - 1 - i] *= static_cast<float>(SmoothStep(static_cast<double>(i) / out));
    }
}

void RemoveDc(Mono &samples, int rate)
{
    // One-pole high-pass run forwards and backwards: no phase shift.
    OnePole forward;
    forward.Set(10.0, rate);
    for (float &s : samples) {
        s = static_cast<float>(forward.HighPass(s));
    }
    // The backward pass uses a fresh filter so that no state from the clip's end leaks into it.
    OnePole backward;
    backward.Set(10.0, rate);
    for (size_t i = samples.size(); i-- > 0;) {
        samples[i] = static_cast<float>(backward.HighPass(samples[i]));
    }
}

// Slides a 0.3 s window in quarter-window hops and returns the highest RMS over all channels
// together. At 22050 Hz that is 6615 frames, moved by 1653. A shorter clip is measured as one
// window; an empty one gives 0. All channels must have equal length.
double LoudestWindow(const Clip &clip)
{
    const size_t frames = clip.Frames();
    const size_t window = std::max<size_t>(1, std::min(frames, Seconds(0.3, clip.rate)));
    const size_t hop = std::max<size_t>(1, window / 4);
    double loudest = 0.0;
    for (size_t start = 0; start + window <= frames; start += hop) {
        double sum = 0.0;
        for (const Mono &channel : clip.channels) {
            for (size_t i = start; i < start + window; ++i) {
                sum += static_cast<double>(channel[i]) * channel[i];
            }
        }
        loudest = std::max(loudest, std::sqrt(sum / (window * clip.channels.size())));
    }
    return loudest;
}

double Peak(const Clip &clip)
{
    double peak = 0.0;
    for (const Mono &channel : clip.channels) {
        for (float s : channel) {
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
        }
    }
    return peak;
}

void Put16(std::string &bytes, unsigned value)
{
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>((value >> 8) & 0xff));
}

// Little-endian, low half first: 22050 (0x5622) becomes 22 56 00 00.
void Put32(std::string &bytes, uint32_t value)
{
    Put16(bytes, value & 0xffff);
    Put16(bytes, value >> 16);
}

} // namespace

void Master(Clip &clip, const Mastering &mastering)
{
    for (Mono &channel : clip.channels) {
        if (mastering.removeDc) {
            RemoveDc(channel, clip.rate);
        }
        // Fades come after the DC filter, which could otherwise move the faded ends away from zero
        // again.
        FadeEdges(channel, clip.rate, mastering.fadeIn, mastering.fadeOut);
    }
    double peak = Peak(clip);
    // A silent clip has no level to scale, and going on would divide by zero.
    if (peak <= 0.0) {
        return;
    }
    if (mastering.drive > 0.0) {
        // Dividing by tanh(drive) keeps the loudest sample at 1. With drive 2, a sample at half
        // the peak rises to tanh(1)/tanh(2), about 0.79, so quiet parts gain more than peaks.
        const double norm = 1.0 / std::tanh(mastering.drive);
        for (Mono &channel : clip.channels) {
            for (float &s : channel) {
                s = static_cast<float>(norm * std::tanh(mastering.drive * s / peak));
            }
        }
        peak = Peak(clip);
    }
    double gain = DbToGain(mastering.peakDb) / peak;
    if (mastering.maxWindowDb < 0.0) {
        const double window = LoudestWindow(clip);
        // The ceiling can only lower the gain. A ceiling of -20 dB (0.1) with a loudest window of
        // 0.2 limits it to 0.5, even if the peak target would allow more.
        if (window > 0.0) {
            gain = std::min(gain, DbToGain(mastering.maxWindowDb) / window);
        }
    }
    for (Mono &channel : clip.channels) {
        for (float &s : channel) {
            s = static_cast<float>(s * gain);
        }
    }
}

Levels Measure(const Clip &clip)
{
    Levels levels;
    double peak = 0.0;
    double sum = 0.0;
    size_t count = 0;
    for (const Mono &channel : clip.channels) {
        for (float s : channel) {
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
            sum += static_cast<double>(s) * s;
        }
        count += channel.size();
    }
    levels.peakDb = GainToDb(peak);
    levels.rmsDb = count > 0 ? GainToDb(std::sqrt(sum / count)) : -240.0;
    levels.loudestWindowDb = clip.Frames() > 0 ? GainToDb(LoudestWindow(clip)) : -240.0;
    return levels;
}

bool WriteWav(const std::string &path, const Clip &clip)
{
    const size_t channels = clip.channels.size();
    if (channels < 1 || channels > 2 || clip.rate <= 0) {
        return false;
    }
    // The interleaving loop below indexes every channel by the same frame number, so lengths must
    // match.
    for (const Mono &channel : clip.channels) {
        if (channel.size() != clip.Frames()) {
            return false;
        }
    }
    const uint64_t dataBytes = static_cast<uint64_t>(clip.Frames()) * channels * 2;
    // The RIFF size field has 32 bits and counts the data plus 36 header bytes, that is, the
    // 44-byte header without its first 8.
    if (dataBytes + 36 > 0xffffffffull) {
        return false;
    }

    std::string bytes;
    bytes.reserve(static_cast<size_t>(dataBytes) + 44);
    bytes += "RIFF";
    Put32(bytes, static_cast<uint32_t>(36 + dataBytes));
    bytes += "WAVE";
    bytes += "fmt ";
    Put32(bytes, 16);
    Put16(bytes, 1); // PCM
    Put16(bytes, static_cast<unsigned>(channels));
    Put32(bytes, static_cast<uint32_t>(clip.rate));
    Put32(bytes, static_cast<uint32_t>(clip.rate * channels * 2));
    Put16(bytes, static_cast<unsigned>(channels * 2));
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, static_cast<uint32_t>(dataBytes));
    for (size_t i = 0; i < clip.Frames(); ++i) {
        for (const Mono &channel : clip.channels) {
            // Clamping keeps the value within int16_t. Full scale is symmetric, so -1.0 becomes
            // -32767 and -32768 is never written.
            const double scaled = std::lround(Clamp(channel[i], -1.0, 1.0) * 32767.0);
            const int16_t sample = static_cast<int16_t>(scaled);
            Put16(bytes, static_cast<uint16_t>(sample));
        }
    }

    const std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace AudioGen
