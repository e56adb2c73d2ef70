// The ending.
#include "app/GameApp.h"

int CGameApp::EndingInitDeviceObjects() { return 0; }
int CGameApp::EndingRestoreDeviceObjects() { return 0; }
int CGameApp::EndingStartScene() { return 0; }
int CGameApp::EndingUpdateFrame() { return 0; }
int CGameApp::EndingRenderScene() { return 0; }
int CGameApp::EndingInvalidateDeviceObjects() { return 0; }
int CGameApp::EndingDeleteDeviceObjects() { return 0; }
