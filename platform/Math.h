// Vector, quaternion and matrix math of the game: left-handed coordinates, row vectors
// (a point transforms as v * M), matrices stored row by row. Angles are radians here;
// the game's models keep degrees and convert at the call.
#pragma once
#include <cstdint>

namespace plat {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  float& operator()(int row, int col) { return m[row][col]; }
  float operator()(int row, int col) const { return m[row][col]; }
  bool operator==(const Matrix& o) const;
};

struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
};

// A viewport in window pixels with its depth range.
struct Viewport {
  uint32_t x = 0, y = 0, width = 800, height = 600;
  float minZ = 0.0f, maxZ = 1.0f;
};

// Vectors.
float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);
Vec3 Vec3Normalize(const Vec3& v);  // the zero vector stays zero
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s);
// Point through a matrix, divided by the resulting w.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// Direction through the upper 3x3 of a matrix (no translation, no division).
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// Full 4-component transform of (x, y, z, 1).
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
// Object space -> window pixels through world, view, projection and viewport.
Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                 const Matrix& world);
// Window pixels -> object space (inverse of Vec3Project).
Vec3 Vec3Unproject(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                   const Matrix& world);
// True when the whole box, taken through the matrix (world x view x projection), lies
// outside one side of the view volume (-w <= x, y <= w, 0 <= z <= w), across the screen by
// more than 1 % of |w|: nothing inside it can cover a pixel, whatever fraction of a pixel a
// device shifts by.
bool BoxOutsideView(const Vec3& min, const Vec3& max, const Matrix& worldViewProjection);

// Matrices.
Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);  // a then b
Matrix MatrixTranspose(const Matrix& m);
// Inverse; when the matrix is singular returns false and leaves *out untouched.
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant = nullptr);
float MatrixDeterminant(const Matrix& m);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixRotationQuaternion(const Quat& q);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
// scaling * (rotation about rotationCenter) * translation; null pointers stand for none.
Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter, const Quat* rotation,
                                  const Vec3* translation);

// Quaternions.
Quat QuaternionIdentity();
Quat QuaternionRotationAxis(const Vec3& axis, float angle);
Quat QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
Quat QuaternionRotationMatrix(const Matrix& m);
Quat QuaternionMultiply(const Quat& a, const Quat& b);  // rotation a then rotation b
Quat QuaternionNormalize(const Quat& q);
Quat QuaternionSlerp(const Quat& a, const Quat& b, float t);
float QuaternionLength(const Quat& q);

// Planes.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
float PlaneDotCoord(const Plane& p, const Vec3& v);

constexpr float kPi = 3.14159265358979323846f;
inline float ToRadian(float degrees) { return degrees * (kPi / 180.0f); }

}  // namespace plat
