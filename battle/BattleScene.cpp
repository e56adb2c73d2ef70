// The battle.
#include "app/GameApp.h"

int CGameApp::BattleInitDeviceObjects() { return 0; }
int CGameApp::BattleRestoreDeviceObjects() { return 0; }
int CGameApp::BattleStartScene() { return 0; }
int CGameApp::BattleUpdateFrame() { return 0; }
int CGameApp::BattleRenderScene() { return 0; }
int CGameApp::BattleInvalidateDeviceObjects() { return 0; }
int CGameApp::BattleDeleteDeviceObjects() { return 0; }
