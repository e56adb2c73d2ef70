// The title: picture, prompt and the first menu.
#include "app/GameApp.h"

int CGameApp::TitleInitDeviceObjects() { return 0; }
int CGameApp::TitleRestoreDeviceObjects() { return 0; }
int CGameApp::TitleStartScene() { return 0; }
int CGameApp::TitleUpdateFrame() { return 0; }
int CGameApp::TitleRenderScene() { return 0; }
int CGameApp::TitleInvalidateDeviceObjects() { return 0; }
int CGameApp::TitleDeleteDeviceObjects() { return 0; }
