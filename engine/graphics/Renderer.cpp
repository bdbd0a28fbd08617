/*
 * Draws triangles through OpenGL while keeping two records of its state: g_want, what callers
 * asked for, and g_held, what GL was last told, so that ApplyState sends just the differences
 * before a draw. Triangles arrive in two ways: as vertices written into the room Stream hands out,
 * which gather until Flush draws them in one call, or as meshes in buffer objects drawn by
 * DrawMesh and DrawMeshParts. Setters for state that streamed triangles depend on flush first, so
 * those triangles are drawn under the state they were written for. Shader programs are variants of
 * one source, chosen from the wanted state and built on first use. Init has to succeed before
 * anything is drawn; Release lets the programs and the stream buffer go.
 */
#include "engine/graphics/Renderer.h"

#include "engine/core/Report.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/RendererMatrices.h"
#include "engine/graphics/RendererShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace Renderer {

namespace {

// ---- Shaders: one source, compiled once per variant ----

const char *g_vertexOverride = nullptr;
// Both overrides are read while a program is being compiled, so a source set later does not reach
// programs already built.
const char *g_fragmentOverride = nullptr;

// Each program does only what it needs: simple programs keep the
// rasteriser's fast paths.
enum Variant {
    // The values are bits, and their sum is the index into g_programs: lit, textured and with
    // parts is 1 + 2 + 16 = 19.
    Variant_Lit = 1,
    Variant_Textured = 2,
    Variant_Clipped = 4,
    Variant_AlphaTexture = 8, // with Variant_Textured only
    Variant_Parts = 16,       // without Variant_Clipped and Variant_AlphaTexture
    Variant_Count = 32
};

// Sorts the usable sums from the 32 possible ones. Sixteen pass: twelve without parts and four
// with them. For example 8 fails because alpha needs a texture, 20 (parts and clipped) fails, and
// 19 passes.
bool IsVariant(int variant)
{
    if ((variant & Variant_AlphaTexture) != 0 && (variant & Variant_Textured) == 0) {
        return false;
    }
    return (variant & Variant_Parts) == 0 || (variant & (Variant_Clipped | Variant_AlphaTexture)) == 0;
}

// The values are also GL attribute locations: Build binds the names to them before linking. Since
// the programs share one numbering, the arrays set up for one stay valid when another is put in
// use.
enum Attribute { Attr_Position = 0, Attr_Normal = 1, Attr_TexCoord = 2, Attr_Colour = 3, Attr_Part = 4, Attr_Count = 5 };
const char *const kAttributeNames[Attr_Count] = {"a_position", "a_normal", "a_texCoord", "a_colour", "a_part"};
constexpr int kPartVectors = 6;

// The order must stay the same as in kUniformNames and kUniformSizes, which are indexed by these
// values.
enum Uniform {
    U_Mvp,
    U_NormalMatrix,
    U_LightDirection,
    U_HalfVector,
    U_Ambient,
    U_Diffuse,
    U_Specular,
    U_Shininess,
    U_ModelView,
    U_ClipPlanes,
    U_Projection,
    U_Count
};
const char *const kUniformNames[U_Count] = {
    "u_mvp",     "u_normalMatrix", "u_lightDirection", "u_halfVector", "u_ambient",    "u_diffuse",
    "u_specular", "u_shininess",   "u_modelView",      "u_clipPlanes", "u_projection",
};
// Floats per uniform.
const int kUniformSizes[U_Count] = {16, 9, 3, 3, 4, 4, 4, 1, 16, 8, 16};

// A linked variant with a copy of the uniform values last sent to it. GL stores uniforms per
// program, so the copies cannot be shared between variants. An id of 0 means not built.
struct Program {
    GLuint id = 0;
    GLint location[U_Count];
    float value[U_Count][16];
    // While false, the stored value means nothing and the next SetUniform sends whatever it is
    // given.
    bool known[U_Count];
    // The part transforms of Variant_Parts programs, as GL holds them.
    GLint partsLocation = -1;
    // How much of `parts` was sent last; 0 after linking, so the first set of parts goes out
    // without a comparison.
    int partsKnown = 0; // vectors
    float parts[kMaxMeshParts * kPartVectors * 4];
};

// Where GL takes one attribute from: the array described by the buffer fields while enabled, the
// constant otherwise. The buffer fields outlive a disable, so enabling the same array again needs
// no new pointer call.
struct AttributeSource {
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalised = GL_FALSE;
    GLsizei stride = 0;
    long offset = 0;
    float constant[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The state drawing depends on: what is wanted, and what GL holds.
struct DrawState {
    bool blend = false;
    BlendMode blendMode = Blend_Alpha;
    bool depthTest = false;
    bool depthWrite = true;
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    bool cull = false;
    bool scissorTest = false;
    GLuint texture = 0;
    TextureKind textureKind = TextureKind_Rgba;
    bool lighting = false;
    int clipCount = 0;
    // Places without a plane hold 0, 0, 0, 1, whose dot product with any point of w = 1 is 1,
    // wherever the point lies.
    float clipPlanes[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
};

// This has to match GL exactly, because a value found equal here is not sent. A GL call that
// changes one of these states must therefore update the field too, or later draws run with the
// wrong state.
struct GLHeld {
    bool blend = false;
    int blendMode = -1; // unknown
    bool depthTest = false;
    bool depthWrite = true;
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    bool cull = false;
    bool scissorTest = false;
    // No real box has a width of -1, so the first scissor box differs and is sent.
    int scissor[4] = {-1, -1, -1, -1};
    int viewport[4] = {-1, -1, -1, -1};
    float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLuint texture = 0;
    GLuint program = 0;
    GLuint arrayBuffer = 0;
    GLuint elementBuffer = 0;
    AttributeSource attributes[Attr_Count];
};

bool g_ready = false;
unsigned long g_drawCalls = 0;
// Goes up with each Init. A buffer name kept along with an older number belongs to an earlier
// context and must not be drawn with.
unsigned g_generation = 0;
Program g_programs[Variant_Count];
// Programs are made on first use; one that failed is not tried again.
bool g_buildFailed[Variant_Count];
bool BuildOnce(int variant);
// What callers asked for; Init copies it to g_checkPending, so a change has no effect before the
// next Init.
bool g_deferCheck = false;
// The plainest program is still to be built, as the shaders' proof.
bool g_checkPending = false;
DrawState g_want;
GLHeld g_held;
float g_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The light and half vectors are in eye space, already turned by the model-view matrix that was
// current in SetLight.
float g_lightDirection[3] = {0.0f, 0.0f, 1.0f};
float g_halfVector[3] = {0.0f, 0.0f, 1.0f};
float g_diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
float g_specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float g_shininess = 0.0f;
float g_sceneAmbient = 0.2f;
float g_lightSpecular = 1.0f;

// The stream: vertices of this frame on our side, and the buffer they go to.
StreamVertex *g_stream = nullptr;
int g_streamCapacity = 0;
int g_streamCount = 0;
// Vertices before this index have been dealt with; those from here up to g_streamCount wait for
// Flush.
int g_batchStart = 0;
GLuint g_streamBuffer = 0;
constexpr int kInitialStream = 8192;

// The offsets are written out by hand and must follow the layout of StreamVertex: with 4-byte
// floats, position at 0, texture coordinates at 12 and colour at 20.
VertexFormat StreamFormat()
{
    VertexFormat f;
    f.stride = static_cast<int>(sizeof(StreamVertex));
    f.positionSize = 3;
    f.positionOffset = 0;
    f.texCoordSize = 2;
    f.texCoordOffset = 3 * static_cast<int>(sizeof(float));
    f.colourSize = 4;
    f.colourOffset = 5 * static_cast<int>(sizeof(float));
    return f;
}

// ---- GL, through what it holds ----

void Cap(GLenum cap, bool on, bool &held)
{
    // `held` refers to a field of g_held and changes together with GL.
    if (held != on) {
        held = on;
        if (on) {
            glEnable(cap);
        } else {
            glDisable(cap);
        }
    }
}

void UseProgram(GLuint id)
{
    if (g_held.program != id) {
        g_held.program = id;
        glUseProgram(id);
    }
}

void BindArrayBuffer(GLuint buffer)
{
    if (g_held.arrayBuffer != buffer) {
        g_held.arrayBuffer = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
}

void BindElementBuffer(GLuint buffer)
{
    if (g_held.elementBuffer != buffer) {
        g_held.elementBuffer = buffer;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    }
}

// No texture unit is selected here; the samplers are set to unit 0 in Build.
void BindTexture(GLuint name)
{
    if (g_held.texture != name) {
        g_held.texture = name;
        glBindTexture(GL_TEXTURE_2D, name);
    }
}

// The attribute read from a buffer.
void AttributeFrom(int index, GLuint buffer, GLint size, GLenum type, GLboolean normalised, GLsizei stride, long offset)
{
    AttributeSource &a = g_held.attributes[index];
    if (!a.enabled) {
        a.enabled = true;
        glEnableVertexAttribArray(static_cast<GLuint>(index));
    }
    if (a.buffer != buffer || a.size != size || a.type != type || a.normalised != normalised || a.stride != stride ||
        a.offset != offset) {
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
        // bind has to come first. When nothing differs, the earlier record still holds and the
        // binding may point elsewhere.
        BindArrayBuffer(buffer);
        a.buffer = buffer;
        a.size = size;
        a.type = type;
        a.normalised = normalised;
        a.stride = stride;
        a.offset = offset;
        glVertexAttribPointer(static_cast<GLuint>(index), size, type, normalised, stride,
                              reinterpret_cast<const void *>(offset));
    }
}

// The attribute the same for every vertex.
void AttributeConstant(int index, float x, float y, float z, float w)
{
    AttributeSource &a = g_held.attributes[index];
    if (a.enabled) {
        a.enabled = false;
        glDisableVertexAttribArray(static_cast<GLuint>(index));
    }
    const float v[4] = {x, y, z, w};
    // The comparison is by bytes, so 0 and -0 count as different; that costs one extra call and
    // changes nothing drawn.
    if (std::memcmp(a.constant, v, sizeof v) != 0) {
        std::memcpy(a.constant, v, sizeof v);
        glVertexAttrib4f(static_cast<GLuint>(index), x, y, z, w);
    }
}

// An array left enabled could point into a deleted or shorter buffer while a program that does not
// read it draws, so it is switched off.
void AttributeUnused(int index)
{
    AttributeSource &a = g_held.attributes[index];
    if (a.enabled) {
        a.enabled = false;
        glDisableVertexAttribArray(static_cast<GLuint>(index));
    }
}

// The program must be the one in use, since glUniform calls write to the current program.
void SetUniform(Program &p, Uniform u, const float *v)
{
    const GLint location = p.location[u];
    // A variant lacks the uniforms its source leaves out, and GL answers -1 for them; callers may
    // set them all the same.
    if (location < 0) {
        return;
    }
    const size_t bytes = sizeof(float) * static_cast<size_t>(kUniformSizes[u]);
    // Just the uniform's own floats are compared, for example 9 of the 16 for the normal matrix.
    if (p.known[u] && std::memcmp(p.value[u], v, bytes) == 0) {
        return;
    }
    p.known[u] = true;
    std::memcpy(p.value[u], v, bytes);
    switch (u) {
    case U_Mvp:
    case U_ModelView:
    case U_Projection:
        // Not transposed: the matrices are already stored column by column, as GL wants them.
        glUniformMatrix4fv(location, 1, GL_FALSE, v);
        break;
    case U_NormalMatrix:
        glUniformMatrix3fv(location, 1, GL_FALSE, v);
        break;
    case U_LightDirection:
    case U_HalfVector:
        glUniform3fv(location, 1, v);
        break;
    case U_Shininess:
        glUniform1f(location, v[0]);
        break;
    case U_ClipPlanes:
        // Both planes go out together, 2 vectors of 4 floats.
        glUniform4fv(location, 2, v);
        break;
    default:
        glUniform4fv(location, 1, v);
        break;
    }
}

// The inverse of the model-view's upper 3 x 3, transposed, as GL turns normals.
void NormalMatrix(const Matrix4 &mv, float out[9])
{
    // a[r][c]: row r, column c of the matrix as GL applies it to column vectors.
    float a[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Column c starts at element c * 4, which is why the translation sits in elements 12
            // to 14 and is left out here.
            a[r][c] = mv.m[c * 4 + r];
        }
    }
    // The cofactors of the first row serve twice: for the determinant and as the first row of the
    // result.
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A flattened matrix has no inverse, so its normals are left unturned. The limit is absolute:
    // a uniform scale of 0.001 gives a determinant of 1e-9 and passes, while 0.00001 gives 1e-15
    // and gets the identity.
    if (std::fabs(det) < 1e-12f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(out, identity, sizeof identity);
        return;
    }
    const float k = 1.0f / det;
    // The cofactor matrix over the determinant is the inverse transposed;
    // stored column by column.
    float n[3][3];
    // Example: a scale of 2 along x alone has c00 = 1 and a determinant of 2, so n[0][0] is 0.5
    // while n[1][1] and n[2][2] are 1. Normals shrink where the surface stretches, which keeps
    // them at right angles to it.
    n[0][0] = c00 * k;
    n[0][1] = c01 * k;
    n[0][2] = c02 * k;
    n[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    n[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    n[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    n[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    n[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    n[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[c * 3 + r] = n[r][c];
        }
    }
}

// Sets everything a draw needs that GL does not hold yet, and answers the
// program drawn with.
// Draws with parts take their transforms from here (see DrawMeshParts).
const Matrix4 *g_partModelViews = nullptr;
// A count above zero is what makes ApplyState choose a program with parts, so it must be back at
// zero before any other draw.
int g_partCount = 0;

// The rows of each part's eye-space transform and normal matrix.
void SetParts(Program &p)
{
    // Six vectors of 4 floats a part: three rows of the transform, then three of the normal
    // matrix, 24 floats in all.
    float rows[kMaxMeshParts * kPartVectors * 4];
    for (int i = 0; i < g_partCount; ++i) {
        const float *m = g_partModelViews[i].m;
        float normal[9];
        NormalMatrix(g_partModelViews[i], normal);
        float *out = rows + i * kPartVectors * 4;
        for (int r = 0; r < 3; ++r) {
            // Gathers row r from the four columns, with the translation last. The fourth row is
            // not sent, so a part's transform has to be one whose bottom row is 0, 0, 0, 1,
            // without perspective.
            out[r * 4 + 0] = m[r];
            out[r * 4 + 1] = m[4 + r];
            out[r * 4 + 2] = m[8 + r];
            out[r * 4 + 3] = m[12 + r];
            out[12 + r * 4 + 0] = normal[r];
            out[12 + r * 4 + 1] = normal[3 + r];
            out[12 + r * 4 + 2] = normal[6 + r];
            // Fills the vector up to four floats; it is set so that the byte comparison below does
            // not read an undefined value.
            out[12 + r * 4 + 3] = 0.0f;
        }
    }
    const int vectors = g_partCount * kPartVectors;
    // The count is compared too: 3 parts make 18 vectors, and going from 3 parts to 2 sends 12
    // even when those have not changed.
    if (p.partsLocation < 0 ||
        (p.partsKnown == vectors && std::memcmp(p.parts, rows, sizeof(float) * 4 * static_cast<size_t>(vectors)) == 0)) {
        return;
    }
    p.partsKnown = vectors;
    std::memcpy(p.parts, rows, sizeof(float) * 4 * static_cast<size_t>(vectors));
    glUniform4fv(p.partsLocation, vectors, rows);
}

// Answers false, setting nothing, when the program this draw needs cannot
// be built here (the failure was reported when it was tried).
// The program a draw needs under the state asked for now, with or without
// mesh parts (which are never clipped nor alpha-textured).
int WantedVariant(bool parts)
{
    const DrawState &w = g_want;
    const bool lit = w.lighting;
    const bool textured = w.texture != 0;
    // Clip planes act on unlit draws without parts alone. With lighting on, an RGBA texture and
    // two planes set, the answer is 1 + 2 = 3, with no clipped bit.
    const bool clipped = w.clipCount > 0 && !lit && !parts;
    const bool alpha = textured && w.textureKind == TextureKind_Alpha && !parts;
    return (lit ? Variant_Lit : 0) | (textured ? Variant_Textured : 0) | (clipped ? Variant_Clipped : 0) |
           (alpha ? Variant_AlphaTexture : 0) | (parts ? Variant_Parts : 0);
}

// Brings GL from what it holds to what is wanted for vertices of this format in this buffer, and
// puts the right program in use. On false the caller must not draw.
bool ApplyState(const VertexFormat &format, GLuint buffer)
{
    const DrawState &w = g_want;
    const int variant = WantedVariant(g_partCount > 0);
    const bool lit = (variant & Variant_Lit) != 0;
    const bool textured = (variant & Variant_Textured) != 0;
    const bool clipped = (variant & Variant_Clipped) != 0;
    const bool parts = (variant & Variant_Parts) != 0;
    Program &p = g_programs[variant];
    // This comes before the wanted state is sent, because building can fail and can even release
    // the whole renderer.
    if (p.id == 0 && !BuildOnce(variant)) {
        return false;
    }
    UseProgram(p.id);

    Cap(GL_BLEND, w.blend, g_held.blend);
    // The blend function has no effect while blending is off, so a change waits in g_want until a
    // blended draw needs it.
    if (w.blend && g_held.blendMode != w.blendMode) {
        g_held.blendMode = w.blendMode;
        glBlendFunc(GL_SRC_ALPHA, w.blendMode == Blend_Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    Cap(GL_DEPTH_TEST, w.depthTest, g_held.depthTest);
    // Without the depth test GL neither tests nor writes depth, so the mask and the range below
    // wait in the same way. GL may thus hold an older mask, which Clear has to allow for.
    if (w.depthTest && g_held.depthWrite != w.depthWrite) {
        g_held.depthWrite = w.depthWrite;
        glDepthMask(w.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (w.depthTest && (g_held.depthNear != w.depthNear || g_held.depthFar != w.depthFar)) {
        g_held.depthNear = w.depthNear;
        g_held.depthFar = w.depthFar;
        GLDepthRange(w.depthNear, w.depthFar);
    }
    Cap(GL_CULL_FACE, w.cull, g_held.cull);
    Cap(GL_SCISSOR_TEST, w.scissorTest, g_held.scissorTest);

    const Matrix4 &mv = ModelView();
    // Each part's transform already leads to eye space, so these programs get the projection by
    // itself; the others get the product of both matrices.
    if (parts) {
        SetUniform(p, U_Projection, Projection().m);
        SetParts(p);
    } else {
        Matrix4 mvp = mv;
        mvp.Multiply(Projection());
        SetUniform(p, U_Mvp, mvp.m);
    }
    if (lit) {
        if (!parts) {
            float normal[9];
            NormalMatrix(mv, normal);
            SetUniform(p, U_NormalMatrix, normal);
        }
        SetUniform(p, U_LightDirection, g_lightDirection);
        SetUniform(p, U_HalfVector, g_halfVector);
        // The material's ambient is GL's 0.2.
        const float a = 0.2f * g_sceneAmbient;
        // At the starting scene level of 0.2 this is 0.2 * 0.2 = 0.04 for each colour.
        const float ambient[4] = {a, a, a, 1.0f};
        SetUniform(p, U_Ambient, ambient);
        SetUniform(p, U_Diffuse, g_diffuse);
        // The light's level scales the colour and leaves alpha alone.
        const float specular[4] = {g_specular[0] * g_lightSpecular, g_specular[1] * g_lightSpecular,
                                   g_specular[2] * g_lightSpecular, g_specular[3]};
        SetUniform(p, U_Specular, specular);
        SetUniform(p, U_Shininess, &g_shininess);
    }
    if (clipped) {
        SetUniform(p, U_ModelView, mv.m);
        SetUniform(p, U_ClipPlanes, &w.clipPlanes[0][0]);
    }
    if (textured) {
        BindTexture(w.texture);
    }

    AttributeFrom(Attr_Position, buffer, format.positionSize, GL_FLOAT, GL_FALSE, format.stride, format.positionOffset);
    // Lit draws take normals and no vertex colours, unlit draws the reverse. Where the format
    // lacks an attribute the program reads, a constant stands in: a normal along z, texture
    // coordinates of zero, or the colour from SetColour.
    if (!lit) {
        AttributeUnused(Attr_Normal);
    } else if (format.normalSize > 0) {
        AttributeFrom(Attr_Normal, buffer, 3, GL_FLOAT, GL_FALSE, format.stride, format.normalOffset);
    } else {
        AttributeConstant(Attr_Normal, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    if (!textured) {
        AttributeUnused(Attr_TexCoord);
    } else if (format.texCoordSize > 0) {
        AttributeFrom(Attr_TexCoord, buffer, format.texCoordSize, GL_FLOAT, GL_FALSE, format.stride,
                      format.texCoordOffset);
    } else {
        AttributeConstant(Attr_TexCoord, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (lit) {
        AttributeUnused(Attr_Colour);
    } else if (format.colourSize > 0) {
        // Byte colours are normalised, so 255 reaches the shader as 1.0.
        AttributeFrom(Attr_Colour, buffer, format.colourSize, format.colourBytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                      format.colourBytes ? GL_TRUE : GL_FALSE, format.stride, format.colourOffset);
    } else {
        AttributeConstant(Attr_Colour, g_colour[0], g_colour[1], g_colour[2], g_colour[3]);
    }
    if (parts) {
        AttributeFrom(Attr_Part, buffer, 1, GL_FLOAT, GL_FALSE, format.stride, format.partOffset);
    } else {
        AttributeUnused(Attr_Part);
    }
    return true;
}

// A wanted state changes: the triangles streamed so far are drawn first.
template <class T>
bool Changes(T &wanted, const T &value)
{
    // An unchanged value must not flush, or repeated settings would break the stream into many
    // small draws.
    if (wanted == value) {
        return false;
    }
    // Flush reads g_want through ApplyState, so it has to run before the assignment: a quad
    // streamed with blending on is still blended when SetBlend(false) follows.
    Flush();
    wanted = value;
    return true;
}

// "snapmaw: shader <name>: <the driver's log>", or `fallback` without a log.
void ReportShaderLog(const char *name, const char *log, const char *fallback)
{
    char subject[96];
    std::snprintf(subject, sizeof subject, "shader %s", name);
    // The log is passed as an argument and not as the format, so percent signs in it do no harm.
    Report(subject, "%s", log[0] != 0 ? log : fallback);
}

// Answers 0 after reporting a failure, with the shader object already deleted.
GLuint Compile(GLenum kind, const char *source, const char *defines, const char *name)
{
    const GLuint shader = glCreateShader(kind);
    // GL joins the three strings in this order; the defines must precede the source, whose
    // branches they choose.
    const char *parts[3] = {GLCaps().shaderPrelude, defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ReportShaderLog(name, log, "does not compile");
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles and links one variant into its slot of g_programs. The slot should be empty, since a
// new id replaces the old one without deleting it. It may leave the new program in use, which
// BuildOnce puts right.
bool Build(int variant)
{
    // Until the program links, it has no uniform to set.
    Program &p = g_programs[variant];
    for (GLint &location : p.location) {
        location = -1;
    }
    p.partsLocation = -1;
    char defines[128] = {0};
    char name[64] = {0};
    const bool alpha = (variant & Variant_AlphaTexture) != 0;
    char partsDefine[32] = {0};
    if ((variant & Variant_Parts) != 0) {
        std::snprintf(partsDefine, sizeof partsDefine, "#define PARTS %d\n", kMaxMeshParts);
    }
    // Variant 3 gives "#define LIT" and "#define TEXTURED", each on its own line, and is called
    // "lit textured" in reports.
    std::snprintf(defines, sizeof defines, "%s%s%s%s%s", (variant & Variant_Lit) != 0 ? "#define LIT\n" : "",
                  (variant & Variant_Textured) != 0 ? "#define TEXTURED\n" : "",
                  (variant & Variant_Clipped) != 0 ? "#define CLIPPED\n" : "", alpha ? "#define ALPHA_TEXTURE\n" : "",
                  partsDefine);
    std::snprintf(name, sizeof name, "%s%s%s%s", (variant & Variant_Lit) != 0 ? "lit" : "plain",
                  (variant & Variant_Textured) == 0 ? "" : alpha ? " alpha-textured" : " textured",
                  (variant & Variant_Clipped) != 0 ? " clipped" : "", (variant & Variant_Parts) != 0 ? " parts" : "");
    char vertexName[80];
    char fragmentName[80];
    std::snprintf(vertexName, sizeof vertexName, "%s vertex", name);
    std::snprintf(fragmentName, sizeof fragmentName, "%s fragment", name);
    const GLuint vertex = Compile(GL_VERTEX_SHADER, g_vertexOverride != nullptr ? g_vertexOverride : kVertexShaderSource,
                                  defines, vertexName);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER,
                                    g_fragmentOverride != nullptr ? g_fragmentOverride : kFragmentShaderSource, defines,
                                    fragmentName);
    // One shader may have compiled while the other failed, and the one that did is deleted here.
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) {
            glDeleteShader(vertex);
        }
        if (fragment != 0) {
            glDeleteShader(fragment);
        }
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations bound by name take effect at the next link, so this must come before
    // glLinkProgram.
    for (int a = 0; a < Attr_Count; ++a) {
        glBindAttribLocation(program, static_cast<GLuint>(a), kAttributeNames[a]);
    }
    glLinkProgram(program);
    // The program keeps the attached shaders alive; they go when it is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ReportShaderLog(name, log, "does not link");
        glDeleteProgram(program);
        return false;
    }
    // Stored once linking has succeeded, so an id other than 0 means a program ready for use.
    p.id = program;
    for (int u = 0; u < U_Count; ++u) {
        p.location[u] = glGetUniformLocation(program, kUniformNames[u]);
        p.known[u] = false;
    }
    p.partsLocation = glGetUniformLocation(program, "u_parts");
    p.partsKnown = 0;
    const GLint sampler = glGetUniformLocation(program, "u_texture");
    if (sampler >= 0) {
        // glUniform1i writes to the program in use, so this one has to be current first.
        UseProgram(program);
        glUniform1i(sampler, 0);
    }
    return true;
}

// Builds a program on its first use; the program in use stays in use.
bool BuildOnce(int variant)
{
    // A failure is remembered until the next Init, which spares each later draw a compile and a
    // repeated report.
    if (g_programs[variant].id != 0 || g_buildFailed[variant]) {
        return g_programs[variant].id != 0;
    }
    const GLuint current = g_held.program;
    if (g_checkPending) {
        // The plainest program first: if even it fails, the shaders cannot be
        // built here, and the renderer lets its context objects go.
        g_checkPending = false;
        // Release clears g_ready, so from here on Stream answers null and meshes are not drawn.
        if (!Build(0)) {
            Release();
            return false;
        }
        if (variant == 0) {
            UseProgram(current);
            return true;
        }
    }
    const bool built = Build(variant);
    g_buildFailed[variant] = !built;
    // Building may have switched programs to set a sampler; callers such as PrepareNextProgram
    // expect no change.
    UseProgram(current);
    return built;
}

void DeletePrograms()
{
    for (Program &p : g_programs) {
        // Without a ready renderer the ids are just forgotten and GL is not called.
        if (p.id != 0 && g_ready) {
            glDeleteProgram(p.id);
        }
        p.id = 0;
    }
}

void ResetStream()
{
    // Drops whatever has not been drawn; callers that want it on screen flush first.
    g_streamCount = 0;
    g_batchStart = 0;
}

// Gives the stream buffer fresh storage of the current capacity.
void Orphan()
{
    // Passing no data lets the driver hand out new memory while the GPU still reads the old, so
    // writing need not wait. The old contents are lost, hence the stream restarts at index 0
    // around each call.
    BindArrayBuffer(g_streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g_streamCapacity) * static_cast<GLsizeiptr>(sizeof(StreamVertex)),
                 nullptr, GL_STREAM_DRAW);
}

} // namespace

// Starts the renderer on the current GL context, and may be called again for a new one. Wanted
// state goes back to its defaults, so settings made earlier are lost.
bool Init()
{
    Release();
    g_held = GLHeld();
    g_want = DrawState();
    // Raised before anything can fail, so buffers from before this call never match the new
    // number.
    ++g_generation;
    for (bool &failed : g_buildFailed) {
        failed = false;
    }
    // The plainest program proves the shaders build here (now, or when the
    // first program is needed); the others follow when needed.
    g_checkPending = g_deferCheck;
    if (!g_checkPending && !Build(0)) {
        g_ready = true; // so that the programs made so far are deleted
        DeletePrograms();
        g_ready = false;
        UseProgram(0);
        return false;
    }
    // GL's initial state, made known.
    glDisable(GL_BLEND);
    // These calls go straight to GL: Cap would skip them, since the fresh g_held already says off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_held.blendMode = Blend_Alpha;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int a = 0; a < Attr_Count; ++a) {
        glDisableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttrib4f(static_cast<GLuint>(a), 0.0f, 0.0f, 0.0f, 1.0f);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    // The viewport is asked for, not set; SetViewport compares with it and MapsTexelsToPixels
    // computes with it.
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::memcpy(g_held.viewport, viewport, sizeof viewport);

    // The vertex memory survives Release, so a later Init reuses it at the size it has grown to.
    if (g_stream == nullptr) {
        g_stream = static_cast<StreamVertex *>(std::malloc(sizeof(StreamVertex) * kInitialStream));
        g_streamCapacity = g_stream != nullptr ? kInitialStream : 0;
    }
    glGenBuffers(1, &g_streamBuffer);
    g_ready = g_streamBuffer != 0 && g_stream != nullptr;
    g_drawCalls = 0;
    if (g_ready) {
        Orphan();
    }
    ResetStream();
    ResetMatrices();
    return g_ready;
}

void DeferShaderCheck(bool on)
{
    g_deferCheck = on;
}

// Builds at most one further program a call, so a caller can spread the work over time. True means
// one was tried, even if it failed; false means none is left or the renderer is not ready.
bool PrepareNextProgram()
{
    if (!g_ready) {
        return false;
    }
    for (int v = 0; v < Variant_Count; ++v) {
        if (IsVariant(v) && g_programs[v].id == 0 && !g_buildFailed[v]) {
            // A failed program is marked, so the next call moves on to another. When the shaders'
            // proof is pending, variant 0 is the first one reached.
            BuildOnce(v);
            return true;
        }
    }
    return false;
}

// May be called at any time, also twice. Buffers from MakeBuffer belong to their callers and are
// not deleted here.
void Release()
{
    if (g_ready) {
        DeletePrograms();
        if (g_streamBuffer != 0) {
            glDeleteBuffers(1, &g_streamBuffer);
        }
    }
    for (Program &p : g_programs) {
        p.id = 0;
    }
    g_streamBuffer = 0;
    g_ready = false;
    ResetStream();
}

bool IsReady()
{
    return g_ready;
}

unsigned Generation()
{
    return g_generation;
}

// Just the pointer is kept, so the text must live as long as programs may be built. Null brings
// back the built-in source, and other names are ignored.
void OverrideShaderSource(const char *name, const char *source)
{
    if (std::strcmp(name, "vertex") == 0) {
        g_vertexOverride = source;
    } else if (std::strcmp(name, "fragment") == 0) {
        g_fragmentOverride = source;
    }
}

void BeginFrame()
{
    if (!g_ready) {
        return;
    }
    // What is left from the last frame must be drawn before its storage is replaced.
    Flush();
    ResetStream();
    Orphan();
}

// Copies the waiting vertices to the stream buffer and draws them in one call under the wanted
// state. With nothing waiting it costs next to nothing, so callers use it freely.
void Flush()
{
    const int count = g_streamCount - g_batchStart;
    if (count <= 0 || !g_ready) {
        return;
    }
    BindArrayBuffer(g_streamBuffer);
    // Writes the waiting range alone, at the same place as in g_stream: with a start of 300 and 6
    // vertices, 300 to 305 are written and drawn, and data of earlier draws stays untouched.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(g_batchStart) * static_cast<GLintptr>(sizeof(StreamVertex)),
                    static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(StreamVertex)),
                    g_stream + g_batchStart);
    static const VertexFormat kStream = StreamFormat();
    if (ApplyState(kStream, g_streamBuffer)) {
        glDrawArrays(GL_TRIANGLES, g_batchStart, count);
        ++g_drawCalls;
    }
    // Moves on even when no program could be used, so those triangles are dropped and not tried
    // again at each flush.
    g_batchStart = g_streamCount;
}

namespace {

// A point of the plane z = 0 under `mvp` (model-view then projection) in
// window pixels; false when that makes it a perspective point.
bool ToWindow(const Matrix4 &mvp, float x, float y, float &wx, float &wy)
{
    const Vector3 clip = mvp.TransformPoint(Vector3(x, y, 0.0f));
    // The w of the transformed point; the term for z is missing because z is 0. When w is 1 no
    // division is needed and the mapping below is exact.
    const float w = x * mvp.m[3] + y * mvp.m[7] + mvp.m[15];
    if (std::fabs(w - 1.0f) > 1e-6f) {
        return false;
    }
    const int *view = g_held.viewport;
    // Clip coordinates from -1 to 1 spread over the viewport: with a left edge of 0 and a width of
    // 800, 0.5 lands at 1.5 * 0.5 * 800 = 600.
    wx = static_cast<float>(view[0]) + (clip.x + 1.0f) * 0.5f * static_cast<float>(view[2]);
    wy = static_cast<float>(view[1]) + (clip.y + 1.0f) * 0.5f * static_cast<float>(view[3]);
    return true;
}

// Along one axis: the window runs from w0 to w1 while the texture runs from
// t0 to t1 texels; true when that is texel for pixel, centre on centre.
bool TexelForPixel(float w0, float w1, float t0, float t1)
{
    // Far below the finest weight a linear filter resolves (1 / 256).
    constexpr float kSlack = 1e-3f;
    const float span = w1 - w0;
    // A span under half a pixel is refused, which also keeps the division below away from zero.
    // Sizes are compared without sign, so mirrored quads may pass.
    if (std::fabs(span) < 0.5f || std::fabs(std::fabs(t1 - t0) - std::fabs(span)) > kSlack) {
        return false;
    }
    // The texel coordinate at a pixel centre must be a texel centre.
    const float direction = (t1 - t0) / span;
    const float centre = std::floor(std::min(w0, w1)) + 0.5f;
    // Example: window 10 to 26 and texels 0 to 16 give a centre of 10.5 and texel 0 + 0.5 - 0.5 =
    // 0, a whole number, so true. Shifted to 10.5 to 26.5 the same centre gives -0.5, halfway
    // between texels, so false.
    const float texel = t0 + (centre - w0) * direction - 0.5f;
    return std::fabs(texel - std::round(texel)) <= kSlack;
}

} // namespace

// Tells whether a quad at z = 0 would show its texture one texel to a pixel under the current
// matrices and viewport. uv holds u and v at the first corner, then at the opposite one, as
// fractions of the texture.
bool MapsTexelsToPixels(float x0, float y0, float x1, float y1, const float uv[4], int textureWidth,
                        int textureHeight)
{
    if (!g_ready || textureWidth <= 0 || textureHeight <= 0) {
        return false;
    }
    Matrix4 mvp = ModelView();
    mvp.Multiply(Projection());
    float ax, ay, bx, by, cx, cy;
    // Three corners are enough: without perspective they fix the fourth.
    if (!ToWindow(mvp, x0, y0, ax, ay) || !ToWindow(mvp, x1, y0, bx, by) || !ToWindow(mvp, x1, y1, cx, cy)) {
        return false;
    }
    // Turned or sheared quads sample between texels.
    constexpr float kStraight = 1e-3f;
    // The first two corners must share a window y and the last two an x, so a quarter turn is
    // refused as well.
    if (std::fabs(ay - by) > kStraight || std::fabs(bx - cx) > kStraight) {
        return false;
    }
    const float w = static_cast<float>(textureWidth);
    const float h = static_cast<float>(textureHeight);
    return TexelForPixel(ax, bx, uv[0] * w, uv[2] * w) && TexelForPixel(by, cy, uv[1] * h, uv[3] * h);
}

// ---- State ----

void SetViewport(int left, int bottom, int width, int height)
{
    const int v[4] = {left, bottom, width, height};
    if (g_ready && std::memcmp(g_held.viewport, v, sizeof v) != 0) {
        // Streamed triangles belong to the old viewport and go out before GL gets the new one.
        Flush();
        std::memcpy(g_held.viewport, v, sizeof v);
        glViewport(left, bottom, width, height);
    }
}

void SetScissorTest(bool on)
{
    Changes(g_want.scissorTest, on);
}

void SetScissorBox(int x, int y, int width, int height)
{
    const int box[4] = {x, y, width, height};
    // The box goes to GL at once, even while the scissor test is off.
    if (g_ready && std::memcmp(g_held.scissor, box, sizeof box) != 0) {
        Flush();
        std::memcpy(g_held.scissor, box, sizeof box);
        glScissor(x, y, width, height);
    }
}

void SetClearColour(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    // No flush here: triangles do not read the clear colour.
    if (g_ready && std::memcmp(g_held.clearColour, c, sizeof c) != 0) {
        std::memcpy(g_held.clearColour, c, sizeof c);
        glClearColor(r, g, b, a);
    }
}

void Clear()
{
    if (!g_ready) {
        return;
    }
    // Triangles streamed before the clear must be drawn before it, or they would appear on top of
    // the cleared picture.
    Flush();
    // glClear obeys the scissor test and the depth mask, and GL may hold old values of both. The
    // scissor is brought to what is wanted.
    Cap(GL_SCISSOR_TEST, g_want.scissorTest, g_held.scissorTest);
    // The mask is forced on so that depth really is cleared. g_want stays as it is, and the next
    // depth-tested draw restores the mask if writing is meant to be off.
    if (!g_held.depthWrite) {
        g_held.depthWrite = true;
        glDepthMask(GL_TRUE);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void SetBlend(bool on)
{
    Changes(g_want.blend, on);
}

bool IsBlending()
{
    return g_want.blend;
}

void SetBlendMode(BlendMode mode)
{
    Changes(g_want.blendMode, mode);
}

BlendMode CurrentBlendMode()
{
    return g_want.blendMode;
}

void SetDepthTest(bool on)
{
    Changes(g_want.depthTest, on);
}

void SetDepthWrite(bool on)
{
    Changes(g_want.depthWrite, on);
}

void SetDepthRange(float near, float far)
{
    // Both ends are compared together, so a change of range flushes once.
    if (g_want.depthNear != near || g_want.depthFar != far) {
        Flush();
        g_want.depthNear = near;
        g_want.depthFar = far;
    }
}

void SetCulling(bool on)
{
    Changes(g_want.cull, on);
}

bool IsCulling()
{
    return g_want.cull;
}

bool IsDepthWriting()
{
    return g_want.depthWrite;
}

void SetTexture(unsigned name, TextureKind kind)
{
    // With no texture the kind is not read, so a different kind along with name 0 causes no flush.
    if (g_want.texture != name || (name != 0 && g_want.textureKind != kind)) {
        Flush();
        g_want.texture = name;
        g_want.textureKind = kind;
    }
}

// Binds at once, for callers about to work on the texture themselves. g_want does not change, and
// the next textured draw binds its own texture again.
void BindTextureNow(unsigned name)
{
    Flush();
    if (g_ready) {
        BindTexture(name);
    } else {
        // Textures made without the renderer are bound all the same.
        glBindTexture(GL_TEXTURE_2D, name);
    }
}

void TextureDeleted(unsigned name)
{
    if (name == 0) {
        return;
    }
    if (g_want.texture == name) {
        // Triangles already streamed with this texture are drawn before the wanted name is
        // dropped.
        Flush();
        g_want.texture = 0;
    }
    // Deleting a bound texture sets GL's binding to 0. GL may also give the same name to a new
    // texture, which would then wrongly look bound already.
    if (g_held.texture == name) {
        g_held.texture = 0;
    }
}

void SetColour(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    if (std::memcmp(g_colour, c, sizeof c) != 0) {
        // Streamed vertices carry their own colours; only meshes read this.
        std::memcpy(g_colour, c, sizeof c);
    }
}

const float *Colour()
{
    return g_colour;
}

void SetClipPlanes(const float (*planes)[4], int count)
{
    // The count is held to 0 to 2, so 5 becomes 2 and -1 becomes 0. With 0 the planes are not read
    // and may be null.
    count = count < 0 ? 0 : count > 2 ? 2 : count;
    float next[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < count; ++i) {
        std::memcpy(next[i], planes[i], sizeof next[i]);
    }
    if (g_want.clipCount != count || std::memcmp(g_want.clipPlanes, next, sizeof next) != 0) {
        Flush();
        g_want.clipCount = count;
        std::memcpy(g_want.clipPlanes, next, sizeof next);
    }
}

void SetLighting(bool on)
{
    Changes(g_want.lighting, on);
}

void SetLight(const float position[4])
{
    Flush();
    // The position is used as a direction and its fourth value is ignored. Later matrix changes do
    // not move the light; it has to be set again for that.
    const Vector3 eye = ModelView().TransformDirection(Vector3(position[0], position[1], position[2]));
    const Vector3 l = Normalised(eye);
    g_lightDirection[0] = l.x;
    g_lightDirection[1] = l.y;
    g_lightDirection[2] = l.z;
    // Halfway between the light and a viewer along +z: a light along x gives (1, 0, 1), which
    // normalised is about (0.71, 0, 0.71).
    const Vector3 h = Normalised(Vector3(l.x, l.y, l.z + 1.0f));
    g_halfVector[0] = h.x;
    g_halfVector[1] = h.y;
    g_halfVector[2] = h.z;
}

void SetLightLevels(float sceneAmbient, float specular)
{
    Flush();
    g_sceneAmbient = sceneAmbient;
    g_lightSpecular = specular;
}

void SetMaterial(const float diffuse[4], const float specular[4], float shininess)
{
    // Flushes without comparing, so each call ends the current batch. The colours are copied, and
    // the caller's arrays are free afterwards.
    Flush();
    std::memcpy(g_diffuse, diffuse, sizeof g_diffuse);
    std::memcpy(g_specular, specular, sizeof g_specular);
    g_shininess = shininess;
}

// ---- Drawing ----

StreamVertex *Stream(int count)
{
    // Hands out room for `count` vertices, which the caller must fill before anything flushes. The
    // pointer is good until the next call, which may move or reuse the memory. Counts should be
    // multiples of 3, as the vertices are drawn as separate triangles. Null when nothing can be
    // given.
    if (!g_ready || count <= 0) {
        return nullptr;
    }
    // With 8190 of 8192 vertices used, asking for 6 does not fit: the waiting ones are drawn and
    // the stream starts over at 0.
    if (g_streamCount + count > g_streamCapacity) {
        Flush();
        if (count > g_streamCapacity) {
            // Doubles until the request fits, for example from 8192 to 32768 for 20000 vertices.
            int capacity = g_streamCapacity * 2;
            while (capacity < count) {
                capacity *= 2;
            }
            void *grown = std::realloc(g_stream, sizeof(StreamVertex) * static_cast<size_t>(capacity));
            // A failed realloc leaves the old memory valid, so the stream goes on at its old size
            // and just this request is refused.
            if (grown == nullptr) {
                return nullptr;
            }
            g_stream = static_cast<StreamVertex *>(grown);
            g_streamCapacity = capacity;
        }
        ResetStream();
        Orphan();
    }
    StreamVertex *room = g_stream + g_streamCount;
    g_streamCount += count;
    return room;
}

// Makes a buffer filled with the data. The caller owns the name and gives it back through
// DeleteBuffer; 0 means nothing was made.
unsigned MakeBuffer(unsigned target, const void *data, long bytes)
{
    if (!g_ready || bytes <= 0) {
        return 0;
    }
    Flush();
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name == 0) {
        return 0;
    }
    // Bound through the helpers so that g_held knows the new binding.
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        BindElementBuffer(name);
    } else {
        BindArrayBuffer(name);
    }
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return name;
}

void DeleteBuffer(unsigned name)
{
    if (!g_ready || name == 0) {
        return;
    }
    Flush();
    GLuint buffer = name;
    glDeleteBuffers(1, &buffer);
    // GL unbinds a deleted buffer itself, and the record follows. Otherwise a new buffer given the
    // same name would seem bound already.
    if (g_held.arrayBuffer == name) {
        g_held.arrayBuffer = 0;
    }
    if (g_held.elementBuffer == name) {
        g_held.elementBuffer = 0;
    }
    for (AttributeSource &a : g_held.attributes) {
        if (a.buffer == name) {
            // GL keeps pointing at the deleted buffer; make sure it is set again.
            a.buffer = 0;
            // No format has this stride, so the next AttributeFrom differs and sets the pointer,
            // even if the name has been given out again.
            a.stride = -1;
        }
    }
}

void DrawMesh(unsigned vertexBuffer, unsigned indexBuffer, const VertexFormat &format, int indexCount)
{
    if (!g_ready || vertexBuffer == 0 || indexBuffer == 0 || indexCount <= 0) {
        return;
    }
    // Keeps the drawing order: what was streamed before the mesh is drawn before it.
    Flush();
    if (!ApplyState(format, vertexBuffer)) {
        return;
    }
    BindElementBuffer(indexBuffer);
    // The null pointer is an offset of 0 into the bound index buffer. Indices have 16 bits, so a
    // mesh can address at most 65536 vertices.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    ++g_drawCalls;
}

void DrawMeshParts(unsigned vertexBuffer, unsigned indexBuffer, const VertexFormat &format, int indexCount,
                   const Matrix4 *modelViews, int parts)
{
    // The part limit protects the fixed arrays in SetParts and Program, and a negative partOffset
    // marks a format without part numbers.
    if (!g_ready || vertexBuffer == 0 || indexBuffer == 0 || indexCount <= 0 || modelViews == nullptr || parts <= 0 ||
        parts > kMaxMeshParts || format.partOffset < 0) {
        return;
    }
    // This must come before the part count is set, or the streamed triangles would be drawn with a
    // program for parts.
    Flush();
    g_partModelViews = modelViews;
    g_partCount = parts;
    const bool ready = ApplyState(format, vertexBuffer);
    // Cleared on failure too: the matrices belong to the caller, and later draws must choose a
    // program without parts.
    g_partModelViews = nullptr;
    g_partCount = 0;
    if (!ready) {
        return;
    }
    BindElementBuffer(indexBuffer);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    ++g_drawCalls;
}

bool CanDrawMeshParts()
{
    if (!g_ready) {
        return false;
    }
    // Builds the program if needed, so the first call may take a while. The answer holds for the
    // lighting and texture wanted now and should be asked for again when those change.
    return BuildOnce(WantedVariant(true));
}

// Counts stream and mesh draws since the last Init.
unsigned long DrawCalls()
{
    return g_drawCalls;
}

} // namespace Renderer

} // namespace Tolva
