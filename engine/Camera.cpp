/*
 * Keeps a view matrix in step with eye, look-at point and up vector, and passes it with the
 * projection to the device each frame. Every Init call rebuilds both matrices, so a matrix given
 * to SetViewMatrix lasts only until the next one.
 */
#include "engine/Camera.h"

#include "engine/Timer.h"

CCamera::CCamera() {
  view = plat::MatrixIdentity();
  mode = 0;
  InitUp(0, 1, 0);
  InitEye(0, 0, 0);
  InitLookAt(0, 0, 0);
  timer = new CTimer();
  timer->Start();
}

CCamera::~CCamera() {
  InvalidateDeviceObjects();
  DeleteDeviceObjects();
}

int CCamera::InitDeviceObjects(plat::GfxDevice* d) {
  device = d;
  return 0;
}

void CCamera::InitUp(float x, float y, float z) {
  up = {x, y, z};
  RebuildView();
}

void CCamera::InitEye(float x, float y, float z) {
  eye = {x, y, z};
  RebuildView();
}

void CCamera::InitLookAt(float x, float y, float z) {
  lookAt = {x, y, z};
  RebuildView();
}

void CCamera::RebuildView() {
  scratch = plat::MatrixLookAtLH(eye, lookAt, up);
  view = scratch;
  // A field of view of 45 degrees in radians, a 4:3 aspect and depths from 0.1 to 1000.
  projection = plat::MatrixPerspectiveFovLH(0.7853982f, 1.3333334f, 0.1f, 1000.0f);
}

plat::Matrix* CCamera::Update(plat::Matrix* out) {
  switch (mode) {
    case 0: UpdateMode0(); break;
    case 1: UpdateMode1(); break;
    case 2: UpdateMode2(); break;
    default: break;
  }
  if (timer) timer->Reset();
  *out = view;
  return out;
}

int CCamera::UpdateFrame() {
  plat::Matrix local;
  Update(&local);
  if (!device) return 0;
  device->SetTransform(plat::TransformKind::View, local);
  device->SetTransform(plat::TransformKind::Projection, projection);
  return 0;
}

int CCamera::InvalidateDeviceObjects() {
  // Cleared after deletion because the destructor calls this again and Update tests the pointer.
  delete timer;
  timer = nullptr;
  return 0;
}

int CCamera::DeleteDeviceObjects() {
  // The device is only let go, not deleted; the camera does not own it.
  device = nullptr;
  return 0;
}
