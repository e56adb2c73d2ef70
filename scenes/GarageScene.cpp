// The garage.
#include "app/GameApp.h"

int CGameApp::GarageInitDeviceObjects() { return 0; }
int CGameApp::GarageRestoreDeviceObjects() { return 0; }
int CGameApp::GarageStartScene() { return 0; }
int CGameApp::GarageUpdateFrame() { return 0; }
int CGameApp::GarageRenderScene() { return 0; }
int CGameApp::GarageInvalidateDeviceObjects() { return 0; }
int CGameApp::GarageDeleteDeviceObjects() { return 0; }
