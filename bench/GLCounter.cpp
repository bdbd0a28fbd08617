/*
 * Wraps GL calls so that a benchmark can tally them by kind and by name, see which state settings
 * changed something, and time single draws. A wrapper hands its call to State (directly or through
 * StateOf) when the call sets a value that can be compared, or to Kind when it is just counted,
 * and then forwards the arguments unchanged to the real function. GL 1.1 wrappers find that
 * function through dlsym; the later ones use pointers that Install saved. The wrappers share plain
 * globals without a lock, so GL calls and the control functions must come from one thread at a
 * time. For a meaningful count of needed calls, run a frame with tracking on before StartCounting,
 * so that the remembered state is filled.
 */
#include "bench/GLCounter.h"

#include <GL/glew.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace GLCounter {

namespace {

bool g_tracking = false;
bool g_counting = false;
Counts g_counts;
// Maps a slot key to the raw bytes last set there. It outlives a count: Forget is what empties it.
std::unordered_map<std::string, std::string> g_state;
std::map<std::string, long> g_byName;
// The wrappers update these bindings even while tracking is off, because later keys, client-memory
// checks and draw timings read them. The starting values are those of a new GL context.
GLuint g_program = 0;
GLuint g_arrayBuffer = 0;
GLuint g_elementBuffer = 0;
GLenum g_activeTexture = GL_TEXTURE0;
GLuint g_texture = 0;

// One position in the frame, such as its third draw, gathered over many frames. The seconds and
// frames add up, while the call, count, program and texture are those of the latest frame.
struct DrawTime {
    const char *call = nullptr;
    long count = 0;
    GLuint program = 0;
    GLuint texture = 0;
    double seconds = 0.0;
    long frames = 0;
};
bool g_timing = false;
// Index in g_drawTimes that the next timed draw takes.
size_t g_drawInFrame = 0;
std::vector<DrawTime> g_drawTimes;

// Processor time summed over all threads of the process, so work that a software GL does on its
// own threads is included. 2 s and 500000000 ns give 2.5.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs one draw call on its own: the GL finishes what came before, then it.
template <class Draw>
void TimedDraw(const char *call, long count, Draw draw)
{
    if (!g_timing) {
        draw();
        return;
    }
    // Work queued earlier must be done before the clock is read, or it would be charged to this
    // draw. The second glFinish keeps the clock running until this draw's own work is done.
    glFinish();
    const double start = ProcessSeconds();
    draw();
    glFinish();
    const double seconds = ProcessSeconds() - start;
    // The first frame adds a slot for each draw as it comes; later frames reuse them, and a frame
    // with more draws than any before extends the list.
    if (g_drawTimes.size() <= g_drawInFrame) {
        g_drawTimes.resize(g_drawInFrame + 1);
    }
    DrawTime &slot = g_drawTimes[g_drawInFrame++];
    slot.call = call;
    slot.count = count;
    slot.program = g_program;
    slot.texture = g_texture;
    slot.seconds += seconds;
    ++slot.frames;
}

void Named(const char *name)
{
    if (g_counting) {
        ++g_byName[name];
    }
}

// One state call: `slot` names the piece of state, `value` what it is set to.
void State(const char *name, const std::string &slot, const void *value, size_t size)
{
    // Leaves before the value is copied or looked up, so the wrappers do little extra work outside
    // a measurement.
    if (!g_tracking) {
        return;
    }
    Named(name);
    std::string bytes(static_cast<const char *>(value), size);
    auto found = g_state.find(slot);
    // A slot not seen before counts as needed, since its present value is unknown. Otherwise the
    // bytes decide, and a value of another length also differs.
    const bool needed = found == g_state.end() || found->second != bytes;
    if (needed) {
        g_state[slot] = std::move(bytes);
    }
    if (g_counting) {
        ++g_counts.stateCalls;
        g_counts.stateCallsNeeded += needed ? 1 : 0;
    }
}

// Packs the arguments into an array of doubles, so that calls with different argument types can
// share a slot and still compare equal. glViewport, for instance, is stored as four doubles in a
// row.
template <class... T>
void StateOf(const char *name, const std::string &slot, T... values)
{
    const double all[] = {static_cast<double>(values)...};
    State(name, slot, all, sizeof all);
}

// For calls that are counted without comparing a value. The member pointer picks the total to
// raise, for example &Counts::uploads.
void Kind(const char *name, long Counts::*field)
{
    if (g_counting) {
        Named(name);
        ++(g_counts.*field);
    }
}

// Builds the slot key from a prefix and up to two numbers: ("uniform", 3, 5) gives "uniform:3:5"
// and ("attrib", 2) gives "attrib:2:0". The prefix keeps equal numbers of different kinds of state
// apart.
std::string Key(const char *prefix, long a, long b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s:%ld:%ld", prefix, a, b);
    return text;
}

// RTLD_NEXT starts the search after the object that holds this code. An ordinary lookup could find
// the wrapper itself, which would then call itself without end. The bytes are copied because C++
// does not promise a cast from an object pointer to a function pointer.
template <class F>
F Real(const char *name)
{
    static_assert(sizeof(F) == sizeof(void *), "a function pointer");
    void *symbol = dlsym(RTLD_NEXT, name);
    F f;
    std::memcpy(&f, &symbol, sizeof f);
    return f;
}

// The static local makes the lookup happen once per wrapper, on its first call, and decltype takes
// the pointer type from the GL declaration.
#define REAL(name) static const auto real = Real<decltype(&::name)>(#name)

} // namespace

} // namespace GLCounter

using namespace GLCounter;

// ---- GL 1.1 entry points, defined here ahead of the GL library's ----

extern "C" {

// Shares its slot with glDisable, as 1 against 0: enabling a capability twice makes the second
// call unneeded, while enabling after a disable is needed.
void glEnable(GLenum cap)
{
    REAL(glEnable);
    StateOf("glEnable", Key("cap", static_cast<long>(cap)), 1);
    real(cap);
}
void glDisable(GLenum cap)
{
    REAL(glDisable);
    StateOf("glDisable", Key("cap", static_cast<long>(cap)), 0);
    real(cap);
}
void glEnableClientState(GLenum array)
{
    REAL(glEnableClientState);
    StateOf("glEnableClientState", Key("client", static_cast<long>(array)), 1);
    real(array);
}
void glDisableClientState(GLenum array)
{
    REAL(glDisableClientState);
    StateOf("glDisableClientState", Key("client", static_cast<long>(array)), 0);
    real(array);
}
void glBindTexture(GLenum target, GLuint texture)
{
    REAL(glBindTexture);
    g_texture = texture;
    // Each texture unit has its own binding for each target, so both go into the key. Binding
    // texture 7 on unit 0 and then on unit 1 sets two slots.
    StateOf("glBindTexture", Key("texture", static_cast<long>(g_activeTexture), static_cast<long>(target)), texture);
    real(target, texture);
}
void glBlendFunc(GLenum s, GLenum d)
{
    REAL(glBlendFunc);
    StateOf("glBlendFunc", "blend", s, d);
    real(s, d);
}
void glDepthMask(GLboolean flag)
{
    REAL(glDepthMask);
    StateOf("glDepthMask", "depthmask", flag);
    real(flag);
}
void glDepthRange(GLclampd n, GLclampd f)
{
    REAL(glDepthRange);
    StateOf("glDepthRange", "depthrange", n, f);
    real(n, f);
}
void glDepthFunc(GLenum func)
{
    REAL(glDepthFunc);
    StateOf("glDepthFunc", "depthfunc", func);
    real(func);
}
void glShadeModel(GLenum mode)
{
    REAL(glShadeModel);
    StateOf("glShadeModel", "shademodel", mode);
    real(mode);
}
void glCullFace(GLenum mode)
{
    REAL(glCullFace);
    StateOf("glCullFace", "cullface", mode);
    real(mode);
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    REAL(glMaterialfv);
    State("glMaterialfv", Key("material", static_cast<long>(face), static_cast<long>(pname)), params,
          sizeof(float) * 4);
    real(face, pname, params);
}
void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    REAL(glMaterialf);
    StateOf("glMaterialf", Key("material", static_cast<long>(face), static_cast<long>(pname)), param);
    real(face, pname, param);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    REAL(glLightfv);
    State("glLightfv", Key("light", static_cast<long>(light), static_cast<long>(pname)), params, sizeof(float) * 4);
    real(light, pname, params);
}
void glTexEnvi(GLenum target, GLenum pname, GLint param)
{
    REAL(glTexEnvi);
    StateOf("glTexEnvi", Key("texenv", static_cast<long>(target), static_cast<long>(pname)), param);
    real(target, pname, param);
}
void glClipPlane(GLenum plane, const GLdouble *equation)
{
    REAL(glClipPlane);
    State("glClipPlane", Key("clipplane", static_cast<long>(plane)), equation, sizeof(double) * 4);
    real(plane, equation);
}
void glScissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    REAL(glScissor);
    // All four numbers form one value, so a change in any of them makes the call needed.
    StateOf("glScissor", "scissor", x, y, w, h);
    real(x, y, w, h);
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    REAL(glViewport);
    StateOf("glViewport", "viewport", x, y, w, h);
    real(x, y, w, h);
}
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    REAL(glClearColor);
    StateOf("glClearColor", "clearcolour", r, g, b, a);
    real(r, g, b, a);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    REAL(glColor4f);
    StateOf("glColor4f", "colour", r, g, b, a);
    real(r, g, b, a);
}
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    REAL(glColor4ub);
    // Scaled to the range of glColor4f, whose slot it shares: a component of 255 becomes 1.0, so
    // white set through either call compares equal.
    StateOf("glColor4ub", "colour", r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    real(r, g, b, a);
}

// With a buffer bound, the pointer is an offset into that buffer, so the buffer belongs to the
// compared value: offset 0 in buffer 3 and then offset 0 in buffer 4 is a change. With buffer 0
// the pointer refers to client memory and is counted as such.
#define CLIENT_POINTER(name, slot)                                                                        \
    void name(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer)                             \
    {                                                                                                      \
        REAL(name);                                                                                        \
        StateOf(#name, slot, size, type, stride, reinterpret_cast<uintptr_t>(pointer), g_arrayBuffer);    \
        if (g_counting && g_arrayBuffer == 0) {                                                            \
            ++g_counts.clientArrays;                                                                       \
        }                                                                                                  \
        real(size, type, stride, pointer);                                                                 \
    }
CLIENT_POINTER(glVertexPointer, "vertexpointer")
CLIENT_POINTER(glTexCoordPointer, "texcoordpointer")
CLIENT_POINTER(glColorPointer, "colourpointer")
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid *pointer)
{
    // Written out by hand because normals take no size argument, so the macro's signature does not
    // fit.
    REAL(glNormalPointer);
    StateOf("glNormalPointer", "normalpointer", type, stride, reinterpret_cast<uintptr_t>(pointer), g_arrayBuffer);
    if (g_counting && g_arrayBuffer == 0) {
        ++g_counts.clientArrays;
    }
    real(type, stride, pointer);
}

// The params and args come with their own parentheses, so their commas do not split them into more
// macro arguments: real args becomes real(x, y, z). These calls go to Kind because many of them
// act on the current matrix, and repeating glTranslatef with equal arguments still moves it.
#define MATRIX_CALL(name, params, args)                                                                   \
    void name params                                                                                       \
    {                                                                                                      \
        REAL(name);                                                                                        \
        Kind(#name, &Counts::matrixCalls);                                                                 \
        real args;                                                                                         \
    }
MATRIX_CALL(glMatrixMode, (GLenum mode), (mode))
MATRIX_CALL(glLoadIdentity, (void), ())
MATRIX_CALL(glPushMatrix, (void), ())
MATRIX_CALL(glPopMatrix, (void), ())
MATRIX_CALL(glMultMatrixf, (const GLfloat *m), (m))
MATRIX_CALL(glLoadMatrixf, (const GLfloat *m), (m))
MATRIX_CALL(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MATRIX_CALL(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MATRIX_CALL(glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))
MATRIX_CALL(glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    REAL(glDrawArrays);
    Kind("glDrawArrays", &Counts::drawCalls);
    // The lambda lets TimedDraw run the same call with or without the clock around it.
    TimedDraw("glDrawArrays", count, [&] { real(mode, first, count); });
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices)
{
    REAL(glDrawElements);
    Kind("glDrawElements", &Counts::drawCalls);
    // Without an element buffer, indices points into client memory, so the index list counts as a
    // client array.
    if (g_counting && g_elementBuffer == 0) {
        ++g_counts.clientArrays;
    }
    TimedDraw("glDrawElements", count, [&] { real(mode, count, type, indices); });
}
void glClear(GLbitfield mask)
{
    REAL(glClear);
    Kind("glClear", &Counts::other);
    real(mask);
}

} // extern "C"

// ---- Entry points GLEW loads ----

namespace GLCounter {

namespace {

// The real entry points, filled in by Swap. A wrapper below can rely on its pointer because Swap
// saves it before GLEW's pointer leads to the wrapper.
PFNGLUSEPROGRAMPROC g_useProgram;
PFNGLBINDBUFFERPROC g_bindBuffer;
PFNGLBUFFERDATAPROC g_bufferData;
PFNGLBUFFERSUBDATAPROC g_bufferSubData;
PFNGLVERTEXATTRIBPOINTERPROC g_vertexAttribPointer;
PFNGLENABLEVERTEXATTRIBARRAYPROC g_enableAttrib;
PFNGLDISABLEVERTEXATTRIBARRAYPROC g_disableAttrib;
PFNGLVERTEXATTRIB4FPROC g_vertexAttrib4f;
PFNGLACTIVETEXTUREPROC g_activeTextureReal;
PFNGLUNIFORM1IPROC g_uniform1i;
PFNGLUNIFORM1FPROC g_uniform1f;
PFNGLUNIFORM3FVPROC g_uniform3fv;
PFNGLUNIFORM4FVPROC g_uniform4fv;
PFNGLUNIFORMMATRIX3FVPROC g_uniformMatrix3fv;
PFNGLUNIFORMMATRIX4FVPROC g_uniformMatrix4fv;

void GLAPIENTRY UseProgram(GLuint program)
{
    StateOf("glUseProgram", "program", program);
    // Uniform locations have meaning only within a program, so the uniform wrappers build their
    // keys from this value.
    g_program = program;
    g_useProgram(program);
}
void GLAPIENTRY BindBuffer(GLenum target, GLuint buffer)
{
    StateOf("glBindBuffer", Key("buffer", static_cast<long>(target)), buffer);
    (target == GL_ARRAY_BUFFER ? g_arrayBuffer : g_elementBuffer) = buffer;
    g_bindBuffer(target, buffer);
}
void GLAPIENTRY BufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage)
{
    Kind("glBufferData", &Counts::uploads);
    g_bufferData(target, size, data, usage);
}
void GLAPIENTRY BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void *data)
{
    Kind("glBufferSubData", &Counts::uploads);
    g_bufferSubData(target, offset, size, data);
}
void GLAPIENTRY VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                                  const void *pointer)
{
    // Each attribute index has its own slot. The bound array buffer is part of the value for the
    // same reason as in CLIENT_POINTER.
    StateOf("glVertexAttribPointer", Key("attribpointer", static_cast<long>(index)), size, type, normalised, stride,
            reinterpret_cast<uintptr_t>(pointer), g_arrayBuffer);
    if (g_counting && g_arrayBuffer == 0) {
        ++g_counts.clientArrays;
    }
    g_vertexAttribPointer(index, size, type, normalised, stride, pointer);
}
void GLAPIENTRY EnableAttrib(GLuint index)
{
    // Shares the slot with DisableAttrib, as glEnable does with glDisable.
    StateOf("glEnableVertexAttribArray", Key("attrib", static_cast<long>(index)), 1);
    g_enableAttrib(index);
}
void GLAPIENTRY DisableAttrib(GLuint index)
{
    StateOf("glDisableVertexAttribArray", Key("attrib", static_cast<long>(index)), 0);
    g_disableAttrib(index);
}
void GLAPIENTRY VertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    StateOf("glVertexAttrib4f", Key("attribvalue", static_cast<long>(index)), x, y, z, w);
    g_vertexAttrib4f(index, x, y, z, w);
}
void GLAPIENTRY ActiveTexture(GLenum unit)
{
    StateOf("glActiveTexture", "activetexture", unit);
    // Later glBindTexture calls take their key from this unit.
    g_activeTexture = unit;
    g_activeTextureReal(unit);
}
void GLAPIENTRY Uniform1i(GLint location, GLint v)
{
    // Location 5 in program 3 and location 5 in program 4 get separate slots, so switching
    // programs does not make an unchanged uniform look changed.
    StateOf("glUniform1i", Key("uniform", static_cast<long>(g_program), location), v);
    g_uniform1i(location, v);
}
void GLAPIENTRY Uniform1f(GLint location, GLfloat v)
{
    StateOf("glUniform1f", Key("uniform", static_cast<long>(g_program), location), v);
    g_uniform1f(location, v);
}
void GLAPIENTRY Uniform3fv(GLint location, GLsizei count, const GLfloat *v)
{
    // Compares the whole upload as one value under the location passed: a count of 2 covers six
    // floats, 24 bytes.
    State("glUniform3fv", Key("uniform", static_cast<long>(g_program), location), v,
          sizeof(float) * 3 * static_cast<size_t>(count));
    g_uniform3fv(location, count, v);
}
void GLAPIENTRY Uniform4fv(GLint location, GLsizei count, const GLfloat *v)
{
    State("glUniform4fv", Key("uniform", static_cast<long>(g_program), location), v,
          sizeof(float) * 4 * static_cast<size_t>(count));
    g_uniform4fv(location, count, v);
}
void GLAPIENTRY UniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v)
{
    State("glUniformMatrix3fv", Key("uniform", static_cast<long>(g_program), location), v,
          sizeof(float) * 9 * static_cast<size_t>(count));
    g_uniformMatrix3fv(location, count, transpose, v);
}
void GLAPIENTRY UniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v)
{
    // Sixteen floats to a matrix, so one matrix is compared as 64 bytes.
    State("glUniformMatrix4fv", Key("uniform", static_cast<long>(g_program), location), v,
          sizeof(float) * 16 * static_cast<size_t>(count));
    g_uniformMatrix4fv(location, count, transpose, v);
}

// A null pointer means GLEW did not load that function, and it stays null so that callers can
// still test for it. The second check lets Install run again: saving the wrapper as the real
// function would make it call itself for ever.
template <class F>
void Swap(F &glewPointer, F &saved, F counting)
{
    if (glewPointer != nullptr && glewPointer != counting) {
        saved = glewPointer;
        glewPointer = counting;
    }
}

} // namespace

// GLEW defines names such as glUseProgram as macros over these variables, so code that calls
// through GLEW reaches the wrappers without being changed.
void Install()
{
    Swap(__glewUseProgram, g_useProgram, UseProgram);
    Swap(__glewBindBuffer, g_bindBuffer, BindBuffer);
    Swap(__glewBufferData, g_bufferData, BufferData);
    Swap(__glewBufferSubData, g_bufferSubData, BufferSubData);
    Swap(__glewVertexAttribPointer, g_vertexAttribPointer, VertexAttribPointer);
    Swap(__glewEnableVertexAttribArray, g_enableAttrib, EnableAttrib);
    Swap(__glewDisableVertexAttribArray, g_disableAttrib, DisableAttrib);
    Swap(__glewVertexAttrib4f, g_vertexAttrib4f, VertexAttrib4f);
    Swap(__glewActiveTexture, g_activeTextureReal, ActiveTexture);
    Swap(__glewUniform1i, g_uniform1i, Uniform1i);
    Swap(__glewUniform1f, g_uniform1f, Uniform1f);
    Swap(__glewUniform3fv, g_uniform3fv, Uniform3fv);
    Swap(__glewUniform4fv, g_uniform4fv, Uniform4fv);
    Swap(__glewUniformMatrix3fv, g_uniformMatrix3fv, UniformMatrix3fv);
    Swap(__glewUniformMatrix4fv, g_uniformMatrix4fv, UniformMatrix4fv);
}

void SetTracking(bool on)
{
    g_tracking = on;
}

// Clears the totals but keeps g_state, so the counted frame is compared with what earlier tracked
// frames set.
void StartCounting()
{
    g_tracking = true;
    g_counting = true;
    g_counts = Counts();
    g_byName.clear();
}

// Also ends tracking, so changes made from here on are not remembered. The totals and names stay
// until the next StartCounting, which lets PrintCallsByName run after this.
Counts StopCounting()
{
    g_counting = false;
    g_tracking = false;
    return g_counts;
}

// Afterwards the first setting of each slot counts as needed again.
void Forget()
{
    g_state.clear();
}

void PrintCallsByName(const char *title)
{
    // The count comes first in the pair so that it decides the order. Sorting through reverse
    // iterators puts the largest first, and equal counts fall in reverse order of name.
    std::vector<std::pair<long, std::string>> calls;
    for (const auto &entry : g_byName) {
        calls.emplace_back(entry.second, entry.first);
    }
    std::sort(calls.rbegin(), calls.rend());
    std::printf("%s:", title);
    for (const auto &call : calls) {
        std::printf(" %s %ld,", call.second.c_str(), call.first);
    }
    std::printf("\n");
}

// Clears the results when switching off as well as on, so call PrintDrawTimes before switching
// off.
void SetDrawTiming(bool on)
{
    g_timing = on;
    g_drawTimes.clear();
    g_drawInFrame = 0;
}

// Sends the next draw back to slot 0. Without it, the second frame of ten draws would fill slots
// 10 to 19 instead of adding to 0 to 9.
void StartFrame()
{
    g_drawInFrame = 0;
}

void PrintDrawTimes(const char *title)
{
    double total = 0.0;
    for (const DrawTime &draw : g_drawTimes) {
        // Adds up the mean of each position, not the raw sums, so the total stands for one frame
        // however many were timed.
        total += draw.frames > 0 ? draw.seconds / static_cast<double>(draw.frames) : 0.0;
    }
    std::printf("%s, draw by draw (%.2f ms in all):\n", title, 1e3 * total);
    for (size_t i = 0; i < g_drawTimes.size(); ++i) {
        const DrawTime &draw = g_drawTimes[i];
        // 0.08 s gathered over 40 frames prints as 2.00 ms. The check on frames avoids dividing by
        // zero.
        const double ms = draw.frames > 0 ? 1e3 * draw.seconds / static_cast<double>(draw.frames) : 0.0;
        std::printf("  %2zu %-14s %6ld  program %u  texture %u  %6.2f ms\n", i, draw.call, draw.count, draw.program,
                    draw.texture, ms);
    }
}

} // namespace GLCounter
