// Counts the GL calls a frame makes, for the drawing benchmark. The GL 1.1
// entry points are wrapped by defining them in the benchmark program itself
// (its definitions come before the GL library's), the later ones by swapping
// GLEW's function pointers. A state call is one that sets a piece of GL state;
// it is needed when it sets that piece to something other than it holds.
#pragma once

namespace GLCounter {

struct Counts {
    long drawCalls = 0;
    long stateCalls = 0;      // calls that set state
    long stateCallsNeeded = 0; // of those, the ones that changed something
    long matrixCalls = 0;     // the fixed-function matrix stack
    long clientArrays = 0;    // pointers into, and index lists from, client memory
    long uploads = 0;         // buffer data sent
    long other = 0;
};

// Swaps GLEW's pointers for counting ones; after the context's entry points
// are loaded.
void Install();
// While tracking, every state call is compared with the state it sets; while
// counting (which implies tracking) the calls are also counted.
void SetTracking(bool on);
void StartCounting();
Counts StopCounting();
// Forgets the remembered state (a new context starts from GL's defaults).
void Forget();
// The calls by name made while counting, most frequent first, one a line.
void PrintCallsByName(const char *title);

// While timing, each draw call waits for the GL before and after it and
// adds the processor time in between to its place in the frame: where a
// frame's time goes, draw by draw (the waiting makes the frame itself
// slower; use it apart from the timed runs). A frame starts at StartFrame.
void SetDrawTiming(bool on);
void StartFrame();
// Per draw of the frame, the mean over the frames timed: its call, the
// vertices or indices it drew, the texture bound and its share of the time.
void PrintDrawTimes(const char *title);

} // namespace GLCounter
