// The parts shop.
#include "app/GameApp.h"

int CGameApp::PartsShopInitDeviceObjects() { return 0; }
int CGameApp::PartsShopRestoreDeviceObjects() { return 0; }
int CGameApp::PartsShopStartScene() { return 0; }
int CGameApp::PartsShopUpdateFrame() { return 0; }
int CGameApp::PartsShopRenderScene() { return 0; }
int CGameApp::PartsShopInvalidateDeviceObjects() { return 0; }
int CGameApp::PartsShopDeleteDeviceObjects() { return 0; }
