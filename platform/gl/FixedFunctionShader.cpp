/*
 * Writes GLSL 3.30 source for one fixed choice of vertex kind, lighting and texture stage, leaving
 * out the inputs that choice rules out. A ProgramKey is first reduced to a normal form, where
 * choices that cannot affect the result hold fixed values. Packed turns that form into an integer
 * and both generators build their text from it, so keys with equal integers give the same pair of
 * shaders. The two texts must agree on vColor and vTexCoord, which each derives from the same
 * normalised fields.
 */
#include "platform/gl/FixedFunctionShader.h"

namespace plat::gl {

namespace {

// Stage values as the general program reads them: ops other than select and modulate act as
// disable, arguments other than the texture are the diffuse colour.
constexpr uint8_t kDisable = 1, kSelectArg1 = 2, kSelectArg2 = 3, kModulate = 4, kTexture = 2, kDiffuse = 0;

uint8_t NormalOp(uint8_t op) { return op == kSelectArg1 || op == kSelectArg2 || op == kModulate ? op : kDisable; }
uint8_t NormalArg(uint8_t arg) { return arg == kTexture ? kTexture : kDiffuse; }

// An operation's arguments that it reads; the others are zero.
void NormalStage(uint8_t* op, uint8_t* arg1, uint8_t* arg2) {
  *op = NormalOp(*op);
  *arg1 = *op == kSelectArg1 || *op == kModulate ? NormalArg(*arg1) : 0;
  *arg2 = *op == kSelectArg2 || *op == kModulate ? NormalArg(*arg2) : 0;
}

// The GLSL of one stage operation on the vec4s `tex` and `diffuse`, as the general program's
// Op(Arg(arg1), Arg(arg2)) computes it.
std::string StageExpr(uint8_t op, uint8_t arg1, uint8_t arg2) {
  auto arg = [](uint8_t a) { return a == kTexture ? "tex" : "diffuse"; };
  std::string e;
  switch (op) {
    case kSelectArg1: return arg(arg1);
    case kSelectArg2: return arg(arg2);
    case kModulate:
      // The parentheses matter because the caller appends .rgb or .a, which would otherwise bind
      // to the second operand alone.
      e.append("(").append(arg(arg1)).append(" * ").append(arg(arg2)).append(")");
      return e;
    default: return "diffuse";
  }
}

}  // namespace

// Normalising twice changes nothing, so raw and normalised keys are both accepted. The colour
// source is settled first because later lines clear fields by its final value: pre-transformed
// with source 1 and lightOn becomes source 0, then loses lightOn.
ProgramKey ProgramKey::Normalized() const {
  ProgramKey k = *this;
  if (k.preTransformed && k.colorSource == 1) k.colorSource = 0;  // never lit
  if (k.colorSource > 2) k.colorSource = 2;
  if (k.colorSource != 1) k.lightOn = k.materialPerVertex = false;
  if (k.colorSource == 2) k.flat = false;  // one colour: nothing to interpolate
  if (k.textured) {
    NormalStage(&k.colorOp, &k.colorArg1, &k.colorArg2);
    NormalStage(&k.alphaOp, &k.alphaArg1, &k.alphaArg2);
  } else {
    k.colorOp = k.colorArg1 = k.colorArg2 = k.alphaOp = k.alphaArg1 = k.alphaArg2 = 0;
  }
  return k;
}

// The fields fill 21 bits, first one highest. Normalised values fit their widths (source up to 2,
// operations up to 4, arguments up to 2); a larger value would be masked and could make different
// keys collide.
uint32_t ProgramKey::Packed() const {
  const ProgramKey k = Normalized();
  uint32_t p = 0;
  auto put = [&p](uint32_t value, int bits) { p = (p << bits) | (value & ((1u << bits) - 1)); };
  put(k.preTransformed, 1);
  put(k.colorSource, 2);
  put(k.lightOn, 1);
  put(k.materialPerVertex, 1);
  put(k.flat, 1);
  put(k.textured, 1);
  put(k.colorOp, 3);
  put(k.colorArg1, 2);
  put(k.colorArg2, 2);
  put(k.alphaOp, 3);
  put(k.alphaArg1, 2);
  put(k.alphaArg2, 2);
  return p;
}

std::string SpecializedVertexShader(const ProgramKey& key) {
  const ProgramKey k = key.Normalized();
  const bool lit = k.colorSource == 1, diffuse = k.colorSource == 0, colored = k.colorSource != 2;
  std::string s = "#version 330 core\nlayout(location = 0) in vec4 aPosition;\n";
  if (lit && k.lightOn) s += "layout(location = 1) in vec3 aNormal;\n";
  if (diffuse) s += "layout(location = 2) in vec4 aDiffuse;\n";
  if (k.textured) s += "layout(location = 3) in vec2 aTexCoord;\n";
  // Needed even with the light off, since aMatDiffuse also serves as the ambient colour.
  if (lit && k.materialPerVertex)
    s += "layout(location = 4) in vec3 aMatDiffuse;\nlayout(location = 5) in vec3 aMatEmissive;\n";
  s += "uniform vec2 uFrameSize;\n";
  if (!k.preTransformed) s += "uniform mat4 uWorldViewProj;\n";
  if (lit) {
    if (k.lightOn) s += "uniform mat3 uNormalMatrix;\nuniform vec3 uLightDir;\nuniform vec4 uLightDiffuse;\n";
    // uMatDiffuse stays declared with per-vertex materials because vColor takes its alpha from it.
    s += "uniform vec4 uAmbient;\nuniform vec4 uMatDiffuse;\n";
    if (!k.materialPerVertex) s += "uniform vec4 uMatAmbient;\nuniform vec4 uMatEmissive;\n";
  }
  if (colored) s += std::string(k.flat ? "flat " : "") + "out vec4 vColor;\n";
  if (k.textured) s += "out vec2 vTexCoord;\n";
  s += "void main() {\n";
  if (k.preTransformed) {
    // Multiplying by w cancels the later perspective divide but keeps interpolation
    // perspective-correct. The 0.5 puts whole coordinates on pixel centres: at width 640, x = 0
    // gives 1/640 - 1.
    s +=
        "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
        "  vec2 ndc = vec2((aPosition.x + 0.5) * 2.0 / uFrameSize.x - 1.0,\n"
        "                  (aPosition.y + 0.5) * 2.0 / uFrameSize.y - 1.0);\n"
        "  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n";
  } else {
    // After the divide, c.w / uFrameSize amounts to half a pixel. Negating y puts the top of the
    // picture at -1, as in the pre-transformed branch, and z goes from 0..w to -w..w.
    s +=
        "  vec4 c = uWorldViewProj * vec4(aPosition.xyz, 1.0);\n"
        "  c.x += c.w / uFrameSize.x;\n"
        "  c.y = c.w / uFrameSize.y - c.y;\n"
        "  c.z = 2.0 * c.z - c.w;\n"
        "  gl_Position = c;\n";
  }
  if (lit) {
    const bool pv = k.materialPerVertex;
    s += std::string("  vec3 matDiffuse = ") + (pv ? "aMatDiffuse" : "uMatDiffuse.rgb") + ";\n";
    s += std::string("  vec3 matAmbient = ") + (pv ? "aMatDiffuse" : "uMatAmbient.rgb") + ";\n";
    s += std::string("  vec3 matEmissive = ") + (pv ? "aMatEmissive" : "uMatEmissive.rgb") + ";\n";
    s += "  vec3 rgb = matEmissive + uAmbient.rgb * matAmbient;\n";
    if (k.lightOn) {
      s +=
          "  vec3 n = uNormalMatrix * aNormal;\n"
          "  rgb += max(dot(n, -uLightDir), 0.0) * uLightDiffuse.rgb * matDiffuse;\n";
    }
    s += "  vColor = clamp(vec4(rgb, uMatDiffuse.a), 0.0, 1.0);\n";
  } else if (diffuse) {
    s += "  vColor = clamp(aDiffuse, 0.0, 1.0);\n";
  }
  if (k.textured) s += "  vTexCoord = aTexCoord;\n";
  s += "}\n";
  return s;
}

// The flat qualifier on vColor has to match the vertex shader's, or the program may not link.
std::string SpecializedFragmentShader(const ProgramKey& key) {
  const ProgramKey k = key.Normalized();
  const bool colored = k.colorSource != 2;
  std::string s = "#version 330 core\n";
  if (colored) s += std::string(k.flat ? "flat " : "") + "in vec4 vColor;\n";
  if (k.textured) s += "in vec2 vTexCoord;\nuniform sampler2D uTexture;\n";
  s += "out vec4 fragColor;\nvoid main() {\n";
  s += std::string("  vec4 diffuse = ") + (colored ? "vColor" : "vec4(1.0)") + ";\n";
  if (!k.textured) {
    s += "  fragColor = diffuse;\n";
  } else {
    s += "  vec4 tex = texture(uTexture, vTexCoord);\n";
    // Colour and alpha are separate operations: modulate of texture and diffuse with alpha
    // selecting the texture gives vec4((tex * diffuse).rgb, tex.a).
    s += "  fragColor = vec4(" + StageExpr(k.colorOp, k.colorArg1, k.colorArg2) + ".rgb, " +
         StageExpr(k.alphaOp, k.alphaArg1, k.alphaArg2) + ".a);\n";
  }
  s += "}\n";
  return s;
}

}  // namespace plat::gl
