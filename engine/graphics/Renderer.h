// The engine's one way to GL. It speaks only what desktop GL 2.1, GL ES 2.0
// and WebGL 1 share: a few shader programs (GLSL ES 1.00, compiled and linked
// when the context is prepared), vertex data in buffer objects, and the
// projection and model-view matrices kept here, on the engine's own stack.
//
// State is asked for, not set: each setter records what the next drawing
// needs, and a draw sets only the GL state that differs from what GL holds,
// so no GL call sets a state to what it already is. Geometry made per frame
// (layout items, text, sprites, particles) is streamed into one vertex buffer
// that is reused every frame; consecutive streamed triangles that need the
// same state are drawn by one call. Static meshes live in buffers of their own.
#pragma once

#include "engine/core/Vector.h"

namespace Tolva {

// Where the attributes of a static mesh's vertices lie; a size of 0 leaves
// the attribute out.
struct VertexFormat {
    int stride = 0;
    int positionSize = 3;
    int positionOffset = 0;
    int texCoordSize = 0;
    int texCoordOffset = 0;
    int colourSize = 0;
    int colourOffset = 0;
    bool colourBytes = false; // unsigned bytes (else floats)
    int normalSize = 0;
    int normalOffset = 0;
    int partOffset = -1; // a float naming the vertex's part (DrawMeshParts), or none
};

// One vertex of streamed geometry.
struct StreamVertex {
    float x, y, z;
    float s, t;
    float r, g, b, a;
};

enum BlendMode { Blend_Alpha, Blend_Additive };
// How a texture's texels modulate the colour: all four channels, or (for
// alpha-only textures such as text) only the alpha.
enum TextureKind { TextureKind_Rgba, TextureKind_Alpha };

namespace Renderer {

// How many model-view matrices the stack holds.
constexpr int kMatrixStackDepth = 32;

// Compiles and links the shaders and makes the stream buffer on the current
// context, after its entry points are loaded. A shader that fails is reported
// with its name and the driver's log, and the answer is false.
bool Init();
// With this on, Init builds no program: the plainest one is built, and so
// proves the shaders, when the first program is needed (a draw, or
// PrepareNextProgram in a spare frame), so that a first frame that draws
// nothing is on screen without waiting for the shader compiler. A shader that
// fails then is reported the same way, and the renderer gives up its context
// objects: IsReady turns false and nothing more is drawn, as without a
// context. Off by default; a host sets it before Init.
void DeferShaderCheck(bool on);
// Init makes only the plainest program (or none, see DeferShaderCheck); each
// other one is made when first drawn with. This makes the next one still missing
// (a loading screen's spare frame can take it) and answers whether one was made.
bool PrepareNextProgram();
// Forgets the context's objects (the context is going away).
void Release();
bool IsReady();
// Counts contexts: a buffer made under an older one is not to be used or freed.
unsigned Generation();

// Replaces a shader's source before Init (tests of the failure path); null
// restores the built-in one. Names: "vertex", "fragment".
void OverrideShaderSource(const char *name, const char *source);

// Starts a frame: the stream buffer is refilled from its start.
void BeginFrame();
// Draws the streamed triangles still waiting.
void Flush();

// ---- Matrices ----
Matrix4 Ortho(float left, float right, float bottom, float top, float near, float far);
Matrix4 Frustum(float left, float right, float bottom, float top, float near, float far);
void SetProjection(const Matrix4 &m);
const Matrix4 &Projection();
const Matrix4 &ModelView();
void LoadIdentity();
void LoadMatrix(const Matrix4 &m);
void PushMatrix();
void PopMatrix();
// `local` acts first, then what the model-view did before.
void MultMatrix(const Matrix4 &local);
void Translate(const Vector3 &v);
void Scale(const Vector3 &v);

// Whether the axis-aligned quad (x0, y0)-(x1, y1), drawn now (with the
// current matrices and viewport) with texture coordinates uv = (u0, v0, u1,
// v1) on a texture of the given size in texels, lays each texel on exactly one
// pixel, texel centre on pixel centre. Such a quad looks the same sampled
// nearest as linear; nearest costs a software rasteriser much less.
bool MapsTexelsToPixels(float x0, float y0, float x1, float y1, const float uv[4], int textureWidth,
                        int textureHeight);

// ---- State ----
void SetViewport(int left, int bottom, int width, int height);
void SetScissorTest(bool on);
// Applied at once (it matters only while the test is on).
void SetScissorBox(int x, int y, int width, int height);
void SetClearColour(float r, float g, float b, float a);
// Clears colour, depth and stencil (the depth mask is opened for it).
void Clear();
void SetBlend(bool on);
bool IsBlending();
void SetBlendMode(BlendMode mode);
BlendMode CurrentBlendMode();
void SetDepthTest(bool on);
void SetDepthWrite(bool on);
void SetDepthRange(float near, float far);
void SetCulling(bool on);
bool IsCulling();
bool IsDepthWriting();
// The texture the next drawing samples; 0 draws untextured.
void SetTexture(unsigned name, TextureKind kind = TextureKind_Rgba);
// Binds a texture at once, for defining it.
void BindTextureNow(unsigned name);
// A texture was deleted: GL no longer has it bound.
void TextureDeleted(unsigned name);
// The colour of drawing that brings none of its own (vertex colours of
// streamed geometry come from the caller).
void SetColour(float r, float g, float b, float a);
const float *Colour();
// Up to two planes (a, b, c, d); what lies where a x + b y + c z + d < 0 in
// eye coordinates is not drawn. A count of 0 switches clipping off.
void SetClipPlanes(const float (*planes)[4], int count);
// Lit drawing: the directional light (w = 0), taken through the current
// model-view as GL lights are, and the material of the next meshes. The
// ambient parts are GL's defaults (material 0.2, scene 0.2, light 0).
void SetLighting(bool on);
void SetLight(const float position[4]);
// The scene's ambient light and the light's specular intensity (grey levels;
// GL's defaults are 0.2 and 1).
void SetLightLevels(float sceneAmbient, float specular);
void SetMaterial(const float diffuse[4], const float specular[4], float shininess);

// ---- Drawing ----
// Room for `count` more vertices (whole triangles) of streamed geometry drawn
// with the state as it is now; null when the renderer is not ready.
StreamVertex *Stream(int count);
// Makes a static buffer (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER) holding
// `bytes`; 0 on failure.
unsigned MakeBuffer(unsigned target, const void *data, long bytes);
void DeleteBuffer(unsigned name);
// Draws 16-bit indexed triangles from static buffers.
void DrawMesh(unsigned vertexBuffer, unsigned indexBuffer, const VertexFormat &format, int indexCount);
// How many parts one DrawMeshParts call moves separately: each takes 6 of
// the vertex shader's uniform vectors (GL ES 2 promises 128 in all).
constexpr int kMaxMeshParts = 16;
// Draws 16-bit indexed triangles from static buffers whose vertices belong to
// up to kMaxMeshParts parts (the format's partOffset names each vertex's part,
// 0 to parts - 1): part i is drawn with model-view modelViews[i] instead of
// the stack's, so meshes that move separately but look alike go in one call.
// The picture is the one DrawMesh makes for each part under its matrix.
void DrawMeshParts(unsigned vertexBuffer, unsigned indexBuffer, const VertexFormat &format, int indexCount,
                   const Matrix4 *modelViews, int parts);
// Whether DrawMeshParts can draw with the state as it is now (its shader
// program is built here when first asked for); when not, draw with DrawMesh.
bool CanDrawMeshParts();
// How many draw calls were made since the context was prepared.
unsigned long DrawCalls();

} // namespace Renderer

} // namespace Tolva
