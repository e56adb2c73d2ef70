// The town map with its place windows.
#include "app/GameApp.h"

int CGameApp::TownMapInitDeviceObjects() { return 0; }
int CGameApp::TownMapRestoreDeviceObjects() { return 0; }
int CGameApp::TownMapStartScene() { return 0; }
int CGameApp::TownMapUpdateFrame() { return 0; }
int CGameApp::TownMapRenderScene() { return 0; }
int CGameApp::TownMapInvalidateDeviceObjects() { return 0; }
int CGameApp::TownMapDeleteDeviceObjects() { return 0; }
