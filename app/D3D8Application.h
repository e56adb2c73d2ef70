// The application frame: the main window, the graphics device with its light and recorded
// state blocks, the sound system, the frame timer and the start-up error text; it runs the
// message loop with the fixed 0.016 s update step. The game object derives from it and does
// all its work in the hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/GfxDevice.h"
#include "platform/Math.h"
#include "platform/Window.h"

class CTimer;
namespace plat {
class AudioContext;
}
class CTextFont;

class CD3D8Application {
 public:
  CD3D8Application();
  virtual ~CD3D8Application();
  CD3D8Application(const CD3D8Application&) = delete;
  CD3D8Application& operator=(const CD3D8Application&) = delete;

  // The hooks, in slot order.
  virtual int OneTimeInit() { return 0; }
  virtual int InitDeviceObjects() { return 0; }
  virtual int RestoreDeviceObjects() { return 0; }
  virtual int StartScene() { return 0; }
  virtual int UpdateFrame() { return 0; }
  virtual int RenderScene() { return 0; }
  virtual int InvalidateDeviceObjects() { return 0; }
  virtual int DeleteDeviceObjects() { return 0; }
  virtual int OneTimeCleanup() { return 0; }
  // One event of the main window.
  virtual int64_t HandleMessage(const plat::WindowEvent& event);
  // There is no modeless dialog in this game; the hook is kept for the frame's shape.
  virtual int HandleDialogMessage(const plat::WindowEvent& event);
  virtual int Create();
  virtual int Run();

  int CreateMainWindow();
  int InitDirectMusic();
  int InitDirect3D();
  int CreateStateBlocks();
  // The settings of the default 3-D state block, set on the device as they stand (recorded
  // into the block when called between BeginStateBlock and EndStateBlock).
  static void SetDefaultStates(plat::GfxDevice& device);
  int DeleteStateBlocks();
  void ApplyDefaultStateBlock();
  void ApplyAlphaBlendStateBlock();
  int RenderFrame();
  int CleanupDirect3D();
  int CleanupDirectMusic();
  void SetErrorMessage(const std::string& text) { errorText = text; }
  int ShowErrorMessage();
  // Sends the close request to the main window and handles it at once.
  void SendClose();

  // Creates the main window hidden (the tests' frames run so).
  bool createHidden = false;
  // Tests put a device of their own in front of the one made for the window (a recording
  // device that forwards to it); called once, before anything else uses the device.
  std::function<std::unique_ptr<plat::GfxDevice>(std::unique_ptr<plat::GfxDevice>)> wrapDevice;

  std::string actionMapGuid;
  plat::GfxDevice* device = nullptr;
  plat::Light light;
  plat::Window* window = nullptr;
  int windowed = 1;
  int width = 800;
  int height = 600;
  std::string title = "D3D8 Application";
  int active = 1;
  std::string errorText;
  CTimer* frameTimer = nullptr;
  plat::Viewport viewport;
  CTextFont* largeFont = nullptr;
  CTextFont* smallFont = nullptr;
  uint32_t defaultStateBlock = 0;
  uint32_t alphaOnStateBlock = 0;
  uint32_t alphaOffStateBlock = 0;
  // The sound output and its synthesizers; null when none could be opened (the game is silent).
  std::unique_ptr<plat::AudioContext> audio;

 protected:
  // Set once the shut-down chain has run: Run then ends with quitCode.
  bool quitPosted = false;
  int quitCode = 0;
  // Whether the last RenderFrame ran an update (the loop rests a little when it did not).
  bool updatedThisFrame = false;

 private:
  std::unique_ptr<plat::Window> ownedWindow;
  std::unique_ptr<plat::GfxDevice> ownedDevice;
};

extern CD3D8Application* g_app;
