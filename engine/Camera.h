// A camera: eye, look-at point and up vector, the view matrix built from them and the fixed
// perspective projection, handed to the device once per frame.
#pragma once
#include "platform/GfxDevice.h"
#include "platform/Math.h"

class CTimer;

class CCamera {
 public:
  CCamera();
  virtual ~CCamera();
  CCamera(const CCamera&) = delete;
  CCamera& operator=(const CCamera&) = delete;

  // Per-mode update hooks; all three do nothing.
  virtual void UpdateMode0() {}
  virtual void UpdateMode1() {}
  virtual void UpdateMode2() {}

  int InitDeviceObjects(plat::GfxDevice* device);
  void InitUp(float x, float y, float z);
  void InitEye(float x, float y, float z);
  void InitLookAt(float x, float y, float z);
  void SetEye(float x, float y, float z) { InitEye(x, y, z); }
  void SetLookAt(float x, float y, float z) { InitLookAt(x, y, z); }
  void RebuildView();
  void SetViewMatrix(plat::Matrix matrix) { view = matrix; }
  const plat::Matrix* GetViewMatrix() const { return &view; }
  const plat::Matrix* GetProjectionMatrix() const { return &projection; }
  void CopyViewMatrix(plat::Matrix* out) const { *out = view; }
  plat::Matrix* Update(plat::Matrix* out);
  // Hands the view and the projection to the device.
  int UpdateFrame();
  int InvalidateDeviceObjects();
  int DeleteDeviceObjects();

  plat::GfxDevice* device = nullptr;
  int mode = 0;
  plat::Matrix view;
  plat::Matrix projection;
  plat::Matrix scratch;
  plat::Vec3 up, eye, lookAt;
  CTimer* timer = nullptr;
};
