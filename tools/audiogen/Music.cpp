// The two songs. A small sequencer places rendered notes on a loop of whole
// bars; whatever rings past the end of the loop (note tails, reverb) is wrapped
// round onto its start, so the file joins seamlessly when the player restarts it.
#include "Assets.h"
#include "Instruments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace AudioGen {

namespace {

constexpr int kRate = 22050;
// Every onset comes this much after its beat, so that the first downbeat's
// attack lies clear of the file's tiny edge fade.
constexpr double kLead = 0.012;

// A note of a part: MIDI number, start and length in beats.
struct ScoreNote {
    int midi;
    double beat;
    double length;
};

// Reads a note name such as "c5", "f#3" or "bb2" (lower case); -1 if it is none.
int ParseNote(const std::string &token)
{
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (token.size() < 2 || token[0] < 'a' || token[0] > 'g') {
        return -1;
    }
    int semitone = kSemitones[token[0] - 'a'];
    size_t pos = 1;
    if (token[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (token[pos] == 'b' && pos + 1 < token.size()) {
        --semitone;
        ++pos;
    }
    if (pos + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[pos]))) {
        return -1;
    }
    const int octave = token[pos] - '0';
    return 12 * (octave + 1) + semitone;
}

// The score is part of this program: a mistake in it must stop the build.
[[noreturn]] void ScoreError(const std::string &what)
{
    std::fprintf(stderr, "audiogen: score error: %s\n", what.c_str());
    std::exit(1);
}

// A part written one token per step: a note ("e5"), notes struck together
// ("c4+e4+g4"), "-" to hold the previous notes one step longer, "." for a
// rest; "|" marks bars for the reader and is skipped. The part must fill
// exactly `steps` steps.
std::vector<ScoreNote> ParsePart(std::string text, double step, size_t steps, double startBeat = 0.0)
{
    for (char &c : text) {
        if (c == '|') {
            c = ' ';
        }
    }
    std::vector<ScoreNote> notes;
    std::istringstream stream(text);
    std::string token;
    size_t sounding = 0; // index of the first note of the last chord struck
    bool holding = false;
    size_t count = 0;
    double beat = startBeat;
    while (stream >> token) {
        ++count;
        if (token == "-") {
            if (holding) {
                for (size_t i = sounding; i < notes.size(); ++i) {
                    notes[i].length += step;
                }
            }
        } else if (token == ".") {
            holding = false;
        } else {
            sounding = notes.size();
            std::string rest = token;
            size_t plus;
            while (!rest.empty()) {
                plus = rest.find('+');
                const std::string name = rest.substr(0, plus);
                const int midi = ParseNote(name);
                if (midi < 0) {
                    ScoreError("unknown note \"" + name + "\"");
                }
                notes.push_back({midi, beat, step});
                rest = plus == std::string::npos ? std::string() : rest.substr(plus + 1);
            }
            holding = notes.size() > sounding;
        }
        beat += step;
    }
    if (count != steps) {
        ScoreError("a part has " + std::to_string(count) + " steps instead of " + std::to_string(steps));
    }
    return notes;
}

// A drum bar of sixteen steps, one character each: 'X' accent, 'x' normal,
// 'o' soft, '.' nothing; spaces are skipped. Calls hit(beat, velocity).
template <typename Hit>
void Pattern(const std::string &steps, double step, double startBeat, Hit hit)
{
    size_t count = 0;
    for (char c : steps) {
        count += c == ' ' ? 0 : 1;
    }
    if (count != 16) {
        ScoreError("a drum bar has " + std::to_string(count) + " steps");
    }
    double beat = startBeat;
    for (char c : steps) {
        if (c == ' ') {
            continue;
        }
        if (c == 'X') {
            hit(beat, 1.0);
        } else if (c == 'x') {
            hit(beat, 0.7);
        } else if (c == 'o') {
            hit(beat, 0.4);
        }
        beat += step;
    }
}

// The loop being filled: a dry mix and a reverb send, both circular.
class Loop {
public:
    Loop(double bpm, int bars, uint64_t seed)
        : m_beatSamples(60.0 * kRate / bpm),
          m_frames(static_cast<size_t>(std::lround(m_beatSamples * 4.0 * bars))),
          m_dry(m_frames), m_send(m_frames), m_random(seed)
    {
    }

    double BeatsToSeconds(double beats) const { return beats * m_beatSamples / kRate; }

    // Adds a note with a little human looseness in timing and level.
    void Add(const Mono &note, double beat, double gain, double pan, double send)
    {
        const double jitter = 0.002 * m_random.Gauss();
        const double onset = beat * m_beatSamples + (kLead + jitter) * kRate;
        const size_t start = static_cast<size_t>(std::lround(std::max(0.0, onset))) % m_frames;
        gain *= 1.0 + 0.05 * m_random.Gauss();
        double left = 0.0;
        double right = 0.0;
        PanGains(pan, left, right);
        for (size_t i = 0; i < note.size(); ++i) {
            const size_t at = (start + i) % m_frames;
            const double value = note[i] * gain;
            m_dry.left[at] += static_cast<float>(value * left);
            m_dry.right[at] += static_cast<float>(value * right);
            m_send.left[at] += static_cast<float>(value * left * send);
            m_send.right[at] += static_cast<float>(value * right * send);
        }
    }

    // Mixes the dry signal with the reverb's steady state (the reverb runs
    // over the loop twice and the second pass is kept), then takes out any DC
    // offset the same way.
    Clip Render(double roomSize, double damping, double wet) const
    {
        Stereo out = m_dry;
        Reverb reverb(kRate, roomSize, damping, 1.0);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < m_frames; ++i) {
                double left = 0.0;
                double right = 0.0;
                reverb.Process(m_send.left[i], m_send.right[i], left, right);
                if (pass == 1) {
                    out.left[i] += static_cast<float>(wet * left);
                    out.right[i] += static_cast<float>(wet * right);
                }
            }
        }
        for (Mono *channel : {&out.left, &out.right}) {
            OnePole dc;
            dc.Set(12.0, kRate);
            for (int pass = 0; pass < 2; ++pass) {
                for (size_t i = 0; i < m_frames; ++i) {
                    const double value = dc.HighPass((*channel)[i]);
                    if (pass == 1) {
                        (*channel)[i] = static_cast<float>(value);
                    }
                }
            }
        }
        return MakeClip(kRate, std::move(out));
    }

private:
    double m_beatSamples;
    size_t m_frames;
    Stereo m_dry;
    Stereo m_send;
    Random m_random;
};

// A stable seed for one note of one part.
uint64_t NoteSeed(uint64_t part, size_t index)
{
    return part * 1000003ull + index;
}

// ---------------------------------------------------------------- menu

// Cheerful and bouncy, C major, 110 bpm, 16 bars: marimba tune over off-beat
// marimba chords, a plucked bass, shaker, congas, bongos and claves; a pan
// flute joins the tune in the second half.
Clip MenuSong()
{
    Loop loop(110.0, 16, 201);
    const double eighth = 0.5;

    const std::string melody =
        "e5 . g5 e5 c6 - g5 . | a5 . c6 a5 f5 - a5 . | g5 f5 e5 d5 b4 d5 g5 . | e5 - c5 - . . g4 . |"
        "e5 . g5 e5 c6 - d6 . | c6 a5 f5 a5 c6 - a5 . | b5 . g5 . d5 e5 f5 d5 | c5 - e5 g5 c6 - . . |"
        "a5 - . e5 a5 b5 c6 . | a5 - . f5 a5 c6 f6 - | e6 - d6 c6 g5 - e5 . | d5 e5 g5 . b5 - d6 . |"
        "c6 - a5 . f5 a5 c6 - | b5 - g5 . d5 g5 b5 - | b5 . g5 e5 c6 . a5 e5 | d5 f5 a5 f5 g5 b5 d6 . |";
    const auto tune = ParsePart(melody, eighth, 128);
    for (size_t i = 0; i < tune.size(); ++i) {
        const ScoreNote &n = tune[i];
        const bool onBeat = std::fmod(n.beat, 1.0) < 0.01;
        const double velocity = onBeat ? 0.9 : 0.72;
        loop.Add(Marimba(MidiToHz(n.midi), velocity, kRate, NoteSeed(1, i)), n.beat, 0.6, 0.15, 0.35);
        if (n.beat >= 32.0) {
            const double hold = loop.BeatsToSeconds(n.length) * 0.9;
            loop.Add(PanFlute(MidiToHz(n.midi), 0.8, hold, kRate, NoteSeed(2, i)), n.beat, 0.13, -0.35, 0.45);
        }
    }

    // Chords on the off-beats; two chords in a bar take half a bar each.
    const char *chords[16][2] = {
        {"c4+e4+g4", nullptr}, {"c4+f4+a4", nullptr}, {"b3+d4+g4", nullptr}, {"c4+e4+g4", nullptr},
        {"c4+e4+g4", nullptr}, {"c4+f4+a4", nullptr}, {"b3+d4+g4", "b3+f4+g4"}, {"c4+e4+g4", nullptr},
        {"c4+e4+a4", nullptr}, {"c4+f4+a4", nullptr}, {"c4+e4+g4", nullptr}, {"b3+d4+g4", nullptr},
        {"c4+f4+a4", nullptr}, {"b3+d4+g4", nullptr}, {"b3+e4+g4", "c4+e4+a4"}, {"d4+f4+a4", "b3+f4+g4"},
    };
    // Bass roots (MIDI) for each half bar.
    const int roots[16][2] = {
        {48, 48}, {41, 41}, {43, 43}, {48, 48}, {48, 48}, {41, 41}, {43, 43}, {48, 48},
        {45, 45}, {41, 41}, {48, 48}, {43, 43}, {41, 41}, {43, 43}, {40, 45}, {50, 43},
    };
    size_t index = 0;
    for (int bar = 0; bar < 16; ++bar) {
        for (int half = 0; half < 2; ++half) {
            const char *chord = chords[bar][half] ? chords[bar][half] : chords[bar][0];
            const double start = bar * 4.0 + half * 2.0;
            for (const ScoreNote &n : ParsePart(std::string(". ") + chord + " . " + chord, eighth, 4, start)) {
                loop.Add(Marimba(MidiToHz(n.midi), 0.5, kRate, NoteSeed(3, index++)), n.beat, 0.15, -0.2, 0.3);
            }
            // Bass: root on the beat, the fifth on the off-beat before the next.
            const int root = roots[bar][half];
            const int fifth = root < 45 ? root + 7 : root - 5;
            loop.Add(PluckBass(MidiToHz(root), 0.9, loop.BeatsToSeconds(0.7), kRate), start, 0.3, 0.0, 0.05);
            loop.Add(PluckBass(MidiToHz(fifth), 0.7, loop.BeatsToSeconds(0.4), kRate), start + 1.5, 0.3, 0.0, 0.05);
        }
    }

    // Percussion, in sixteenths.
    const double sixteenth = 0.25;
    for (int bar = 0; bar < 16; ++bar) {
        const double start = bar * 4.0;
        const uint64_t base = static_cast<uint64_t>(bar) * 100;
        Pattern("xoxo Xoxo xoxo Xoxo", sixteenth, start, [&](double beat, double velocity) {
            loop.Add(Shaker(velocity, kRate, NoteSeed(4, base + static_cast<size_t>(beat * 4))), beat, 0.2, 0.35, 0.15);
        });
        Pattern("X... .... ..x. ....", sixteenth, start, [&](double beat, double velocity) {
            loop.Add(HandDrum(196.0, velocity, 0.12, kRate, NoteSeed(5, base + static_cast<size_t>(beat * 4))), beat, 0.3, -0.3, 0.15);
        });
        Pattern(bar >= 8 ? "...o ..x. ...o ..xo" : ".... ..x. .... ..x.", sixteenth, start, [&](double beat, double velocity) {
            loop.Add(HandDrum(415.0, velocity, 0.06, kRate, NoteSeed(6, base + static_cast<size_t>(beat * 4))), beat, 0.22, 0.45, 0.15);
        });
        if (bar >= 4) {
            // Son clave, three-two.
            Pattern(bar % 2 == 0 ? "x... ..x. ...x ...." : ".... x... x... ....", sixteenth, start,
                    [&](double beat, double velocity) {
                        loop.Add(WoodBlock(1750.0, velocity, kRate, NoteSeed(7, base + static_cast<size_t>(beat * 4))), beat, 0.15, -0.5, 0.2);
                    });
        }
        loop.Add(LogDrum(82.0, 0.8, kRate), start, 0.22, 0.0, 0.05);
    }
    return loop.Render(0.5, 0.5, 0.5);
}

// ---------------------------------------------------------------- game

// Playful with a hint of suspense, D minor, 100 bpm, 16 bars: a tiptoeing
// pizzicato tune and bass over a clock's tick-tock; in the second half a soft
// reed creeps up chromatically and a glockenspiel twinkles. It stays sparse so
// that the game's own sounds come through.
Clip GameSong()
{
    Loop loop(100.0, 16, 301);
    const double eighth = 0.5;

    const std::string tune =
        ". . a4 d5 f5 . d5 . | e5 . c#5 . d5 . . . | . . bb4 d5 g5 . d5 . | c#5 . e5 . a4 . . . |"
        ". . a4 d5 f5 . a5 . | g#5 a5 . f5 d5 . . . | . . f5 . d5 . bb4 . | c#5 d5 e5 . a4 . . . |"
        ". . . . . . . . | . . . . . a5 f5 d5 | . . . . . . . . | . . . . . e5 c#5 a4 |"
        ". . . . . . . . | . . . . . d5 bb4 g4 | . . . . . . . . | c#5 . e5 . . . . . |";
    const auto plucks = ParsePart(tune, eighth, 128);
    for (size_t i = 0; i < plucks.size(); ++i) {
        const ScoreNote &n = plucks[i];
        const bool onBeat = std::fmod(n.beat, 1.0) < 0.01;
        loop.Add(Pizzicato(MidiToHz(n.midi), onBeat ? 0.9 : 0.75, kRate, NoteSeed(11, i)), n.beat, 0.6, 0.25, 0.3);
    }

    const std::string bass =
        "d3 . a2 . d3 . a2 . | d3 . a2 . d3 e3 f3 f#3 | g2 . d3 . g2 . d3 . | a2 . e3 . a2 . c#3 . |"
        "d3 . a2 . d3 . a2 . | d3 . a2 . d3 . c3 . | bb2 . f3 . bb2 . f3 . | a2 . e3 . a2 g2 f2 e2 |"
        "g2 . d3 . g2 . d3 . | d3 . a2 . d3 . a2 . | g2 . bb2 . d3 . bb2 . | a2 . e3 . a2 . c#3 . |"
        "bb2 . f3 . bb2 . f3 . | g2 . d3 . g2 . bb2 . | e2 . bb2 . e2 . g2 . | a2 . . . a2 . . . |";
    const auto low = ParsePart(bass, eighth, 128);
    for (size_t i = 0; i < low.size(); ++i) {
        const ScoreNote &n = low[i];
        const bool onBeat = std::fmod(n.beat, 1.0) < 0.01;
        loop.Add(Pizzicato(MidiToHz(n.midi), onBeat ? 0.95 : 0.8, kRate, NoteSeed(12, i)), n.beat, 0.4, -0.15, 0.15);
    }

    const std::string reed =
        "g3 - a3 - bb3 - b3 - | c4 - c#4 - d4 - - - | bb3 - a3 - g3 - d4 - | c#4 - - - e4 - - - |"
        "f4 - e4 - d4 - - - | bb3 - - - d4 - g4 - | bb4 - - - g4 - e4 - | c#4 - - - - - . . |";
    const auto line = ParsePart(reed, eighth, 64, 32.0);
    for (size_t i = 0; i < line.size(); ++i) {
        const ScoreNote &n = line[i];
        const double hold = loop.BeatsToSeconds(n.length) - 0.03;
        loop.Add(Reed(MidiToHz(n.midi), 0.8, hold, kRate, NoteSeed(13, i)), n.beat, 0.2, -0.4, 0.4);
    }

    const std::string sparkle =
        ". . . . . . . . | . . . . . . a5 . | . . . . . . . . | . . . . . . . . |"
        ". . . . . . . . | . . . . . . d6 . | . . . . . . . . | . . . . . . . . |"
        ". . . . . . d6 . | . . . . . . . . | . . . . . . g6 . | . . . . . . . . |"
        ". . . . . . f6 . | . . . . . . . . | . . . . bb5 . e6 . | . . . . . . . . |";
    const auto bells = ParsePart(sparkle, eighth, 128);
    for (size_t i = 0; i < bells.size(); ++i) {
        const ScoreNote &n = bells[i];
        loop.Add(Glockenspiel(MidiToHz(n.midi), 0.7, kRate, NoteSeed(14, i)), n.beat, 0.16, 0.5, 0.45);
    }

    // The clock: tick on 1 and 3, tock on 2 and 4; it holds its breath for
    // the last half bar before the loop comes round.
    for (int bar = 0; bar < 16; ++bar) {
        const double start = bar * 4.0;
        const uint64_t base = static_cast<uint64_t>(bar) * 10;
        for (int beat = 0; beat < 4; ++beat) {
            if (bar == 15 && beat >= 2) {
                break;
            }
            const bool tick = beat % 2 == 0;
            loop.Add(WoodBlock(tick ? 1500.0 : 1000.0, tick ? 0.55 : 0.5, kRate, NoteSeed(15, base + static_cast<uint64_t>(beat))),
                     start + beat, 0.25, tick ? -0.3 : 0.3, 0.12);
        }
        if (bar % 4 == 0) {
            loop.Add(LogDrum(73.4, 0.7, kRate), start, 0.25, 0.0, 0.1);
        }
    }
    return loop.Render(0.45, 0.5, 0.45);
}

Mastering SongMastering()
{
    Mastering mastering;
    mastering.peakDb = -3.0;
    mastering.fadeIn = 0.003;
    mastering.fadeOut = 0.003;
    mastering.removeDc = false; // done over the loop by the sequencer
    return mastering;
}

} // namespace

std::vector<Asset> Songs()
{
    return {
        {"music_menu.wav", MenuSong, SongMastering()},
        {"music_game.wav", GameSong, SongMastering()},
    };
}

} // namespace AudioGen
