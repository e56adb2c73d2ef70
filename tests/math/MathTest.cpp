#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Math.h"

using namespace plat;

namespace {

constexpr float kEps = 1e-5f;
const float kHalfPi = kPi / 2;

void ExpectVec(const Vec3& expected, const Vec3& actual, float eps = kEps) {
  EXPECT_NEAR(expected.x, actual.x, eps);
  EXPECT_NEAR(expected.y, actual.y, eps);
  EXPECT_NEAR(expected.z, actual.z, eps);
}

void ExpectMatrix(const Matrix& expected, const Matrix& actual, float eps = kEps) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(expected(r, c), actual(r, c), eps) << "row " << r << " col " << c;
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quat& expected, const Quat& actual) {
  const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z +
                    expected.w * actual.w;
  EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
}

Matrix FromRows(std::initializer_list<float> values) {
  Matrix m;
  int i = 0;
  for (float v : values) m.m[i / 4][i % 4] = v, ++i;
  return m;
}

}  // namespace

TEST(MathVector, BasicsAndZeroVector) {
  ExpectVec({0, 0, 0}, Vec3Normalize({0, 0, 0}));
  ExpectVec({0.6f, 0, 0.8f}, Vec3Normalize({3, 0, 4}));
  EXPECT_FLOAT_EQ(5.0f, Vec3Length({3, 0, 4}));
  EXPECT_FLOAT_EQ(25.0f, Vec3LengthSq({3, 0, 4}));
  // Left-handed or not, the cross product is the algebraic one: x cross y = z.
  ExpectVec({0, 0, 1}, Vec3Cross({1, 0, 0}, {0, 1, 0}));
  EXPECT_FLOAT_EQ(32.0f, Vec3Dot({1, 2, 3}, {4, 5, 6}));
  ExpectVec({2.5f, 5, -1}, Vec3Lerp({0, 0, 1}, {10, 20, -7}, 0.25f));
}

TEST(MathVector, TransformsOfPointsAndDirections) {
  const Matrix t = MatrixTranslation(1, 2, 3);
  ExpectVec({2, 3, 4}, Vec3TransformCoord({1, 1, 1}, t));
  ExpectVec({1, 1, 1}, Vec3TransformNormal({1, 1, 1}, t));  // directions ignore translation
  // The coordinate transform divides by w.
  Matrix w2 = MatrixScaling(1, 1, 1);
  w2(3, 3) = 2;
  ExpectVec({0.5f, 1, 1.5f}, Vec3TransformCoord({1, 2, 3}, w2));
  const Vec4 full = Vec3Transform({1, 2, 3}, w2);
  EXPECT_FLOAT_EQ(2.0f, full.w);
  EXPECT_FLOAT_EQ(1.0f, full.x);
}

// Row vectors: v * M, so the rotation matrices hold sines where the column convention has their
// transposes. Each case is a quarter turn and the image of one basis vector, worked out by hand.
TEST(MathMatrix, QuarterTurnsOfTheBasicRotations) {
  struct Case { Matrix m; Vec3 in, out; };
  const std::vector<Case> cases = {
      {MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {MatrixRotationX(kHalfPi), {0, 0, 1}, {0, -1, 0}},
      {MatrixRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {MatrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {MatrixRotationZ(kHalfPi), {0, 1, 0}, {-1, 0, 0}},
      {MatrixRotationAxis({2, 0, 0}, kHalfPi), {0, 1, 0}, {0, 0, 1}},  // axis normalised
      {MatrixRotationAxis({0, 1, 0}, kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {MatrixRotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},  // cycles the axes
      {MatrixScaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectVec(cases[i].out, Vec3TransformCoord(cases[i].in, cases[i].m));
  }
}

TEST(MathMatrix, YawPitchRollAppliesRollThenPitchThenYaw) {
  const float yaw = 0.3f, pitch = -1.1f, roll = 2.0f;
  ExpectMatrix(MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)),
                              MatrixRotationY(yaw)),
               MatrixRotationYawPitchRoll(yaw, pitch, roll));
  // By hand: pitch a quarter turn takes +z to -y, and yaw leaves -y alone. Yaw first would
  // have taken +z to +x.
  ExpectVec({0, -1, 0}, Vec3TransformCoord({0, 0, 1}, MatrixRotationYawPitchRoll(kHalfPi, kHalfPi, 0)));
  // Roll first: +x rolls to +y, which pitch takes to +z, which yaw takes to +x.
  ExpectVec({1, 0, 0},
            Vec3TransformCoord({1, 0, 0}, MatrixRotationYawPitchRoll(kHalfPi, kHalfPi, kHalfPi)));
}

TEST(MathMatrix, MultiplyIsAThenB) {
  const Matrix a = MatrixTranslation(1, 0, 0);
  const Matrix b = MatrixRotationZ(kHalfPi);
  // Origin moved to (1,0,0) first, then turned to (0,1,0).
  ExpectVec({0, 1, 0}, Vec3TransformCoord({0, 0, 0}, MatrixMultiply(a, b)));
  ExpectVec({1, 0, 0}, Vec3TransformCoord({0, 0, 0}, MatrixMultiply(b, a)));
  const Matrix m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const Matrix mt = MatrixTranspose(m);
  EXPECT_EQ(2.0f, mt(1, 0));
  EXPECT_EQ(13.0f, mt(0, 3));
  EXPECT_TRUE(MatrixIsIdentity(MatrixIdentity()));
  EXPECT_FALSE(MatrixIsIdentity(a));
}

TEST(MathMatrix, InverseDeterminantAndSingularMatrices) {
  EXPECT_FLOAT_EQ(24.0f, MatrixDeterminant(MatrixScaling(2, 3, 4)));
  EXPECT_NEAR(1.0f, MatrixDeterminant(MatrixRotationYawPitchRoll(0.4f, 1.2f, -0.7f)), kEps);

  const Matrix m = MatrixMultiply(MatrixMultiply(MatrixScaling(2, 0.5f, 3), MatrixRotationAxis({1, 2, 3}, 0.9f)),
                                  MatrixTranslation(4, -5, 6));
  Matrix inv;
  float det = 0;
  ASSERT_TRUE(MatrixInverse(m, &inv, &det));
  EXPECT_NEAR(3.0f, det, 1e-4f);
  ExpectMatrix(MatrixIdentity(), MatrixMultiply(m, inv));
  ExpectMatrix(MatrixIdentity(), MatrixMultiply(inv, m));

  // Singular: false, and the output is left as it was.
  Matrix untouched = MatrixTranslation(7, 8, 9);
  EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), &untouched, &det));
  EXPECT_EQ(0.0f, det);
  EXPECT_EQ(MatrixTranslation(7, 8, 9), untouched);
  EXPECT_FALSE(MatrixInverse(FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}), &untouched));
  EXPECT_EQ(MatrixTranslation(7, 8, 9), untouched);
}

TEST(MathMatrix, LookAtLH) {
  // Looking down +z from z = -5: the view only moves the world 5 forward.
  ExpectMatrix(MatrixTranslation(0, 0, 5), MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
  // Looking along +x with y up: +x is ahead (view z), +z is on the left (view -x).
  const Matrix v = MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  ExpectVec({0, 0, 1}, Vec3TransformCoord({1, 0, 0}, v));
  ExpectVec({-1, 0, 0}, Vec3TransformCoord({0, 0, 1}, v));
  ExpectVec({0, 1, 0}, Vec3TransformCoord({0, 1, 0}, v));
  // An off-origin eye: the eye maps to the view origin and the target onto +z.
  const Vec3 eye{3, 4, -2}, at{-1, 0, 5};
  const Matrix v2 = MatrixLookAtLH(eye, at, {0, 1, 0});
  ExpectVec({0, 0, 0}, Vec3TransformCoord(eye, v2));
  ExpectVec({0, 0, Vec3Length(at - eye)}, Vec3TransformCoord(at, v2), 1e-4f);
}

TEST(MathMatrix, PerspectiveAndOrthoProjections) {
  // A right-angle field of view with square aspect: x and y divided by depth, z 0 at near, 1 at far.
  const Matrix p = MatrixPerspectiveFovLH(kHalfPi, 1.0f, 1.0f, 10.0f);
  ExpectMatrix(FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10.0f / 9, 1, 0, 0, -10.0f / 9, 0}), p);
  ExpectVec({1, 1, 0}, Vec3TransformCoord({1, 1, 1}, p));
  ExpectVec({0.1f, -0.2f, 1}, Vec3TransformCoord({1, -2, 10}, p));
  // The camera's projection: pi/4, 4:3, 0.1, 1000.
  const Matrix cam = MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 0.1f, 1000.0f);
  EXPECT_NEAR(2.4142136f, cam(1, 1), kEps);
  EXPECT_NEAR(1.8106602f, cam(0, 0), kEps);
  EXPECT_NEAR(1000.0f / 999.9f, cam(2, 2), kEps);
  EXPECT_NEAR(-100.0f / 999.9f, cam(3, 2), kEps);
  EXPECT_EQ(1.0f, cam(2, 3));
  EXPECT_EQ(0.0f, cam(3, 3));

  const Matrix o = MatrixOrthoLH(800, 600, 1, 11);
  ExpectVec({1, -1, 0}, Vec3TransformCoord({400, -300, 1}, o));
  ExpectVec({0, 0, 1}, Vec3TransformCoord({0, 0, 11}, o));
}

TEST(MathMatrix, AffineTransformation) {
  const Quat quarterZ = QuaternionRotationAxis({0, 0, 1}, kHalfPi);
  const Vec3 centre{1, 0, 0}, move{0, 0, 5};
  // (1,0,0) scaled to (2,0,0), turned about (1,0,0) to (1,1,0), moved to (1,1,5).
  ExpectVec({1, 1, 5}, Vec3TransformCoord({1, 0, 0}, MatrixAffineTransformation(2, &centre, &quarterZ, &move)));
  // No centre: turned about the origin to (0,2,0).
  ExpectVec({0, 2, 5}, Vec3TransformCoord({1, 0, 0}, MatrixAffineTransformation(2, nullptr, &quarterZ, &move)));
  // Nothing but the scaling.
  ExpectMatrix(MatrixScaling(3, 3, 3), MatrixAffineTransformation(3, &centre, nullptr, nullptr));
}

TEST(MathViewport, ProjectMapsClipSpaceToWindowPixelsWithYDown) {
  const Matrix id = MatrixIdentity();
  Viewport full;  // 800x600, depth 0..1
  struct Case { Viewport vp; Vec3 in, out; };
  Viewport small;
  small.x = 10, small.y = 20, small.width = 100, small.height = 50, small.minZ = 0.2f, small.maxZ = 0.6f;
  const std::vector<Case> cases = {
      {full, {0, 0, 0.5f}, {400, 300, 0.5f}},
      {full, {1, 1, 0}, {800, 0, 0}},     // clip top right is window top right
      {full, {-1, -1, 1}, {0, 600, 1}},   // clip bottom left is window bottom left
      {small, {0, 0, 0.5f}, {60, 45, 0.4f}},
      {small, {-1, 1, 1}, {10, 20, 0.6f}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectVec(cases[i].out, Vec3Project(cases[i].in, cases[i].vp, id, id, id), 1e-4f);
    ExpectVec(cases[i].in, Vec3Unproject(cases[i].out, cases[i].vp, id, id, id), 1e-4f);
  }
}

TEST(MathViewport, ProjectAndUnprojectThroughACamera) {
  Viewport vp;
  const Matrix proj = MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 0.1f, 1000.0f);
  const Matrix view = MatrixLookAtLH({0, 5, -10}, {0, 0, 0}, {0, 1, 0});
  const Matrix world = MatrixTranslation(1, 0, 2);
  // The look-at point (the world's origin minus the translation) lands in the window centre.
  const Vec3 centre = Vec3Project({-1, 0, -2}, vp, proj, view, world);
  EXPECT_NEAR(400.0f, centre.x, 1e-3f);
  EXPECT_NEAR(300.0f, centre.y, 1e-3f);
  // A point above it is higher up the window: smaller y.
  EXPECT_LT(Vec3Project({-1, 1, -2}, vp, proj, view, world).y, 300.0f);
  const Vec3 p{2.5f, -1.0f, 3.0f};
  const Vec3 w = Vec3Project(p, vp, proj, view, world);
  ExpectVec(p, Vec3Unproject(w, vp, proj, view, world), 2e-3f);
}

TEST(MathQuaternion, AxisAngleAndMatrix) {
  const Quat q = QuaternionRotationAxis({0, 3, 0}, kHalfPi);
  EXPECT_NEAR(0.0f, q.x, kEps);
  EXPECT_NEAR(std::sqrt(0.5f), q.y, kEps);
  EXPECT_NEAR(std::sqrt(0.5f), q.w, kEps);
  EXPECT_NEAR(1.0f, QuaternionLength(q), kEps);
  ExpectMatrix(MatrixRotationY(kHalfPi), MatrixRotationQuaternion(q));
  ExpectMatrix(MatrixRotationAxis({1, -2, 0.5f}, 1.3f),
               MatrixRotationQuaternion(QuaternionRotationAxis({1, -2, 0.5f}, 1.3f)));
  ExpectMatrix(MatrixIdentity(), MatrixRotationQuaternion(QuaternionIdentity()));
}

TEST(MathQuaternion, MultiplyIsAThenB) {
  const Quat a = QuaternionRotationAxis({1, 0, 0}, kHalfPi);
  const Quat b = QuaternionRotationAxis({0, 1, 0}, kHalfPi);
  ExpectMatrix(MatrixMultiply(MatrixRotationQuaternion(a), MatrixRotationQuaternion(b)),
               MatrixRotationQuaternion(QuaternionMultiply(a, b)));
  // +z: pitched to -y, which the yaw leaves; the other order would give +x.
  ExpectVec({0, -1, 0}, Vec3TransformCoord({0, 0, 1}, MatrixRotationQuaternion(QuaternionMultiply(a, b))));
  ExpectVec({1, 0, 0}, Vec3TransformCoord({0, 0, 1}, MatrixRotationQuaternion(QuaternionMultiply(b, a))));
}

TEST(MathQuaternion, YawPitchRollMatchesTheMatrix) {
  const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {kHalfPi, kHalfPi, 0}, {-2.5f, 0.2f, -0.4f}};
  for (const auto& a : angles)
    ExpectMatrix(MatrixRotationYawPitchRoll(a[0], a[1], a[2]),
                 MatrixRotationQuaternion(QuaternionRotationYawPitchRoll(a[0], a[1], a[2])));
}

// Each branch of the conversion: positive trace, then each diagonal element the largest.
TEST(MathQuaternion, FromMatrixRoundTripsEveryBranch) {
  const std::vector<Quat> cases = {
      QuaternionRotationAxis({1, 2, 3}, 0.5f),  QuaternionRotationAxis({1, 0, 0}, kPi),
      QuaternionRotationAxis({0, 1, 0}, kPi),   QuaternionRotationAxis({0, 0, 1}, kPi),
      QuaternionRotationAxis({1, 0.2f, 0.1f}, 2.8f), QuaternionRotationAxis({0.1f, 1, 0.3f}, 3.0f),
      QuaternionRotationAxis({0.2f, -0.1f, 1}, -2.9f), QuaternionIdentity(),
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Quat back = QuaternionRotationMatrix(MatrixRotationQuaternion(cases[i]));
    ExpectSameRotation(cases[i], back);
    ExpectMatrix(MatrixRotationQuaternion(cases[i]), MatrixRotationQuaternion(back));
  }
}

TEST(MathQuaternion, SlerpTakesTheShortWay) {
  const Quat id = QuaternionIdentity();
  const Quat z90 = QuaternionRotationAxis({0, 0, 1}, kHalfPi);
  const Quat z45 = QuaternionRotationAxis({0, 0, 1}, kHalfPi / 2);
  ExpectSameRotation(z45, QuaternionSlerp(id, z90, 0.5f));
  ExpectSameRotation(id, QuaternionSlerp(id, z90, 0.0f));
  ExpectSameRotation(z90, QuaternionSlerp(id, z90, 1.0f));
  // The same end rotation written as -q: still the 45-degree middle, not the long way round.
  const Quat negZ90{-z90.x, -z90.y, -z90.z, -z90.w};
  const Quat mid = QuaternionSlerp(id, negZ90, 0.5f);
  ExpectSameRotation(z45, mid);
  EXPECT_NEAR(1.0f, QuaternionLength(mid), kEps);
  // Nearly equal ends: finite, unit length.
  const Quat tiny = QuaternionRotationAxis({0, 1, 0}, 1e-4f);
  const Quat near = QuaternionSlerp(id, tiny, 0.5f);
  EXPECT_TRUE(std::isfinite(near.w));
  EXPECT_NEAR(1.0f, QuaternionLength(near), kEps);
  // Normalise keeps direction and makes unit length.
  const Quat n = QuaternionNormalize({0, 0, 3, 4});
  EXPECT_FLOAT_EQ(0.6f, n.z);
  EXPECT_FLOAT_EQ(0.8f, n.w);
}

TEST(MathPlane, PointNormalAndDistance) {
  const Plane p = PlaneFromPointNormal({0, 2, 0}, {0, 1, 0});
  EXPECT_FLOAT_EQ(-2.0f, p.d);
  EXPECT_FLOAT_EQ(1.0f, PlaneDotCoord(p, {5, 3, 1}));
  EXPECT_FLOAT_EQ(-2.0f, PlaneDotCoord(p, {0, 0, 0}));
}

// A box is skipped only when it lies wholly beyond one side of the view volume, with a margin
// of 1 % of w kept drawn: through a camera at the origin looking along +z (45 degrees, 4:3,
// depth 1 to 100), where the left edge at depth z runs at x = -z * tan(22.5) * 4/3.
TEST(MathView, BoxOutsideViewOnlyWhenWhollyBeyondOneSide) {
  const Matrix viewProjection = MatrixMultiply(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}),
                                               MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 1.0f, 100.0f));
  const float edge = 10 * std::tan(kPi / 8) * 4.0f / 3.0f;  // the left edge's distance at z = 10
  struct Case {
    const char* what;
    Vec3 min, max;
    bool outside;
  } const cases[] = {
      {"in front", {-1, -1, 9}, {1, 1, 11}, false},
      {"across the left edge", {-edge - 1, -1, 9.9f}, {-edge + 1, 1, 10.1f}, false},
      {"wholly left", {-edge - 3, -1, 9.9f}, {-edge - 1, 1, 10.1f}, true},
      {"left within the margin", {-edge - 3, -1, 10}, {-edge * 1.005f, 1, 10}, false},
      {"left beyond the margin", {-edge - 3, -1, 10}, {-edge * 1.02f, 1, 10}, true},
      {"above", {-1, 30, 9}, {1, 32, 11}, true},
      {"behind the eye", {-1, -1, -11}, {1, 1, -9}, true},
      {"beyond the far plane", {-1, -1, 150}, {1, 1, 160}, true},
      {"round the eye", {-1, -1, -1}, {1, 1, 1}, false},
      {"left, from behind the eye to in front", {-50, -1, -5}, {-40, 1, 5}, true},
      {"across the whole view", {-500, -500, 50}, {500, 500, 60}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxOutsideView(c.min, c.max, viewProjection), c.outside) << c.what;
  // The world matrix moves the box: the box in front taken 40 to the left is outside.
  const Matrix moved = MatrixMultiply(MatrixTranslation(-40, 0, 0), viewProjection);
  EXPECT_TRUE(BoxOutsideView({-1, -1, 9}, {1, 1, 11}, moved));
}
