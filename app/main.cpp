// Entry point: make the game object, start it, run its message loop.
#include "app/GameApp.h"
#include "platform/Result.h"

int main() {
  CGameApp app;
  if (FAILED(app.Create())) {
    app.ShowErrorMessage();
    return 0;
  }
  return app.Run();
}
