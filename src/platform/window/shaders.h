// The window's shaders, GLSL ES 3.00. Meshes light themselves with a fixed
// key light, a sky/floor hemisphere and up to four scene lights; gems and
// rocks take their facet normals from screen derivatives, so a mesh needs no
// normals to look cut. Nothing here reads files.
#pragma once

namespace platform::shaders {

// Places mesh vertices in the world and hands the fragment stage what it shades with. vWorld is
// kept because facet normals come from its screen derivatives and the view and light directions
// are measured from it. vLocal stays in model space, so the rock grain sticks to a mesh that moves
// or turns. vNormal is not unit length after interpolation; the fragment stage normalizes it, and
// ignores it when uHasNormals is off. The outs must match the ins of kMeshFragmentBody by name and
// type. "#version" has to be the very first text of a GLSL ES 3.00 source, hence no line break
// after the opening bracket.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLocal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vLocal = aPosition;
    gl_Position = uViewProjection * world;
}
)";

// Compiled once per shading model: the renderer puts "#version 300 es" and
// "#define SHADING n" (0 unlit, 1 lit, 2 gem, 3 rock, 4 metal) in front.
inline constexpr const char* kMeshFragmentBody = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLocal;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uSplashTex;
uniform bool uHasSplash;
uniform bool uHasNormals;
uniform float uMetallic;
uniform float uGlossiness;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform int uLightCount;
uniform vec3 uLightPosition[4];
uniform vec3 uLightColor[4];
uniform float uLightRange[4];
out vec4 fragColor;

const vec3 kKeyDirection = vec3(-0.38, 0.80, -0.46);  // towards the light: up, left, in front
const vec3 kZenith = vec3(0.56, 0.74, 1.00);
const vec3 kHorizon = vec3(1.00, 0.95, 0.88);
const vec3 kFloor = vec3(0.22, 0.19, 0.27);

vec3 Environment(vec3 d) {
    vec3 c = d.y > 0.0 ? mix(kHorizon, kZenith, pow(d.y, 0.6))
                       : mix(kHorizon, kFloor, pow(min(-d.y * 1.5, 1.0), 0.45));
    // Two soft studio panels, so polished faces catch a highlight.
    c += vec3(1.6) * smoothstep(0.90, 0.96, dot(d, normalize(vec3(-0.5, 0.65, -0.6))));
    c += vec3(0.9, 0.95, 1.1) * smoothstep(0.93, 0.98, dot(d, normalize(vec3(0.7, 0.35, -0.6))));
    return c;
}

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x);
    float b = mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x);
    return mix(a, b, f.y);  // 2-D in x/y, shifted by z: grain enough for a rock
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
#if SHADING == 0
    fragColor = base;
#else
    vec3 V = normalize(uCameraPosition - vWorld);
    vec3 facet = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(facet, V) < 0.0) facet = -facet;
    vec3 N = facet;
#if SHADING == 1 || SHADING == 4
    if (uHasNormals) {
        vec3 n = normalize(vNormal);
        N = dot(n, V) < 0.0 ? -n : n;
    }
#endif
    vec3 L = normalize(kKeyDirection);
    vec3 H = normalize(L + V);
    float diffuse = max(dot(N, L), 0.0);
    float nv = max(dot(N, V), 0.0);
    // Light bounced from below too, so undersides stay readable.
    vec3 ambient = mix(vec3(0.42, 0.38, 0.48), kZenith * 0.95, N.y * 0.5 + 0.5) * 0.5;
    float gloss = clamp(uGlossiness, 0.0, 1.0);
    float metal = clamp(uMetallic, 0.0, 1.0);
    vec3 color;
#if SHADING == 2
    // Gem: a body colour that varies per facet, the environment mirrored in
    // it (more with metal and gloss, and at grazing angles), and sparkles.
    float facetId = Hash(floor(facet * 9.0 + 9.0));
    vec3 body = base.rgb * (0.30 + 0.55 * diffuse + 0.35 * facetId) + ambient * base.rgb * 0.6;
    vec3 reflection = Environment(reflect(-V, N)) * mix(vec3(1.0), base.rgb * 1.3, metal);
    float fresnel = pow(1.0 - nv, 3.0);
    float mirror = clamp(0.12 + 0.45 * metal * (0.4 + gloss) + 0.55 * fresnel, 0.0, 0.9);
    color = mix(body, reflection, mirror);
    float shininess = mix(12.0, 220.0, gloss);
    color += vec3(pow(max(dot(N, H), 0.0), shininess) * mix(0.25, 1.6, gloss));
    float twinkle = pow(0.5 + 0.5 * sin(uTime * 2.7 + facetId * 57.0), 30.0);
    color += vec3(1.0, 0.97, 0.9) * twinkle * step(0.72, facetId) * (0.3 + gloss);
#elif SHADING == 3
    // Grain from two crossed planes of noise: no seams, no 3-D cost.
    float grain = 0.5 * Noise(vLocal * 9.0) + 0.5 * Noise(vLocal.zyx * 9.0 + vec3(3.1, 1.7, 0.0));
    vec3 albedo = base.rgb * (0.72 + 0.45 * grain);
    color = albedo * (ambient + 0.85 * diffuse);
    color += vec3(pow(max(dot(N, H), 0.0), 10.0) * 0.08);
#elif SHADING == 4
    vec3 reflection = Environment(reflect(-V, N));
    color = base.rgb * (ambient * 0.7 + 0.45 * diffuse) + reflection * base.rgb * 0.45;
    color += vec3(pow(max(dot(N, H), 0.0), 60.0) * 0.7);
#else
    color = base.rgb * (ambient + 0.8 * diffuse);
    color += vec3(pow(max(dot(N, H), 0.0), 24.0) * 0.12);
#endif
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 toLight = uLightPosition[i] - vWorld;
        float d = length(toLight);
        float reach = clamp(1.0 - d / max(uLightRange[i], 0.001), 0.0, 1.0);
        vec3 l = toLight / max(d, 0.0001);
        float lit = max(dot(N, l), 0.0) * reach * reach;
        color += uLightColor[i] * (base.rgb * 0.35 * lit + vec3(pow(max(dot(N, normalize(l + V)), 0.0), 40.0)) * 0.25 * reach);
    }
    if (uHasSplash) {
        // Dirt: the mask's colour over the surface, its alpha the coverage.
        vec4 dirt = texture(uSplashTex, vUv);
        vec3 dirtLit = dirt.rgb * (0.55 + 0.55 * diffuse) + ambient * dirt.rgb * 0.3;
        color = mix(color, dirtLit, dirt.a);
    }
    fragColor = vec4(color, base.a);
#endif
}
)";

// Particles and sprites: quads given in world space, each corner with one
// pair of coordinates passed on (the corner of a particle's shape, or a
// sprite's texture coordinate) and, for particles, a colour (sprites leave
// that attribute off).
inline constexpr const char* kWorldQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCoord;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCoord;
out vec4 vColor;
void main() {
    vCoord = aCoord;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shapes a particle by scaling its alpha from the distance to the quad's centre, with corners at
// plus and minus 1 in mind. The soft disc squares its falloff: at r = 0.5 alpha is 0.25, and from
// r = 1 on it is 0, so the quad's corners do not show. The star is two thin spikes along the axes
// plus a round core that ends at r = 1 / 2.2, about 0.45: at (0.5, 0) the spike gives 0.5, at
// (0.5, 0.5) nothing is left. Other shape numbers fall back to the disc. Colour is not multiplied
// by alpha here, so the blend function has to do it.
inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCoord;
in vec4 vColor;
uniform int uShape;  // 0 soft disc, 1 hard square (confetti), 2 star (sparkle)
out vec4 fragColor;
void main() {
    vec2 corner = vCoord;
    float r = length(corner);
    float a;
    if (uShape == 1) {
        a = 1.0;
    } else if (uShape == 2) {
        vec2 q = abs(corner);
        float star = max(1.0 - (q.x * 6.0 + q.y), 1.0 - (q.y * 6.0 + q.x));
        a = clamp(max(star, 1.0 - r * 2.2), 0.0, 1.0);
    } else {
        a = clamp(1.0 - r, 0.0, 1.0);
        a *= a;
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Sprites (drawn with kWorldQuadVertex): a layer's mask ("_SplashTex")
// scales its coverage by the mask's strongest channel.
inline constexpr const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 vCoord;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uSplashTex;
uniform bool uHasSplash;
out vec4 fragColor;
void main() {
    vec4 c = uColor * texture(uMainTex, vCoord);
    if (uHasSplash) {
        vec3 m = texture(uSplashTex, vCoord).rgb;
        c.a *= max(m.r, max(m.g, m.b));
    }
    fragColor = c;
}
)";

// Screen-space quads in pixels (origin bottom-left): rounded rectangles with
// an antialiased or blurred edge, textured or plain; used by the UI and the
// backdrop gradient. Culling must be off for these (see the renderer).
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;     // x, y, width, height in pixels
uniform vec4 uUvRect;   // u0, v0, u1, v1
uniform vec2 uScreen;
uniform float uDepth;   // 0 for the UI; 1, the far plane, for a backdrop behind the meshes
out vec2 vLocal;
out vec2 vUv;
out vec2 vCorner;
void main() {
    vLocal = aCorner * uRect.zw;
    vUv = mix(uUvRect.xy, uUvRect.zw, aCorner);
    vCorner = aCorner;
    vec2 p = uRect.xy + vLocal;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, uDepth, 1.0);
}
)";

// RoundBox is a signed distance in pixels, negative inside: at the centre of a 100 by 40 box with
// radius 10 it gives -20, the way to the nearest edge. The crisp edge turns it into coverage over
// one pixel, 1 at half a pixel inside and 0 at half a pixel outside. The blur first shrinks the
// box by uSoftness, so it fades to 0 at the quad's own border; a caller that wants blur outside a
// shape must enlarge the rect. The radius is capped at half the shorter side, which makes a pill.
// uClipX cuts without squeezing the texture or the rounding.
inline constexpr const char* kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
in vec2 vCorner;
uniform vec4 uRect;
uniform vec4 uColor;
uniform vec4 uColorBottom;   // vertical gradient: uColor at the top
uniform bool uTextured;
uniform sampler2D uTexture;
uniform float uRadius;
uniform float uSoftness;     // 0: a crisp antialiased edge; > 0: a blur of that many pixels
uniform float uClipX;        // pixels from the left that are drawn (fill amount)
out vec4 fragColor;

float RoundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    if (vLocal.x > uClipX) discard;
    vec2 halfSize = uRect.zw * 0.5;
    float r = min(uRadius, min(halfSize.x, halfSize.y));
    float coverage;
    if (uSoftness > 0.0) {
        float d = RoundBox(vLocal - halfSize, halfSize - vec2(uSoftness), max(r - uSoftness, 0.0));
        coverage = 1.0 - smoothstep(-uSoftness, uSoftness, d);
    } else {
        coverage = clamp(0.5 - RoundBox(vLocal - halfSize, halfSize, r), 0.0, 1.0);
    }
    vec4 c = mix(uColorBottom, uColor, vCorner.y);
    if (uTextured) c *= texture(uTexture, vUv);
    fragColor = vec4(c.rgb, c.a * coverage);
}
)";

}  // namespace platform::shaders
