// The save menu after a cleared stage.
#include "app/GameApp.h"

int CGameApp::SaveMenuInitDeviceObjects() { return 0; }
int CGameApp::SaveMenuRestoreDeviceObjects() { return 0; }
int CGameApp::SaveMenuStartScene() { return 0; }
int CGameApp::SaveMenuUpdateFrame() { return 0; }
int CGameApp::SaveMenuRenderScene() { return 0; }
int CGameApp::SaveMenuInvalidateDeviceObjects() { return 0; }
int CGameApp::SaveMenuDeleteDeviceObjects() { return 0; }
