// The shader programs of the device: the fixed-function vertex and pixel pipeline of the
// game's subset (pre-transformed or transformed vertices, one directional light, stage 0).
// The general program does it all, choosing by uniforms at every vertex and pixel; a
// specialised program does what one combination of the device's states needs, with the same
// formulas in the same order, and reads only the attributes and varyings it uses.
#pragma once
#include <cstdint>
#include <string>

namespace plat::gl {

// What a specialised program is made for. Fields that do not matter to the combination are
// zero (Normalized), so that combinations that draw alike share one program.
struct ProgramKey {
  bool preTransformed = false;  // x, y in frame pixels (never lit)
  uint8_t colorSource = 0;      // 0: vertex diffuse, 1: lighting, 2: white
  bool lightOn = false;         // lighting: the light adds its diffuse part
  bool materialPerVertex = false;  // lighting: diffuse (= ambient) and emissive from the vertex
  bool flat = false;            // the first vertex's colour over the whole triangle
  bool textured = false;        // stage 0 has a texture
  // Stage 0 with a texture: the operations (disable, select arg 1, select arg 2, modulate)
  // and their arguments (texture, else diffuse).
  uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;

  ProgramKey Normalized() const;
  // Distinct for distinct normalised keys.
  uint32_t Packed() const;
  bool operator==(const ProgramKey&) const = default;
};

std::string SpecializedVertexShader(const ProgramKey& key);
std::string SpecializedFragmentShader(const ProgramKey& key);

// Vertex attribute locations.
enum : unsigned { kAttrPosition = 0, kAttrNormal = 1, kAttrDiffuse = 2, kAttrTexCoord = 3,
                  // The numbers must match the layout(location) literals in the vertex shader
                  // below, which doesn't read this enum. Locations 4 and 5 count only for lit
                  // vertices (uColorSource 1) with uMaterialPerVertex set.
                  kAttrMatDiffuse = 4, kAttrMatEmissive = 5 };

// Both position branches put the top row at NDC y = -1. With a 640-wide frame, pre-transformed x =
// 0 gives 0.5 * 2 / 640 - 1 = -0.9984, the centre of the first column. Multiplying by w there
// cancels GL's divide but keeps interpolation perspective-correct; a stored w of 0 counts as 1.
// The transformed branch adds c.w / size because half a pixel is 1 / size in NDC. Lit alpha comes
// from uMatDiffuse even with per-vertex materials, and a scaled uNormalMatrix changes the
// brightness. Colours are clamped per vertex, before interpolation.
inline const char* const kFixedFunctionVs = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec2 aTexCoord;
layout(location = 4) in vec3 aMatDiffuse;   // with uMaterialPerVertex: the material's colours
layout(location = 5) in vec3 aMatEmissive;

uniform bool uPreTransformed;  // x, y in frame pixels, z depth 0..1, w = 1/w
uniform vec2 uFrameSize;
uniform mat4 uWorldViewProj;   // row-vector matrix uploaded as it is: acts as M^T * v
uniform mat3 uNormalMatrix;    // inverse transpose of world x view, for column normals
uniform int uColorSource;      // 0: vertex diffuse, 1: lighting, 2: white
uniform bool uLightOn;
uniform vec3 uLightDir;        // camera space: the way the light travels
uniform vec4 uLightDiffuse;
uniform vec4 uAmbient;         // global ambient + the light's ambient
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform bool uMaterialPerVertex;  // diffuse (= ambient) and emissive from the vertex

out vec4 vColor;
flat out vec4 vFlatColor;
out vec2 vTexCoord;

void main() {
  if (uPreTransformed) {
    // Pixel centres sit on integer coordinates: half a pixel right and down of GL's. The
    // frame is stored top row first (GL row 0 is the top of the screen).
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x + 0.5) * 2.0 / uFrameSize.x - 1.0,
                    (aPosition.y + 0.5) * 2.0 / uFrameSize.y - 1.0);
    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
  } else {
    vec4 c = uWorldViewProj * vec4(aPosition.xyz, 1.0);
    c.x += c.w / uFrameSize.x;
    c.y = c.w / uFrameSize.y - c.y;  // y down the screen, top row first
    c.z = 2.0 * c.z - c.w;  // depth 0..1 of clip space onto GL's -1..1
    gl_Position = c;
  }
  vec4 color;
  if (uColorSource == 1) {
    vec3 matDiffuse = uMaterialPerVertex ? aMatDiffuse : uMatDiffuse.rgb;
    vec3 matAmbient = uMaterialPerVertex ? aMatDiffuse : uMatAmbient.rgb;
    vec3 matEmissive = uMaterialPerVertex ? aMatEmissive : uMatEmissive.rgb;
    vec3 rgb = matEmissive + uAmbient.rgb * matAmbient;
    if (uLightOn) {
      vec3 n = uNormalMatrix * aNormal;  // not renormalised
      rgb += max(dot(n, -uLightDir), 0.0) * uLightDiffuse.rgb * matDiffuse;
    }
    color = vec4(rgb, uMatDiffuse.a);
  } else if (uColorSource == 0) {
    color = aDiffuse;
  } else {
    color = vec4(1.0);
  }
  color = clamp(color, 0.0, 1.0);
  vColor = color;
  vFlatColor = color;
  vTexCoord = aTexCoord;
}
)";

// The in names must match the vertex shader's outs. Both colour versions arrive, so uFlat switches
// shading without another program; the flat one comes from a single vertex of the triangle. The
// colour and alpha stages each compute a full vec4, then rgb is taken from the first and a from
// the second. With uColorOp 4 and arguments 2 and 0, texture red 0.5 and diffuse red 0.8 give 0.4.
// An op outside 2 to 4 yields diffuse.
inline const char* const kFixedFunctionFs = R"(#version 330 core
in vec4 vColor;
flat in vec4 vFlatColor;
in vec2 vTexCoord;

uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform bool uFlat;
uniform int uColorOp, uColorArg1, uColorArg2;
uniform int uAlphaOp, uAlphaArg1, uAlphaArg2;

out vec4 fragColor;

// Ops: 1 disable, 2 select arg 1, 3 select arg 2, 4 modulate. Args: 2 texture, else diffuse.
vec4 Arg(int arg, vec4 tex, vec4 diffuse) { return arg == 2 ? tex : diffuse; }
vec4 Op(int op, vec4 a1, vec4 a2, vec4 diffuse) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  return diffuse;
}

void main() {
  vec4 diffuse = uFlat ? vFlatColor : vColor;
  if (!uHasTexture) {
    // An empty stage passes the diffuse colour through.
    fragColor = diffuse;
    return;
  }
  vec4 tex = texture(uTexture, vTexCoord);
  vec4 c = Op(uColorOp, Arg(uColorArg1, tex, diffuse), Arg(uColorArg2, tex, diffuse), diffuse);
  vec4 a = Op(uAlphaOp, Arg(uAlphaArg1, tex, diffuse), Arg(uAlphaArg2, tex, diffuse), diffuse);
  fragColor = vec4(c.rgb, a.a);
}
)";

}  // namespace plat::gl
