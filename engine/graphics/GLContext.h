// The process-wide GL side of the screen. The window system makes a context
// current (the host's window, or a headless context in tests); this layer then
// loads the entry points, sets the fixed-function state the engine relies on,
// computes the letterboxed view the game is drawn in, and answers what the
// implementation supports.
#pragma once

namespace Tolva {

// Loads the GL entry points and sets the default state on the context that is
// current now. Answers the GL version text, or null when the entry points
// cannot be loaded (the caller then releases its context).
const char *PrepareGL();
// Forgets what was learnt about the context; called when it is released.
void ReleaseGL();

// The context was taken away together with everything made on it (a browser
// does so when the GPU resets or it needs the memory): lets go of the
// renderer's programs and buffers and of the GL textures of every loaded
// texture and font, keeping the objects themselves and what they hold for
// the game. GL calls on a lost context do nothing, so nothing is deleted
// twice; nothing may be drawn until RestoreGL.
void LoseGL();
// A new context is current after LoseGL: prepares it as PrepareGL does and
// uploads again, from their files, every texture and font that is loaded, in
// place, so that whoever holds them draws with them as before; meshes make
// their buffers again when next drawn. The host then applies its view and
// clear colour again, as after making a context. Answers the GL version
// text, or null when the context cannot be prepared; a file that can no
// longer be read is reported, and its object draws without its picture.
const char *RestoreGL();

// The window system's lookup of a GL entry point by name. With one installed,
// PrepareGL loads only the entry points the engine calls; without, every
// entry point GLEW knows is looked up (thousands, a noticeable part of the
// start-up).
using GLEntryLookup = void (*(*)(const char *name))();
void SetGLEntryLookup(GLEntryLookup lookup);

// The window system's buffer swap; installed by whoever owns the context.
using SwapBuffersFunction = void (*)(void *user);
void SetSwapBuffersFunction(SwapBuffersFunction swap, void *user);
void SwapGLBuffers();

void SetClearColor(float r, float g, float b, float a);
// Clears the colour, depth and stencil buffers.
void ClearBuffers();

// Fits the largest rectangle of the given aspect (width / height) into the
// panel, centred, stores it as the view and applies it as the GL viewport.
void SetViewport(int panelWidth, int panelHeight, float aspect);
// Sets the GL scissor box from a rectangle normalised to the view (0..1,
// top-left origin).
void SetScissor(float left, float top, float width, float height);

// Whether textures of any size may be made; tested once per context.
bool SupportsNonPowerOfTwo();
// Never on this platform: textures with mipmaps always get power-of-two sides.
bool SupportsMipmappedNonPowerOfTwo();
// Decides the answer of SupportsNonPowerOfTwo (1 yes, 0 no, -1 test again),
// so that both kinds of implementation can be tried on one machine.
void OverrideNonPowerOfTwoSupport(int result);
// Drops every pending GL error (a bounded number, should the context be lost).
void ClearGLErrors();
// An upload's check: BeginUploadCheck before it, UploadFailed after it.
// Where reading GL's error flag waits for the GPU (GLCapabilities::
// errorsWait) the flag is left alone, and UploadFailed answers only whether
// the texture's sides exceed what GL takes, the one refusal that plain
// content can meet; a context that runs out of memory there is lost, and
// made again as a whole.
void BeginUploadCheck();
bool UploadFailed(int width, int height);
// Whether an extension list names `name` as a whole word.
bool ExtensionListHas(const char *extensions, const char *name);

} // namespace Tolva
