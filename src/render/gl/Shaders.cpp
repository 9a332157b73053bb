/*
 * Supplies the GLSL ES 3.00 sources for the renderer's mesh, sprite, sky, UI and flame programs as
 * C strings. Two helper functions are kept as separate texts and joined into the fragment shaders
 * that call them, so those shaders are assembled as std::string at startup and exposed through
 * c_str pointers. Vertex stages place geometry and pass values on, while fragment stages compute
 * shapes, light and fog without textures except for the UI's font. Attribute locations must match
 * the pointers set in Renderer.cpp, and uniform names must match the ones Renderer::Init looks up.
 */
#include "render/gl/Shaders.hpp"

#include <string>

namespace emberlane::render::shaders {

// A function body without a #version line, since that line may stand just once, at the very start
// of a shader. It is joined in after the declarations and before the code that calls it, because
// GLSL needs a function declared before its use. The sky picks star cells from the hash by
// remainder, and the flame turns its low 16 bits into noise.
const char* const kCellHash = R"(
// A well-mixed 32-bit hash of an integer cell (multiplies and xor-shifts): unlike a
// sine of large arguments it gives the same bits on every GPU.
uint CellHash(uvec3 c) {
    uint h = c.x * 0x8da6b343u ^ c.y * 0xd8163841u ^ c.z * 0xcb1ab31fu;
    h ^= h >> 16u;
    h *= 0x7feb352du;
    h ^= h >> 15u;
    h *= 0x846ca68bu;
    h ^= h >> 16u;
    return h;
}
)";

// The colour marks' shapes, shared by the world's signs and the fire bar's, so the two
// can never differ.
const char* const kMarkDistance = R"(
// Signed distance (in corner units, negative inside) of a colour mark's shape.
float MarkDistance(int shape, vec2 p) {
    if (shape == 1) return abs(length(p) - 0.62) - 0.2;                 // a ring
    if (shape == 2) return (abs(p.x) + abs(p.y) - 0.8) * 0.7071;        // a diamond
    // An equilateral triangle pointing up, its centre on the sign's.
    const float k = 1.7320508;
    const float r = 0.72;
    p.x = abs(p.x) - r;
    p.y = p.y + r / k;
    if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) * 0.5;
    p.x -= clamp(p.x, -2.0 * r, 0.0);
    return -length(p) * sign(p.y);
}
)";

// Each instance runs through all variants of a mesh. Part numbers are whole numbers kept as
// floats, so a gap above 0.5 means a different one: part 3 against instance 2 is collapsed, part 2
// is kept. The normal uses the inverse transpose because stretching x by 2 must halve the normal's
// x to keep it perpendicular; this needs a model matrix with an inverse, so no axis may be scaled
// to 0. The normal's length is not corrected here; the fragment stage normalises it after
// interpolation.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_part;       // the variant of a generated shape it belongs to
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
layout(location = 9) in float i_part;       // the variant this instance draws
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_emission;
out float v_unlit;
void main() {
    v_color = i_color;
    v_emission = i_emission.rgb;
    v_unlit = i_emission.a;
    if (abs(a_part - i_part) > 0.5) {
        // Another variant's triangle: all its corners fall on one point, so it covers nothing.
        v_world = vec3(0.0);
        v_normal = vec3(0.0, 1.0, 0.0);
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // Scaled objects (the flame grows and shrinks) need the inverse transpose.
    mat3 normalMatrix = transpose(inverse(mat3(model)));
    v_world = world.xyz;
    v_normal = normalMatrix * a_normal;
    gl_Position = u_viewProj * world;
}
)";

// Back faces flip their normal, so planes and quads, which are drawn without culling, are lit from
// both sides. v_unlit at 1 replaces the light with white and leaves the plain colour plus
// emission. Dividing by the largest channel keeps the hue: (2, 1, 0.5) becomes (1, 0.5, 0.25),
// while colours already within 1 stay as they are. Fog from 50 to 100 gives 0.5 at distance 75,
// and the 0.001 floor prevents a division by zero when start equals end. Fog changes the colour
// but not the alpha.
const char* const kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec3 v_emission;
in float v_unlit;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;   // towards which the light shines, normalised
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fog;        // start, end, on (0 or 1)
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_lightDir), 0.0);
    vec3 light = mix(u_ambient + u_lightColor * diffuse, vec3(1.0), v_unlit);
    vec3 lit = v_color.rgb * light + v_emission;
    // Bright emissive colours keep their hue instead of clipping to white: the player
    // must read the flame's colour to know which lanterns feed it.
    lit /= max(1.0, max(lit.r, max(lit.g, lit.b)));
    float distance = length(v_world - u_cameraPos);
    float fog = u_fog.z * (1.0 - clamp((u_fog.y - distance) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    o_color = vec4(mix(lit, u_fogColor, fog), v_color.a);
}
)";

// Builds a camera-facing quad from the centre and the camera's right and up vectors. For a mark,
// clip.w grows with distance from the camera: with u_markReach 0.027 and w 40 the least radius is
// 0.54, so a mark of radius 0.4 is enlarged. A glow's z is multiplied by its own w so that the
// later perspective divide gives back the near side's depth. The near side is at most half way to
// the camera, so it cannot land behind it. A glow of radius 1 is invisible up to distance 1, half
// strength at 1.5 and full from 2.
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;   // -1..1
layout(location = 1) in vec4 i_centerSize; // world centre, world size (diameter)
layout(location = 2) in vec4 i_color;
layout(location = 3) in float i_shape;     // 0 a disc, else a colour mark (SpriteShape)
uniform mat4 u_viewProj;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
out vec2 v_corner;
out vec4 v_color;
flat out int v_shape;
out vec3 v_world;
uniform vec3 u_cameraPos;
uniform float u_softness;
uniform float u_markReach; // a colour mark's least diameter at unit distance
void main() {
    vec3 centre = i_centerSize.xyz;
    float radius = 0.5 * i_centerSize.w;
    if (i_shape > 0.5) {
        // A colour mark never shrinks below a readable share of the screen's height:
        // a lantern three lanes ahead still shows its sign (fog hides the far ones).
        vec4 clip = u_viewProj * vec4(centre, 1.0);
        radius = max(radius, 0.5 * u_markReach * max(clip.w, 0.0));
    }
    vec3 world = centre + (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * radius;
    v_corner = a_corner;
    v_color = i_color;
    v_shape = int(i_shape + 0.5);
    v_world = world;
    gl_Position = u_viewProj * vec4(world, 1.0);
    if (u_softness > 0.5) {
        // A glow is a ball of light, not a card: the whole quad takes the depth of the
        // ball's near side, so the ground it stands on does not cut it off in a line.
        vec3 toCamera = u_cameraPos - centre;
        float distance = length(toCamera);
        vec3 front = centre + toCamera / max(distance, 1e-4) * min(radius, 0.5 * distance);
        vec4 clipFront = u_viewProj * vec4(front, 1.0);
        gl_Position.z = clamp(clipFront.z / max(clipFront.w, 1e-4), -1.0, 1.0) * gl_Position.w;
        // A camera inside or at the rim of the ball would see it as a flat wash over the
        // whole screen; it fades away instead.
        v_color.a *= smoothstep(radius, 2.0 * radius, distance);
    }
}
)";

// Joined at startup so that MarkDistance stands between the declarations and main. Shape 0 draws a
// disc or glow, larger values a mark. The mark's rim is the same shape grown by 0.12; the ring
// then reaches 0.62 + 0.2 + 0.12 = 0.94 and the diamond's points about 0.97, so both fit the card,
// and larger numbers would be cut at its edge. Fog lowers the alpha and not the colour, which
// suits both the additive and the covering blend. Half way out, a glow has 0.75 cubed, about 0.42,
// of its strength, while a crisp disc is still solid there.
const std::string kSpriteFragmentText = std::string(R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
flat in int v_shape;
in vec3 v_world;
// Also read by the vertex stage, so declared at its precision.
uniform highp vec3 u_cameraPos;
uniform vec3 u_fog;
uniform highp float u_softness; // 1: a glow falling off to the rim; near 0: a crisp disc
out vec4 o_color;
)") + kMarkDistance + R"(
void main() {
    float distance = length(v_world - u_cameraPos);
    float fog = u_fog.z * (1.0 - clamp((u_fog.y - distance) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    if (v_shape > 0) {
        // A light sign with a dark rim: it reads on a bright road and on a dark one.
        float d = MarkDistance(v_shape, v_corner);
        float aa = max(fwidth(d), 1e-3);
        float outer = 1.0 - smoothstep(-aa, aa, d - 0.12);
        float inner = 1.0 - smoothstep(-aa, aa, d);
        if (outer <= 0.0) discard;
        vec3 rgb = mix(vec3(0.05, 0.04, 0.08), v_color.rgb, inner);
        o_color = vec4(rgb, v_color.a * outer * (1.0 - fog));
        return;
    }
    float r = length(v_corner);
    if (r > 1.0) discard;
    // Glows fall to exactly zero at the rim with a flat slope there, so no edge shows.
    float k = 1.0 - r * r;
    float falloff = u_softness > 0.5 ? k * k * k : 1.0 - smoothstep(0.6, 1.0, r);
    o_color = vec4(v_color.rgb, v_color.a * falloff * (1.0 - fog));
}
)";
// Points into the string above, which must stay defined before it: globals in one source file are
// initialised from top to bottom. The string is built at startup, so code that runs in another
// file's global initialisers may find this pointer still null.
const char* const kSpriteFragment = kSpriteFragmentText.c_str();

// The triangle's corners run out to 3, but clipping leaves just the screen, across which v_ndc
// goes from -1 to 1. With w at 1 it is interpolated linearly, which the fragment stage needs to
// build its view rays. Depth sits on the far plane.
const char* const kSkyVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner; // -1..1, one triangle over the whole screen
out vec2 v_ndc;
void main() {
    v_ndc = a_corner;
    gl_Position = vec4(a_corner, 1.0, 1.0);
}
)";

// Builds a view ray per pixel and picks ground or sky by its slope. A camera 5 above the ground
// looking along dir.y = -0.05 meets it at distance 100; the -1e-4 limit keeps near-level rays out
// of that division. With fog off, the ground still fades into the horizon between 100 and 400. The
// ridge's waves sum to at most 0.043, below its base of 0.045, so its height stays positive, as
// the smoothstep over 0.6 * ridge requires. Star cells run from -260 to 260 and are shifted by
// 1024 to stay positive. Hills are mixed in last, so they hide stars behind them.
const std::string kSkyFragmentText = std::string(R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform vec3 u_cameraPos;
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec2 u_tanHalf;    // the view's half width and height at unit distance
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_glow;
uniform vec3 u_hills;
uniform vec3 u_ground;
uniform float u_groundY;
uniform vec3 u_fog;        // start, end, on
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;

// Height of the distant hills above the horizon (sine of the elevation) by bearing:
// whole multiples of the bearing, so the ridge closes on itself all around.
float Ridge(float bearing) {
    return 0.045 + 0.022 * sin(3.0 * bearing + 1.3) + 0.012 * sin(7.0 * bearing + 0.4) +
           0.006 * sin(17.0 * bearing + 2.1) + 0.003 * sin(41.0 * bearing + 0.7);
}

)") + kCellHash + R"(
void main() {
    vec3 dir = normalize(u_forward + u_right * (v_ndc.x * u_tanHalf.x) + u_up * (v_ndc.y * u_tanHalf.y));
    vec3 color;
    float height = u_cameraPos.y - u_groundY;
    if (dir.y < -1e-4 && height > 0.0) {
        // The far ground, lit and fogged as the mesh shader lights and fogs a level's ground.
        float distance = height / -dir.y;
        float diffuse = max(-u_lightDir.y, 0.0);
        vec3 lit = u_ground * (u_ambient + u_lightColor * diffuse);
        lit /= max(1.0, max(lit.r, max(lit.g, lit.b)));
        vec2 range = u_fog.z > 0.5 ? u_fog.xy : vec2(100.0, 400.0);
        float fog = 1.0 - clamp((range.y - distance) / max(range.y - range.x, 0.001), 0.0, 1.0);
        color = mix(lit, u_horizon, fog);
    } else {
        float up = max(dir.y, 0.0);
        color = mix(u_horizon, u_zenith, smoothstep(0.0, 0.55, up));
        color = mix(color, u_glow, exp(-up * 14.0) * 0.8);
        // A few faint stars, fixed to directions so they stay put as the camera turns.
        // Whole-number cells hashed with integer arithmetic: every GPU computes the same
        // bits, where a sine of arguments in the thousands differs from chip to chip.
        uint star = CellHash(uvec3(ivec3(floor(dir * 260.0)) + 1024));
        color += vec3(0.55, 0.55, 0.6) * float(star % 400u == 0u) * smoothstep(0.08, 0.35, up);
        // The hills: a silhouette whose foot sinks into the horizon's haze.
        float ridge = Ridge(atan(dir.x, dir.z));
        float inside = 1.0 - smoothstep(ridge - 0.002, ridge + 0.002, up);
        vec3 hill = mix(u_horizon, u_hills, smoothstep(0.0, 0.6 * ridge, up));
        color = mix(color, hill, inside);
    }
    o_color = vec4(color, 1.0);
}
)";
// Depends on the string above in the same way as kSpriteFragment: defined after it, and ready for
// use once startup initialisation is done.
const char* const kSkyFragment = kSkyFragmentText.c_str();

// Maps pixels to clip space: on a viewport 640 wide, x = 0 becomes -1, 320 becomes 0 and 640
// becomes 1. Both spaces grow upwards from the bottom left, so y needs no flip. Depth is a
// constant 0, as the UI is drawn without a depth test and its order comes from the index list.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position; // framebuffer pixels, origin bottom left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;    // kind, then kind-specific: see UiBatch
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = vec4(a_position / u_viewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program draws all UI shapes, so text and panels can share a single draw call; `kind` selects
// the branch and must be equal on a quad's corners, as it is interpolated and then rounded. Kind 0
// matches no branch and stays a filled rectangle. For kind 1 the uv is a place in the font atlas,
// whose texels hold a distance with the outline at 0.5; for the others it runs from -1 to 1 across
// the quad. Kind 3 limits its corner radius: half sizes 40 by 20 with radius 50 use 20, a pill.
// Kind 8 reads the fourth slot as a mark's shape, not a radius.
const std::string kUiFragmentText = std::string(R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape; // kind, half width px, half height px, corner radius px
uniform sampler2D u_font;
out vec4 o_color;
)") + kMarkDistance + R"(
// Coverage of a signed distance in pixels (negative inside), one pixel soft.
float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }
void main() {
    int kind = int(v_shape.x + 0.5);
    vec2 half_ = max(v_shape.yz, vec2(1.0));
    vec2 p = v_uv * half_;           // pixels from the centre
    float alpha = 1.0;
    vec3 rgb = v_color.rgb;
    if (kind == 1) {
        float d = texture(u_font, v_uv).r;
        float aa = max(fwidth(d) * 0.75, 1e-3);
        alpha = smoothstep(0.5 - aa, 0.5 + aa, d);
    } else if (kind == 2 || kind == 4 || kind == 5) {
        // Ellipses: distance scaled to pixels along the smaller radius.
        float r = length(v_uv);
        float px = r * min(half_.x, half_.y);
        float edge = min(half_.x, half_.y);
        alpha = cover(px - edge);
        if (kind == 4) alpha *= 1.0 - cover(px - edge * 0.72);
        if (kind == 5) {
            float rim = cover(px - edge * 0.8) * (1.0 - cover(px - edge * 0.68));
            rgb *= 1.0 - 0.3 * rim;
            rgb += vec3(0.25) * cover(length(v_uv - vec2(-0.35, 0.35)) * edge - edge * 0.18);
        }
    } else if (kind == 3) {
        float radius = min(v_shape.w, min(half_.x, half_.y));
        vec2 q = abs(p) - half_ + vec2(radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        alpha = cover(d);
    } else if (kind == 7) {
        // A wash of light: full in the middle, zero with a flat slope at the rim, so a
        // screen-wide glow shows no edge.
        float k = clamp(1.0 - dot(v_uv, v_uv), 0.0, 1.0);
        alpha = k * k;
    } else if (kind == 8) {
        // A colour mark (its shape in the last slot), light with a dark rim as in the world.
        float e = min(half_.x, half_.y);
        float d = MarkDistance(int(v_shape.w + 0.5), v_uv) * e;
        alpha = cover(d - 0.12 * e);
        rgb = mix(vec3(0.05, 0.04, 0.08), rgb, cover(d));
    } else if (kind == 6) {
        // A flame: round at the bottom, drawn to a point at the top.
        float s = clamp(v_uv.y * 0.5 + 0.5, 0.0, 1.0);
        float w = 0.95 * pow(max(sin(3.14159 * pow(1.0 - s, 1.6)), 0.0), 0.6);
        float d = (abs(v_uv.x) - w) * half_.x;
        alpha = cover(d);
        rgb = mix(rgb, vec3(1.0, 0.95, 0.7), 0.6 * (1.0 - smoothstep(0.0, 0.6, length(vec2(v_uv.x * 1.6, v_uv.y + 0.35)))));
    }
    o_color = vec4(rgb, v_color.a * alpha);
}
)";
// Like the other assembled shaders, this borrows the string's memory: the string is const and
// lives as long as the program, so the pointer stays valid.
const char* const kUiFragment = kUiFragmentText.c_str();

// The bottom corners come out at uv.y = -0.08 and the top ones at 1, so a flame of height 2 has a
// card from 0.16 below its foot to 2 above it. Height is added along the world's y axis and not
// the camera's up, which keeps the card upright. Height is used up here; lean, intensity and seed
// move down one slot to make room for the gutter value in w.
const char* const kFlameVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;      // -1..1
layout(location = 1) in vec4 i_footWidth;   // world position of the foot, card width
layout(location = 2) in vec4 i_shape;       // height, lean, intensity, seed
layout(location = 3) in vec4 i_color;
layout(location = 4) in vec4 i_state;       // gutter, then unused
uniform mat4 u_viewProj;
uniform vec3 u_cameraRight;                 // horizontal
out vec2 v_uv;                              // x -1..1 across, y 0 (foot) to 1 (top)
out vec4 v_color;
out vec4 v_shape;                           // lean, intensity, seed, gutter
out vec3 v_world;
void main() {
    vec2 uv = vec2(a_corner.x, a_corner.y * 0.5 + 0.5);
    // A little below the foot too, so the round base is not cut by the card's edge.
    uv.y = uv.y * 1.08 - 0.08;
    vec3 world = i_footWidth.xyz + u_cameraRight * (uv.x * 0.5 * i_footWidth.w) + vec3(0.0, uv.y * i_shape.x, 0.0);
    v_uv = uv;
    v_color = i_color;
    v_shape = vec4(i_shape.yzw, i_state.x);
    v_world = world;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

const std::string kFlameFragmentText = std::string(R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec3 v_world;
uniform vec3 u_cameraPos;
uniform vec3 u_fog;
uniform float u_time;
out vec4 o_color;
)") + kCellHash + R"(
// Smooth value noise on an integer lattice, 0..1.
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    uvec3 c = uvec3(ivec3(ivec2(i) + 4096, 7));
    float a = float(CellHash(c) & 0xffffu), b = float(CellHash(c + uvec3(1, 0, 0)) & 0xffffu);
    float d = float(CellHash(c + uvec3(0, 1, 0)) & 0xffffu), e = float(CellHash(c + uvec3(1, 1, 0)) & 0xffffu);
    return mix(mix(a, b, f.x), mix(d, e, f.x), f.y) / 65535.0;
}
// Three octaves, rising.
float Fire(vec2 p, float t) {
    return 0.55 * Noise(p + vec2(0.0, -t * 2.6)) + 0.3 * Noise(p * 2.1 + vec2(3.1, -t * 4.3)) +
           0.15 * Noise(p * 4.3 + vec2(7.7, -t * 6.1));
}
void main() {
    float lean = v_shape.x, intensity = v_shape.y, gutter = v_shape.w;
    // Rage burns at a stronger emission than the plain flame.
    float rage = smoothstep(2.4, 3.0, intensity);
    // A guttering fire flickers faster, and sputters: its height and light dip in spells.
    float t = u_time * (1.0 + 0.9 * gutter) + v_shape.z;
    float sputter = gutter * smoothstep(0.45, 0.75, Noise(vec2(t * 3.7, v_shape.z)));
    float y = v_uv.y * (1.0 + 0.45 * sputter + 0.25 * gutter);
    float h = clamp(y, 0.0, 1.0);
    float n = Fire(vec2(v_uv.x * 1.6, y * 2.4), t);
    // The body bends against the motion, more towards the tip, and wavers.
    float x = v_uv.x - lean * h * h * 2.0 - (n - 0.5) * (0.55 + 0.35 * gutter) * h - 0.05 * sin(t * 23.0 + h * 5.0) * h;
    // A round foot narrowing to a tip; thinner when it gutters.
    float foot = sqrt(max(1.0 - pow((0.22 - min(y, 0.22)) / 0.3, 2.0), 0.0));
    float width = 0.92 * (1.0 - 0.4 * gutter) * foot * pow(max(1.0 - h, 0.0), 0.75 - 0.15 * rage);
    float d = abs(x) / max(width, 1e-3);
    // The edge frays with the noise; near the tip the fire breaks into tongues.
    float fray = (n - 0.45) * (0.6 + 1.6 * h * h) * (1.0 - 0.4 * rage);
    float body = 1.0 - smoothstep(0.7 + 0.15 * rage, 1.0, d - fray);
    body *= smoothstep(0.0, 0.1, 1.0 - h);
    // A near-white core low in the body, brighter and taller the stronger the fire.
    float reach = 0.22 + 0.08 * intensity + 0.2 * rage - 0.1 * gutter;
    float core = (1.0 - smoothstep(0.0, 0.5 + 0.25 * rage, d)) * (1.0 - smoothstep(0.05, reach, h + (0.5 - n) * 0.15));
    float flicker = 0.92 + (0.08 + 0.12 * gutter) * sin(t * 25.0) * sin(t * 17.0 + 1.3) - 0.3 * sputter;
    // The body keeps the skin's hue at full strength (the player reads it), darker
    // towards the tip and dimmer as the fire fails; the core runs through a hot, still
    // coloured band into white.
    vec3 hot = mix(v_color.rgb, vec3(1.0), 0.55);
    // In rage the whole body burns hotter, still in the skin's hue.
    vec3 rim = mix(v_color.rgb, hot, 0.3 * rage) * mix(1.0, 0.7 + 0.15 * rage, h * h) * (1.0 - 0.35 * gutter);
    float heat = clamp(core * (0.45 + 0.1 * intensity + 0.35 * rage), 0.0, 1.0);
    vec3 rgb = mix(rim, hot, smoothstep(0.0, 0.5, heat));
    rgb = mix(rgb, vec3(1.0, 0.98, 0.92), smoothstep(0.45, 1.0, heat)) * flicker;
    float alpha = v_color.a * body * (1.0 - 0.35 * gutter);
    // Heat around the body lights what lies behind it (added, not covering), most in rage.
    float halo = (1.0 - body) * (1.0 - smoothstep(0.9, 1.9, d)) * smoothstep(0.0, 0.25, 1.0 - h) *
                 (1.0 - smoothstep(0.55, 1.0, abs(v_uv.x))) * smoothstep(-0.08, 0.05, v_uv.y);
    vec3 light = v_color.rgb * halo * (0.12 + 0.3 * rage) * (1.0 - 0.7 * gutter);
    float distance = length(v_world - u_cameraPos);
    float fog = u_fog.z * (1.0 - clamp((u_fog.y - distance) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    float seen = 1.0 - fog;
    if (alpha <= 0.003 && max(light.r, max(light.g, light.b)) <= 0.003) discard;
    // Premultiplied: the body over the scene, the heat added to it.
    o_color = vec4((min(rgb, vec3(1.0)) * alpha + light) * seen, alpha * seen);
}
)";
// Must follow kFlameFragmentText, whose characters it points to; Renderer::Init reads it when it
// builds the flame program.
const char* const kFlameFragment = kFlameFragmentText.c_str();

} // namespace emberlane::render::shaders
