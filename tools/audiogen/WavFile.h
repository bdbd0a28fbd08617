// Finishing a clip (edge fades, level) and writing it as a 16-bit PCM WAV file.
#pragma once

#include "Dsp.h"

#include <string>

namespace AudioGen {

struct Mastering {
    double peakDb = -3.0;     // the loudest sample after levelling, in dBFS
    double maxWindowDb = 0.0; // ceiling for the loudest 300 ms RMS window; 0 = none
    double fadeIn = 0.001;    // seconds of raised-cosine fade at the start
    double fadeOut = 0.01;    // ... and at the end
    bool removeDc = true;     // 10 Hz high-pass (off for loops, which do their own)
    double drive = 0.0;       // > 0: soft saturation of the peaks (tanh, this much
                              // gain at full scale) for punch before levelling
};

struct Levels {
    double peakDb = -240.0;
    double rmsDb = -240.0;        // over the whole clip
    double loudestWindowDb = -240.0;
};

// Fades the edges, removes any DC offset and scales every channel by one gain
// so that the peak (or the loudest window, when that is lower) meets the target.
void Master(Clip &clip, const Mastering &mastering);
Levels Measure(const Clip &clip);

// Writes "RIFF"/"WAVE", a 16-byte "fmt " chunk (PCM, 16 bits) directly followed
// by "data". The file appears under its name only when it is complete.
bool WriteWav(const std::string &path, const Clip &clip);

} // namespace AudioGen
