// The customize shop.
#include "app/GameApp.h"

int CGameApp::CustomizeShopInitDeviceObjects() { return 0; }
int CGameApp::CustomizeShopRestoreDeviceObjects() { return 0; }
int CGameApp::CustomizeShopStartScene() { return 0; }
int CGameApp::CustomizeShopUpdateFrame() { return 0; }
int CGameApp::CustomizeShopRenderScene() { return 0; }
int CGameApp::CustomizeShopInvalidateDeviceObjects() { return 0; }
int CGameApp::CustomizeShopDeleteDeviceObjects() { return 0; }
