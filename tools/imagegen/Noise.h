// Deterministic noise for organic surfaces. Every function can repeat with a
// period (in lattice cells), which makes tileable textures seamless.
#pragma once

#include <cstdint>

namespace ImageGen {

// A hash of the lattice point to 0..1.
float Hash01(int x, int y, uint32_t seed);

// Smooth value noise, 0..1; `period` > 0 repeats it every `period` cells.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);

// Sums `octaves` layers of value noise, each twice as fine and half as
// strong; about 0..1. The period applies to the first octave.
float Fractal(float x, float y, uint32_t seed, int octaves, int period = 0);

// Cellular noise over jittered lattice points.
struct Cells {
    float nearest = 0.0f; // distance to the nearest point (in cells)
    float second = 0.0f;  // distance to the second nearest
    float edge = 0.0f;    // distance to the border of the nearest point's cell
    uint32_t id = 0;      // a number of the nearest cell (the same for every repeat of it)
    float cx = 0.0f;      // position of the nearest point
    float cy = 0.0f;
};
Cells Cellular(float x, float y, uint32_t seed, float jitter, int period = 0);

// A small deterministic generator for placing things.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    float Next(); // 0..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t m_state;
};

} // namespace ImageGen
