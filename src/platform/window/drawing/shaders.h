// The window's shaders, GLSL ES 3.00. Meshes light themselves with a fixed
// key, fill and rim light, a studio cube map and up to four scene lights; gems and
// rocks take their facet normals from screen derivatives, so a mesh needs no
// normals to look cut. Nothing here reads files.
#pragma once

namespace platform::shaders {

// Passes each vertex on in two spaces. The world position feeds the lighting and the screen
// derivatives from which the fragment shader builds its facet normals, while the untouched local
// position anchors grain, sparkles and grime to the object, so they turn with it. The normal goes
// out unnormalised, since interpolation would shorten it anyway, and the fragment shader
// normalises it, reading it only when uHasNormals is set. Locations 0, 1 and 2 have to agree with
// the vertex layout of the uploaded meshes. The version directive must open the string, so nothing
// may come before it, not even a line break.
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

// Compiled once per shading model: the renderer puts "#version 300 es",
// "#define SHADING n" (0 unlit, 1 lit, 2 gem, 3 rock, 4 metal) and
// "#define GEM_PASS n" in front (for gems 1 draws the far side, 2 the near
// side over it; 0 the whole stone in one pass, and for every other model).
// A gem's material asks for the two passes with "_FarSide" 1.
// Light comes from a studio set-up: a warm key up and left, a cool fill on
// the right and a rim behind the subject, the same three the studio cube map
// ("uStudio", see studio_environment.h) shows as panels, so what a surface
// mirrors agrees with how it is lit.
inline constexpr const char* kMeshFragmentBody = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLocal;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uSplashTex;
uniform samplerCube uStudio;
uniform bool uHasSplash;
uniform bool uHasNormals;
uniform float uMetallic;
uniform float uGlossiness;
uniform float uSatin;    // metals: how much of the mirror is scattered
uniform vec3 uCameraPosition;
uniform float uTime;
uniform int uLightCount;
uniform vec3 uLightPosition[4];
uniform vec3 uLightColor[4];
uniform float uLightRange[4];
uniform vec3 uInside;    // gems: a point inside the stone, world space
out vec4 fragColor;

const vec3 kKey = vec3(-0.50, 0.72, -0.48);   // towards the lights (unit length)
const vec3 kFill = vec3(0.79, 0.30, -0.53);
const vec3 kRim = vec3(0.05, 0.35, 0.94);
const vec3 kKeyColor = vec3(1.00, 0.94, 0.84);
const vec3 kFillColor = vec3(0.42, 0.50, 0.66);
const vec3 kRimColor = vec3(0.95, 0.95, 1.00);

vec3 Studio(vec3 d) { return texture(uStudio, d).rgb * 2.0; }

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// Value noise of a solid, blended over the eight lattice points round x:
// grain without streaks on a surface at any angle. (Planes of noise projected
// through the solid streaked every surface along the projection, and so did
// the float hash above at a lattice's whole numbers.) The hash mixes 32-bit
// integers, asked for as highp: a fragment shader's default is mediump.
float LatticeHash(vec3 cell) {
    highp uvec3 q = uvec3(cell + 4096.0) * uvec3(0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du);
    highp uint n = q.x ^ (q.y >> 3) ^ (q.z << 5) ^ q.y ^ q.z;
    n = (n ^ (n >> 15)) * 0x2C1B3C6Du;
    n ^= n >> 13;
    return float(n >> 8) * (1.0 / 16777216.0);
}

float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    vec2 e = vec2(1.0, 0.0);
    float a = mix(mix(LatticeHash(i), LatticeHash(i + e.xyy), f.x),
                  mix(LatticeHash(i + e.yxy), LatticeHash(i + e.xxy), f.x), f.y);
    float b = mix(mix(LatticeHash(i + e.yyx), LatticeHash(i + e.xyx), f.x),
                  mix(LatticeHash(i + e.yxx), LatticeHash(i + e.xxx), f.x), f.y);
    return mix(a, b, f.z);
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
#if SHADING == 0
    fragColor = base;
#else
    vec3 V = normalize(uCameraPosition - vWorld);
    vec3 facet = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#if SHADING == 2
    // Two passes: the far side of the stone first, then the near side over
    // it. A convex stone's face is near when its outward normal (away from
    // a point inside) looks at the eye; each pass drops the other side's
    // pixels before any light is weighed.
#if GEM_PASS != 0
    bool nearSide = dot(facet, vWorld - uInside) * dot(facet, V) > 0.0;
    if (nearSide == (GEM_PASS == 1)) discard;
#endif
#endif
    if (dot(facet, V) < 0.0) facet = -facet;
    vec3 N = facet;
#if SHADING == 1 || SHADING == 3 || SHADING == 4
    if (uHasNormals) {
        vec3 n = normalize(vNormal);
        N = dot(n, V) < 0.0 ? -n : n;
#if SHADING == 3
        // A rock's small facets would read as square texels: its rounded
        // normal carries the light, the facet only a hint of chiselling.
        N = normalize(mix(N, facet, 0.25));
#endif
    }
#endif
    float nv = max(dot(N, V), 0.0);
    float key = max(dot(N, kKey), 0.0);
    float fill = max(dot(N, kFill) * 0.6 + 0.4, 0.0);
    float rim = pow(1.0 - nv, 3.0) * max(dot(N, kRim) + 0.6, 0.0);
    vec3 R = reflect(-V, N);
    // Light bounced from below too, so undersides stay readable.
    vec3 ambient = mix(vec3(0.30, 0.27, 0.36), vec3(0.52, 0.60, 0.78), N.y * 0.5 + 0.5) * 0.55;
    vec3 diffuseLight = ambient + kKeyColor * key * 0.75 + kFillColor * fill * 0.38;
    float gloss = clamp(uGlossiness, 0.0, 1.0);
    float metal = clamp(uMetallic, 0.0, 1.0);
    float alpha = base.a;
    vec3 color;
#if SHADING == 2
    // Gem. The light seen in a cut stone has gone in through one facet,
    // bounced off the far ones and come out again. In one pass each facet
    // (by its normal's hash, broken into the wedges and rings of the stone's
    // frame) sends the eye to another part of the studio, given a hue of its
    // own (fire), tinted by the gem's body colour. In two passes the far
    // facets are drawn first with that light, seen through the near ones,
    // which mirror the studio by Fresnel's law over them; small glints flash
    // where a facet's tilt brings the key light into the eye.
    // (One hash spread over three axes, and the fire as a hue per facet
    // rather than three looks: a software renderer pays per pixel.)
    vec3 tint = base.rgb;
    float fresnel = 0.10 + 0.90 * pow(1.0 - nv, 4.0);
    vec3 body = vec3(0.0);
#if GEM_PASS != 2
    {
        float facetHash = Hash(floor(facet * 7.0 + 7.0));
        float wedge = floor(atan(vLocal.z, vLocal.x) * 2.5465);  // 16 wedges round the axis
        float ring = floor(length(vLocal.xz) * 5.0);
        float innerHash = fract(facetHash * 5.31 + Hash(vec3(wedge, ring, 3.7)));
        vec3 tilt = fract(innerHash * vec3(13.17, 71.31, 37.73)) - 0.5;
        // Inside the far side the eye meets the facet from within: it
        // bounces straight off it (no way out at such angles).
#if GEM_PASS == 1
        vec3 T = -V;
#else
        vec3 T = refract(-V, N, 0.41);
#endif
        vec3 bounce = reflect(T, normalize(-N + tilt * 2.1));
        vec3 hue = clamp(abs(fract(tilt.z + vec3(0.5, 0.83, 0.17)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
        vec3 through = Studio(bounce) * mix(vec3(1.0), hue * 1.6, 0.35 * smoothstep(0.1, 0.45, abs(tilt.x)));
        // A cut stone is bright and dark facets side by side, and the light
        // in each runs across it as the stone turns: evenly lit facets read
        // as flat patches of paint.
        float facetLight = (0.5 + 0.85 * fract(innerHash * 3.71)) *
                           (0.8 + 0.3 * sin(dot(vLocal, tilt * 9.0) + innerHash * 6.2832));
        body = through * tint * tint * 1.25 * facetLight + tint * 0.05;
    }
#endif
#if GEM_PASS == 1
    // The far side, seen through the stone: darker where it slants away.
    color = body * (0.75 + 0.25 * nv);
#else
    {
        vec3 mirror = Studio(R) * mix(vec3(1.0), tint, metal * 0.5);
        vec3 shine = kKeyColor * pow(max(dot(R, kKey), 0.0), 320.0) * 3.5 + kRimColor * rim * 0.35;
        color = mix(body, mirror, fresnel) + shine;
        // Pinpoint sparkles fixed on the stone: each lights as its own tilt
        // turns the key light to the eye, so they flash as the gem turns.
        vec3 p = vLocal * 16.0;
        vec3 spot = floor(p);
        float spotHash = Hash(spot);
        vec3 g = fract(spotHash * vec3(17.31, 43.13, 91.7)) - 0.5;
        float glint = pow(max(dot(normalize(N + g * 1.1), normalize(kKey + V)), 0.0), 24.0);
        float dotShape = max(1.0 - length(fract(p) - 0.5) * 2.6, 0.0);
        vec3 sparkle = vec3(1.0, 0.98, 0.93) * glint * dotShape * dotShape * step(0.55, fract(spotHash * 7.77)) * (8.0 + 4.0 * gloss);
        color += sparkle;
#if GEM_PASS == 2
        {
            // Over the far side: the mirror by Fresnel's law, the glints on
            // top, and the body shows through the rest.
            vec3 over = mirror * fresnel + shine + sparkle;
            alpha = clamp(fresnel + dot(shine + sparkle, vec3(0.33)), 0.0, 1.0) * base.a;
            color = over / max(alpha, 0.001);
        }
#endif
    }
#endif
#elif SHADING == 3
    // Rock, or with glossiness the face a grinder has just cut: the same
    // stone ground smooth, paler and with a faint sheen.
    float coarse = 0.5 + 0.7 * (Noise(vLocal * 7.0) - 0.5);
    // Specks finer than a pixel would flicker as the stone turns: they fade
    // to their average as they shrink, as a mipmapped picture would.
    float speckCells = length(fwidth(vLocal * 41.0));
    float speck = mix(0.5, Noise(vLocal * 41.0 + vec3(5.3, 1.7, 9.1)), clamp(1.6 - 1.2 * speckCells, 0.0, 1.0));
    float rough = 1.0 - 0.8 * gloss;
    float grain = (0.7 * coarse + 0.3 * speck - 0.5) * rough;
    vec3 albedo = base.rgb * (0.95 + 0.9 * grain) * (1.0 + 0.28 * gloss);
    color = albedo * diffuseLight;
    color += kRimColor * rim * 0.12 * base.rgb;
    color += kKeyColor * pow(max(dot(R, kKey), 0.0), mix(8.0, 40.0, gloss)) * mix(0.06, 0.35, gloss);
    color += Studio(R) * 0.14 * gloss * (0.4 + 0.6 * pow(1.0 - nv, 2.0));
#elif SHADING == 4
    // Metal: mostly the studio mirrored in its own colour, a sharp glint of the key.
    vec3 mirror = Studio(R);
    // Satin (struck gold): the face scatters what it mirrors, so a coin
    // turned to the studio's dark floor still shows warm metal, and its
    // glints spread wider and softer, so the small facets of its
    // engraving shade as one relief instead of flashing pixel by pixel.
    float satin = clamp(uSatin, 0.0, 1.0);
    mirror = mix(mirror, (Studio(N) + Studio(R)) * 0.3 + vec3(0.5, 0.45, 0.38), satin * 0.7);
    color = mix(base.rgb * diffuseLight * 0.55, base.rgb * (0.3 + 0.25 * key), satin * 0.6) + mirror * base.rgb * 0.8;
    color += kKeyColor * pow(max(dot(R, kKey), 0.0), mix(90.0, 20.0, satin)) * mix(1.2, 0.4, satin);
    // A glint that runs over a coin as it turns in its flight.
    color += kKeyColor * pow(max(dot(R, kFill), 0.0), mix(220.0, 40.0, satin)) * mix(2.0, 0.7, satin);
    color += kRimColor * rim * 0.3 * base.rgb;
#else
    color = base.rgb * diffuseLight;
    color += kKeyColor * pow(max(dot(R, kKey), 0.0), 24.0) * 0.14;
    color += kRimColor * rim * 0.22 * base.rgb;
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
    // (A gem's far side is seen through its polished near side: clean.)
#if GEM_PASS != 1
    if (uHasSplash) {
        vec4 dirt = texture(uSplashTex, vUv);
#if SHADING == 2
        // Grime on a gem: a rough crust, not a coat of paint. Its grain is
        // fixed on the stone, so it turns with it; the crust's edge frays
        // with that grain and fades, and it lies thicker and darker along
        // a scraped edge, where the pad has pushed it up into a lip.
        // (A cleaned texel is zero in every channel, so near one the
        // filtered colour is darkened by as much as the alpha falls: it is
        // divided back out, so edges keep the dirt's hue.)
        float grain = Noise(vLocal * 46.0);
        float clump = Noise(vLocal * 11.0 + vec3(3.1, 7.7, 1.3));
        float cover = smoothstep(0.08, 0.6, dirt.a + (grain - 0.5) * 0.22);
        float lip = 1.0 - smoothstep(0.42, 0.62, dirt.a);
        vec3 grime = min(dirt.rgb * (0.78 / max(dirt.a, 0.05)), vec3(1.0)) * mix(0.72, 1.1, grain) * mix(0.8, 1.08, clump);
        grime *= 1.0 - 0.45 * lip * cover;
        // Crust in the studio's light, its bumps catching the key a little.
        vec3 dirtLit = grime * (diffuseLight * (0.7 + 0.35 * grain) + 0.06) + kRimColor * rim * 0.06;
        // Round the crust a haze of dust two texels wide: the cleaned stone
        // comes out of the grime through a soft film, not a cut edge.
        vec2 reach = 2.0 / vec2(textureSize(uSplashTex, 0));
        float haze = texture(uSplashTex, vUv + reach).a + texture(uSplashTex, vUv - reach).a +
                     texture(uSplashTex, vUv + vec2(reach.x, -reach.y)).a + texture(uSplashTex, vUv + vec2(-reach.x, reach.y)).a;
        haze = smoothstep(0.0, 2.4, haze) * (1.0 - cover) * 0.45;
        color = mix(mix(color, dirtLit, cover), dirtLit * 1.2, haze);
        cover += haze;
#else
        // Dirt: the mask's colour over the surface, its alpha the coverage.
        // Bilinear coverage through a smooth step draws round edges where
        // the mask's texels would show as steps.
        float cover = smoothstep(0.2, 0.8, dirt.a);
        vec3 dirtLit = dirt.rgb * (diffuseLight * 0.8 + 0.1) + kRimColor * rim * 0.08;
        color = mix(color, dirtLit, cover);
#endif
#if GEM_PASS == 2
        alpha = mix(alpha, base.a, cover);
#endif
    }
#endif
    fragColor = vec4(color, alpha);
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

// Cuts the particle's shape out of its quad through alpha alone; the colour passes unchanged. The
// corner runs from -1 to 1, so r is 0 in the middle and 1 at the middle of a side. The soft disc
// squares its falloff: r 0.5 gives 0.25, and past r 1 the clamp keeps the quad's corners empty.
// The star joins two thin diamonds along the axes with a small round core: at (0.5, 0) it gives
// 0.5, while at (0.5, 0.5) all terms are negative and it gives 0. The uShape numbers are chosen in
// DrawParticles.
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

// RoundBox gives the signed distance in pixels to a rounded rectangle, negative inside. A crisp
// edge turns it into a ramp one pixel wide: distance -0.5 gives full coverage, 0 gives half and
// 0.5 none. For a blur the box is first drawn in by uSoftness on each side, so a softness of 8
// fades out just as it reaches the side of the quad, with no hard cut there. The radius is held to
// half the shorter side, where the ends become semicircles. Both gradient colours count even for a
// plain fill, so they must be equal for an even one.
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
