// The renderer's shader text: one source for each stage, compiled once per
// variant of the program (the variant's defines and the platform's prelude
// come before it).
#include "engine/graphics/RendererShaders.h"

namespace Tolva {

namespace Renderer {

// What every target shares; the prelude before it names the target's dialect.
const char *const kVertexShaderSource = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
attribute vec4 a_colour;
#ifdef PARTS
// Per part, the rows of its eye-space transform, then of its normal matrix.
attribute float a_part;
uniform vec4 u_parts[PARTS * 6];
uniform mat4 u_projection;
#else
uniform mat4 u_mvp;
#endif
varying vec4 v_colour;
#ifdef TEXTURED
varying vec2 v_texCoord;
#endif
#ifdef LIT
uniform mat3 u_normalMatrix;
uniform vec3 u_lightDirection;
uniform vec3 u_halfVector;
uniform vec4 u_ambient;
uniform vec4 u_diffuse;
uniform vec4 u_specular;
uniform float u_shininess;
#endif
#ifdef CLIPPED
uniform mat4 u_modelView;
uniform vec4 u_clipPlanes[2];
varying vec2 v_clip;
#endif
void main()
{
    vec4 position = vec4(a_position, 1.0);
#ifdef PARTS
    int part = int(a_part + 0.5) * 6;
    vec3 eye = vec3(dot(u_parts[part], position), dot(u_parts[part + 1], position), dot(u_parts[part + 2], position));
    gl_Position = u_projection * vec4(eye, 1.0);
#else
    gl_Position = u_mvp * position;
#endif
#ifdef LIT
    // Per vertex, with the normal as the model-view turns it (not
    // renormalised), a directional light and a viewer at infinity.
#ifdef PARTS
    vec3 n = vec3(dot(u_parts[part + 3].xyz, a_normal), dot(u_parts[part + 4].xyz, a_normal),
                  dot(u_parts[part + 5].xyz, a_normal));
#else
    vec3 n = u_normalMatrix * a_normal;
#endif
    float diffuse = dot(n, u_lightDirection);
    vec3 colour = u_ambient.rgb;
    if (diffuse > 0.0) {
        colour += diffuse * u_diffuse.rgb;
        colour += pow(max(dot(n, u_halfVector), 0.0), u_shininess) * u_specular.rgb;
    }
    v_colour = vec4(clamp(colour, 0.0, 1.0), u_diffuse.a);
#else
    v_colour = a_colour;
#endif
#ifdef TEXTURED
    v_texCoord = a_texCoord;
#endif
#ifdef CLIPPED
    vec4 eye = u_modelView * position;
    v_clip = vec2(dot(u_clipPlanes[0], eye), dot(u_clipPlanes[1], eye));
#endif
}
)";

const char *const kFragmentShaderSource = R"(
varying vec4 v_colour;
#ifdef TEXTURED
uniform sampler2D u_texture;
varying vec2 v_texCoord;
#endif
#ifdef CLIPPED
varying vec2 v_clip;
#endif
void main()
{
#ifdef CLIPPED
    if (v_clip.x < 0.0 || v_clip.y < 0.0) {
        discard;
    }
#endif
    vec4 colour = v_colour;
#ifdef TEXTURED
#ifdef ALPHA_TEXTURE
    colour.a *= texture2D(u_texture, v_texCoord).a;
#else
    colour *= texture2D(u_texture, v_texCoord);
#endif
#endif
    gl_FragColor = colour;
}
)";

} // namespace Renderer

} // namespace Tolva
