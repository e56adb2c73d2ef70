// The prologue.
#include "app/GameApp.h"

int CGameApp::PrologueInitDeviceObjects() { return 0; }
int CGameApp::PrologueRestoreDeviceObjects() { return 0; }
int CGameApp::PrologueStartScene() { return 0; }
int CGameApp::PrologueUpdateFrame() { return 0; }
int CGameApp::PrologueRenderScene() { return 0; }
int CGameApp::PrologueInvalidateDeviceObjects() { return 0; }
int CGameApp::PrologueDeleteDeviceObjects() { return 0; }
