// Vector, matrix and quaternion math: left-handed, row vectors (v * M), rows stored first.
#include "platform/Math.h"

#include <cmath>

namespace plat {

// Computes with vectors, matrices, quaternions and planes, keeping no state between calls. A new
// Matrix starts as the identity, so the builders write just the elements that differ. Transforms
// are chained through MatrixMultiply, whose left operand acts first; Vec3Project and Vec3Unproject
// chain world, view and projection that way, then go through Vec3TransformCoord. MatrixInverse and
// MatrixDeterminant share one cofactor expansion. QuaternionMultiply takes its operands in the
// same order as MatrixMultiply, so a chain of turns reads alike in both forms.
bool Matrix::operator==(const Matrix& o) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != o.m[r][c]) return false;
  return true;
}

// ---------------------------------------------------------------------------------------
// Vectors

float Vec3LengthSq(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float Vec3Length(const Vec3& v) { return std::sqrt(Vec3LengthSq(v)); }

Vec3 Vec3Normalize(const Vec3& v) {
  const float len = Vec3Length(v);
  // This also catches vectors so short that their squares underflow to 0; dividing by that length
  // would give infinities or NaN.
  if (len == 0.0f) return Vec3(0, 0, 0);
  return v / len;
}

float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order matters: x cross y is +z, (1,0,0) and (0,1,0) giving (0,0,1), and swapping the
// operands flips the sign.
Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// s is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range extrapolate
// along the line.
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s) { return a + (b - a) * s; }

// The point counts as (x, y, z, 1), so row 3, the translation, is added whole. The result is not
// divided by w, which lets BoxOutsideView test points behind the eye.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  return r;
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
  const Vec4 r = Vec3Transform(v, m);
  // A point on the eye plane (w = 0) has no projection; keep it finite rather than inf/NaN.
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  // A negative w is divided too: under a perspective matrix a point behind the eye comes out
  // mirrored in x and y. A caller that must tell the two apart needs w from Vec3Transform.
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The result is not renormalized: a matrix that scales by 2 doubles the length.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// With an 800 x 600 viewport at (0, 0), the projected point (0, 0) lands on pixel (400, 300) and
// (-1, 1) on the top left corner (0, 0).
Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                 const Matrix& world) {
  const Matrix wvp = MatrixMultiply(MatrixMultiply(world, view), projection);
  const Vec3 p = Vec3TransformCoord(v, wvp);
  // Clip space x, y in [-1, 1] to window pixels; window y grows downwards.
  return {static_cast<float>(vp.x) + (1.0f + p.x) * static_cast<float>(vp.width) * 0.5f,
          static_cast<float>(vp.y) + (1.0f - p.y) * static_cast<float>(vp.height) * 0.5f,
          vp.minZ + p.z * (vp.maxZ - vp.minZ)};
}

Vec3 Vec3Unproject(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                   const Matrix& world) {
  const Matrix wvp = MatrixMultiply(MatrixMultiply(world, view), projection);
  Matrix inv;
  // A singular product, such as one with a zero scale in world, yields the origin.
  if (!MatrixInverse(wvp, &inv)) return Vec3(0, 0, 0);
  const float depth = vp.maxZ - vp.minZ;
  Vec3 c;
  // Undoes the viewport step of Vec3Project: in an 800 wide viewport at 0, x = 400 gives 400 * 2 /
  // 800 - 1 = 0.
  c.x = (v.x - static_cast<float>(vp.x)) * 2.0f / static_cast<float>(vp.width) - 1.0f;
  c.y = 1.0f - (v.y - static_cast<float>(vp.y)) * 2.0f / static_cast<float>(vp.height);
  // A depth range of no thickness cannot be inverted; such points are taken at depth 0, the near
  // plane.
  c.z = depth != 0.0f ? (v.z - vp.minZ) / depth : 0.0f;
  return Vec3TransformCoord(c, inv);
}

// ---------------------------------------------------------------------------------------
// Matrices

Matrix MatrixIdentity() { return Matrix{}; }

// The comparison is exact, so a product that is the identity except for rounding does not count.
bool MatrixIsIdentity(const Matrix& m) { return m == Matrix{}; }

// The corners are tested before any division by w, so points behind the eye are not mirrored into
// view. False does not prove the box visible: its corners may lie outside different sides with no
// single side holding all eight.
bool BoxOutsideView(const Vec3& min, const Vec3& max, const Matrix& m) {
  // Each bit: the corners so far all lie outside that side (left, right, bottom, top, near, far).
  unsigned outside = 0x3F;
  // Stops early once no side has all corners so far outside it, since further corners cannot set a
  // bit again.
  for (int i = 0; i < 8 && outside; ++i) {
    // The low three bits of i choose max or min per axis, so 0 to 7 visits each corner: i = 5 is
    // (max.x, min.y, max.z).
    const Vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    const Vec4 p = Vec3Transform(c, m);
    // Across the screen a margin of 1 % of w (a device's half-pixel shift); in depth only
    // the rounding of the product, since z runs from 0 to w over the whole depth range.
    const float margin = 0.01f * std::fabs(p.w), depthMargin = 1e-5f * std::fabs(p.w);
    unsigned out = 0;
    if (p.x < -p.w - margin) out |= 1;
    if (p.x > p.w + margin) out |= 2;
    if (p.y < -p.w - margin) out |= 4;
    if (p.y > p.w + margin) out |= 8;
    if (p.z < -depthMargin) out |= 16;
    if (p.z > p.w + depthMargin) out |= 32;
    // A corner outside left and top (9) followed by one outside left alone (1) leaves 9 & 1 = 1,
    // so just left remains.
    outside &= out;
  }
  return outside != 0;
}

// The product is built in a separate matrix, so a caller may assign it back to an operand, as
// MatrixAffineTransformation does.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

Matrix MatrixTranspose(const Matrix& m) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  return r;
}

namespace {

// The cofactor expansion of a 4x4 matrix in double precision: the adjugate (transposed
// cofactors) into adj, the determinant returned.
double Adjugate(const Matrix& mat, double adj[4][4]) {
  double a[16];
  // Flattened by rows, so a[6] is m[1][2]. Widening to double here keeps the cancelling products
  // below from losing float precision.
  for (int i = 0; i < 16; ++i) a[i] = mat.m[i / 4][i % 4];
  double inv[16];
  // Each entry is a signed 3x3 minor, already stored transposed: inv[4], at row 1 column 0, is the
  // cofactor of a[1], at row 0 column 1. An index or sign changed here breaks both the inverse and
  // the determinant.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  for (int i = 0; i < 16; ++i) adj[i / 4][i % 4] = inv[i];
  // Expansion along the first row: inv[0], inv[4], inv[8] and inv[12] are the cofactors of a[0] to
  // a[3].
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float MatrixDeterminant(const Matrix& m) {
  double adj[4][4];
  return static_cast<float>(Adjugate(m, adj));
}

// The adjugate is complete before anything is written to out, so out may point at m itself. A null
// out just tests whether m can be inverted.
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant) {
  double adj[4][4];
  const double det = Adjugate(m, adj);
  // Written before the singular test, so the caller gets the determinant on failure as well.
  if (determinant) *determinant = static_cast<float>(det);
  // Only an exact zero counts as singular; a nearly singular matrix passes and gives very large
  // elements. The finite test stops infinite or NaN input.
  if (det == 0.0 || !std::isfinite(det)) return false;
  if (out) {
    const double inv = 1.0 / det;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(adj[i][j] * inv);
  }
  return true;
}

// With row vectors the offset belongs in row 3; in column 3 it would alter w instead.
Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix MatrixScaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// A positive angle turns +y towards +z: at 90 degrees row 1, the image of the y axis, is (0, 0,
// 1).
Matrix MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +z towards +x, hence the minus sign sits in row 0 here, not in the lower
// row as for x and z.
Matrix MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// The axis may have any length except zero: a zero axis leaves cos(angle) times the identity in
// the upper 3x3, which is no rotation. For the axis (0, 0, 1) the result equals MatrixRotationZ.
Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
  const Vec3 v = Vec3Normalize(axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Matrix r;
  r.m[0][0] = t * v.x * v.x + c;
  r.m[0][1] = t * v.x * v.y + s * v.z;
  r.m[0][2] = t * v.x * v.z - s * v.y;
  r.m[1][0] = t * v.x * v.y - s * v.z;
  r.m[1][1] = t * v.y * v.y + c;
  r.m[1][2] = t * v.y * v.z + s * v.x;
  r.m[2][0] = t * v.x * v.z + s * v.y;
  r.m[2][1] = t * v.y * v.z - s * v.x;
  r.m[2][2] = t * v.z * v.z + c;
  return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)),
                        MatrixRotationY(yaw));
}

// Expects a unit quaternion, since the diagonal terms rely on x² + y² + z² + w² = 1. For (0, 0,
// 0.7071, 0.7071) zz and wz are 0.5, giving the rows (0, 1, 0) and (-1, 0, 0), a quarter turn
// about z.
Matrix MatrixRotationQuaternion(const Quat& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix r;
  r.m[0][0] = 1.0f - 2.0f * (yy + zz);
  r.m[0][1] = 2.0f * (xy + wz);
  r.m[0][2] = 2.0f * (xz - wy);
  r.m[1][0] = 2.0f * (xy - wz);
  r.m[1][1] = 1.0f - 2.0f * (xx + zz);
  r.m[1][2] = 2.0f * (yz + wx);
  r.m[2][0] = 2.0f * (xz + wy);
  r.m[2][1] = 2.0f * (yz - wx);
  r.m[2][2] = 1.0f - 2.0f * (xx + yy);
  return r;
}

// up need not be perpendicular to the view direction, but must not be parallel to it, and eye must
// differ from at; otherwise an axis becomes zero and the matrix singular.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zaxis = Vec3Normalize(at - eye);
  const Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
  // Already of unit length, as zaxis and xaxis are perpendicular unit vectors.
  const Vec3 yaxis = Vec3Cross(zaxis, xaxis);
  Matrix r;
  r.m[0][0] = xaxis.x; r.m[0][1] = yaxis.x; r.m[0][2] = zaxis.x; r.m[0][3] = 0;
  r.m[1][0] = xaxis.y; r.m[1][1] = yaxis.y; r.m[1][2] = zaxis.y; r.m[1][3] = 0;
  r.m[2][0] = xaxis.z; r.m[2][1] = yaxis.z; r.m[2][2] = zaxis.z; r.m[2][3] = 0;
  // Moves the eye to the origin, measured along the new axes: with the eye at (0, 0, -5) looking
  // at the origin, m[3][2] is 5, so the origin lies 5 in front.
  r.m[3][0] = -Vec3Dot(xaxis, eye);
  r.m[3][1] = -Vec3Dot(yaxis, eye);
  r.m[3][2] = -Vec3Dot(zaxis, eye);
  r.m[3][3] = 1;
  return r;
}

// fovy is the full vertical angle and aspect is width over height. zn and zf must differ, and zn
// must not be 0, or each depth in front of the eye would map to 1.
Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovy * 0.5f);
  const float xScale = yScale / aspect;
  Matrix r;
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  r.m[2][2] = zf / (zf - zn);
  // Copies view z into w, so the later division shrinks distant points. With zn = 1 and zf = 2, z
  // = 1 gives (2 - 2) / 1 = 0 and z = 2 gives (4 - 2) / 2 = 1.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  // The identity's 1 has to go, or w would be z + 1.
  r.m[3][3] = 0.0f;
  return r;
}

Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  Matrix r;
  r.m[0][0] = 2.0f / w;
  r.m[1][1] = 2.0f / h;
  r.m[2][2] = 1.0f / (zf - zn);
  r.m[3][2] = zn / (zn - zf);
  return r;
}

Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter, const Quat* rotation,
                                  const Vec3* translation) {
  Matrix r = MatrixScaling(scaling, scaling, scaling);
  if (rotation) {
    // The centre is applied after scaling, so it is a point in scaled coordinates. Without a
    // rotation it has no effect.
    if (rotationCenter) r = MatrixMultiply(r, MatrixTranslation(-rotationCenter->x, -rotationCenter->y,
                                                                -rotationCenter->z));
    r = MatrixMultiply(r, MatrixRotationQuaternion(*rotation));
    if (rotationCenter) r = MatrixMultiply(r, MatrixTranslation(rotationCenter->x, rotationCenter->y,
                                                                rotationCenter->z));
  }
  // Adding to row 3 equals multiplying by a translation on the right, because the fourth column is
  // still (0, 0, 0, 1).
  if (translation) {
    r.m[3][0] += translation->x;
    r.m[3][1] += translation->y;
    r.m[3][2] += translation->z;
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// Quaternions

Quat QuaternionIdentity() { return Quat{}; }

// Half the angle goes in: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
Quat QuaternionRotationAxis(const Vec3& axis, float angle) {
  const Vec3 v = Vec3Normalize(axis);
  const float s = std::sin(angle * 0.5f);
  return {v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
}

Quat QuaternionMultiply(const Quat& a, const Quat& b) {
  // The Hamilton product b * a: rotating by a first, then by b.
  Quat r;
  r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
  r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
  return r;
}

Quat QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
  const Quat qr = QuaternionRotationAxis(Vec3(0, 0, 1), roll);
  const Quat qp = QuaternionRotationAxis(Vec3(1, 0, 0), pitch);
  const Quat qy = QuaternionRotationAxis(Vec3(0, 1, 0), yaw);
  return QuaternionMultiply(QuaternionMultiply(qr, qp), qy);
}

// Expects a pure rotation in the upper 3x3; scale would distort the result. Each branch divides by
// a component known to be large, to keep clear of a division near zero.
Quat QuaternionRotationMatrix(const Matrix& m) {
  // The matrix is the transpose of the column-vector rotation, hence the index order.
  Quat q;
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above 0.5. For the
  // identity it is 3, s is 0.25 and w is 1.
  if (trace > 0.0f) {
    const float s = 0.5f / std::sqrt(trace + 1.0f);
    q.w = 0.25f / s;
    q.x = (m.m[1][2] - m.m[2][1]) * s;
    q.y = (m.m[2][0] - m.m[0][2]) * s;
    q.z = (m.m[0][1] - m.m[1][0]) * s;
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    // Here s is 4x. A half turn about x has the diagonal (1, -1, -1), so s = 2 * sqrt(4) = 4, x =
    // 1 and w = 0.
    const float s = 2.0f * std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]);
    q.w = (m.m[1][2] - m.m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m.m[1][0] + m.m[0][1]) / s;
    q.z = (m.m[2][0] + m.m[0][2]) / s;
  } else if (m.m[1][1] > m.m[2][2]) {
    const float s = 2.0f * std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]);
    q.w = (m.m[2][0] - m.m[0][2]) / s;
    q.x = (m.m[1][0] + m.m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m.m[2][1] + m.m[1][2]) / s;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]);
    q.w = (m.m[0][1] - m.m[1][0]) / s;
    q.x = (m.m[2][0] + m.m[0][2]) / s;
    q.y = (m.m[2][1] + m.m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return q;
}

float QuaternionLength(const Quat& q) {
  return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

Quat QuaternionNormalize(const Quat& q) {
  const float len = QuaternionLength(q);
  // Zero input gives all zeros, not the identity, whose w is 1.
  if (len == 0.0f) return {0, 0, 0, 0};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Expects unit quaternions; t is not clamped.
Quat QuaternionSlerp(const Quat& a, const Quat& b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Take the shorter way round: q and -q are the same rotation.
  float sign = 1.0f;
  if (dot < 0.0f) {
    sign = -1.0f;
    dot = -dot;
  }
  float wa = 1.0f - t, wb = t;
  // Below about 2.6 degrees between the quaternions sin(theta) nears zero, so the plain linear
  // weights stay. This also keeps a dot rounded above 1 away from acos, which would return NaN.
  if (1.0f - dot > 0.001f) {
    const float theta = std::acos(dot);
    const float sinTheta = std::sin(theta);
    // For quaternions 90 degrees apart and t = 0.5 both weights are 0.7071, which keeps the result
    // at unit length.
    wa = std::sin(theta * (1.0f - t)) / sinTheta;
    wb = std::sin(theta * t) / sinTheta;
  }
  // Only b is flipped, so t = 1 can return -b, the same rotation with opposite signs.
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// ---------------------------------------------------------------------------------------
// Planes

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
  // d makes the given point evaluate to 0: the point (0, 5, 0) with normal (0, 1, 0) gives d = -5.
  return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

// Positive on the side the normal points to; it is a true distance only when (a, b, c) has unit
// length. For the plane (0, 1, 0, -5), the point (0, 7, 0) gives 2.
float PlaneDotCoord(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

}  // namespace plat
