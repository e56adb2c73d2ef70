/*
 * Runs a game from start-up to shut-down around virtual hooks that a derived class fills in.
 * Create opens the window, then the sound, then the device, and the device start-up already calls
 * the first three hooks. Run handles waiting window events first and draws a frame when there are
 * none. A failed frame goes through SendClose into the same Close branch as a closed window, which
 * tears down in reverse: device, sound, window. The raw pointers device and window mirror their
 * private owners and must change together with them.
 */
#include "app/D3D8Application.h"

#include <cstdio>

#include "engine/TextFont.h"
#include "engine/Timer.h"
#include "platform/AudioMixer.h"
#include "platform/Clock.h"
#include "platform/Result.h"

CD3D8Application* g_app = nullptr;

// No hook is called from here: during this constructor a virtual call would reach the base
// version, so work that needs the overrides waits for Create.
CD3D8Application::CD3D8Application() {
  viewport = plat::Viewport{0, 0, 800, 600, 0.0f, 1.0f};
  g_app = this;
  largeFont = new CTextFont("Arial", 16, TextStyle::Bold);
  smallFont = new CTextFont("Arial", 12, TextStyle::Bold);
  frameTimer = new CTimer();
  frameTimer->Start();
}

CD3D8Application::~CD3D8Application() {
  // The clean-up chain releases everything else; after a failed start-up it never ran.
  delete frameTimer;
  frameTimer = nullptr;
  // The fonts were initialised on the device, so they go while it still exists; the device in turn
  // goes before the window it was made for.
  delete largeFont;
  delete smallFont;
  largeFont = smallFont = nullptr;
  ownedDevice.reset();
  device = nullptr;
  ownedWindow.reset();
  window = nullptr;
  // Another application object may have taken the pointer over since, so it is cleared only while
  // it still names this one.
  if (g_app == this) g_app = nullptr;
}

// The order matters: audio must be set before InitDirect3D, whose OneTimeInit hook may hand it on,
// and the state blocks must be recorded before StartScene, which may apply them. The first failure
// ends the start-up and leaves what was already made in its fields.
int CD3D8Application::Create() {
  int hr = CreateMainWindow();
  if (FAILED(hr)) return hr;
  hr = InitDirectMusic();
  if (FAILED(hr)) return hr;
  hr = InitDirect3D();
  if (FAILED(hr)) return hr;
  hr = CreateStateBlocks();
  if (FAILED(hr)) return hr;
  // The framework's two text objects; nothing draws them, and their results are not examined.
  largeFont->OneTimeInit();
  largeFont->InitDeviceObjects(device);
  smallFont->OneTimeInit();
  smallFont->InitDeviceObjects(device);
  smallFont->SetColor(128, 128, 128, 255);
  smallFont->SetPosition(20, 100);
  hr = StartScene();
  return FAILED(hr) ? hr : 0;
}

int CD3D8Application::CreateMainWindow() {
  std::string reason;
  ownedWindow = plat::Window::Create(title, width, height, createHidden, &reason);
  window = ownedWindow.get();
  if (!window) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    SetErrorMessage("RegisterClassEx Error.");
    return E_FAIL;
  }
  return 0;
}

int CD3D8Application::InitDirectMusic() {
  // Without an audio output the game goes on silently.
  std::string reason;
  audio = plat::AudioContext::Open(&reason);
  if (!audio) std::fprintf(stderr, "No sound: %s\n", reason.c_str());
  return 0;
}

int CD3D8Application::InitDirect3D() {
  // A derived constructor may have changed width and height, so the viewport set at construction
  // is replaced here.
  viewport = plat::Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
  if (!window || !window->GlContext()) {
    SetErrorMessage("Direct3DCreate8 Error.");
    return E_FAIL;
  }
  std::string reason;
  ownedDevice = plat::GfxDevice::Create(*window, &reason);
  device = ownedDevice.get();
  if (!device) {
    // No text is stored for a device that cannot be made; the reason still reaches the terminal.
    std::fprintf(stderr, "%s\n", reason.c_str());
    return E_FAIL;
  }
  // The wrapper takes over ownership, so device is read again from the new owner; the old pointer
  // would bypass the wrapper.
  if (wrapDevice) {
    ownedDevice = wrapDevice(std::move(ownedDevice));
    device = ownedDevice.get();
  }
  device->SetRenderState(plat::RenderState::ZEnable, 1);

  // Filled in before the hooks run, because a RestoreDeviceObjects override may put this light on
  // the device.
  light = plat::Light{};
  light.diffuse = {0.8f, 0.8f, 0.8f, 0.0f};
  light.ambient = {0.2f, 0.2f, 0.2f, 0.0f};
  light.specular = {0, 0, 0, 0};
  // The vector's length is the root of 4.24, about 2.059, so the stored direction is about (0,
  // -0.874, 0.486).
  light.direction = plat::Vec3Normalize(plat::Vec3(0.0f, -1.8f, 1.0f));

  if (FAILED(OneTimeInit())) {
    SetErrorMessage("OneTimeInit Error.");
    return E_FAIL;
  }
  if (FAILED(InitDeviceObjects())) {
    SetErrorMessage("InitDeviceObjects Error.");
    return E_FAIL;
  }
  if (FAILED(RestoreDeviceObjects())) {
    SetErrorMessage("RestoreDeviceObjects Error.");
    return E_FAIL;
  }
  return 0;
}

int CD3D8Application::CreateStateBlocks() {
  using plat::RenderState;
  plat::GfxDevice& d = *device;
  d.BeginStateBlock();
  SetDefaultStates(d);
  defaultStateBlock = d.EndStateBlock();

  d.BeginStateBlock();
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(RenderState::SrcBlend, plat::kBlendSrcAlpha);
  d.SetRenderState(RenderState::DestBlend, plat::kBlendInvSrcAlpha);
  alphaOnStateBlock = d.EndStateBlock();

  // The blend factors are recorded although blending is off, so the two alpha blocks differ in
  // AlphaBlendEnable alone.
  d.BeginStateBlock();
  d.SetRenderState(RenderState::AlphaBlendEnable, 0);
  d.SetRenderState(RenderState::SrcBlend, plat::kBlendSrcAlpha);
  d.SetRenderState(RenderState::DestBlend, plat::kBlendInvSrcAlpha);
  alphaOffStateBlock = d.EndStateBlock();
  return 0;
}

void CD3D8Application::SetDefaultStates(plat::GfxDevice& d) {
  using plat::RenderState;
  using plat::StageState;
  d.SetRenderState(RenderState::CullMode, plat::kCullCCW);
  d.SetRenderState(RenderState::Lighting, 1);
  d.SetRenderState(RenderState::ShadeMode, plat::kShadeGouraud);
  d.SetRenderState(RenderState::ZEnable, 1);
  d.SetRenderState(RenderState::ZWriteEnable, 1);
  // Blending is on by default: a source alpha of 0.25 gives a quarter of the new colour plus three
  // quarters of what is already there.
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(RenderState::SrcBlend, plat::kBlendSrcAlpha);
  d.SetRenderState(RenderState::DestBlend, plat::kBlendInvSrcAlpha);
  // Modulate multiplies texture by diffuse, in colour and in alpha: 0.5 times 0.8 gives 0.4. A
  // lower diffuse alpha therefore fades a textured surface.
  d.SetStageState(0, StageState::ColorOp, plat::kOpModulate);
  d.SetStageState(0, StageState::ColorArg1, plat::kArgTexture);
  d.SetStageState(0, StageState::ColorArg2, plat::kArgDiffuse);
  d.SetStageState(0, StageState::AlphaOp, plat::kOpModulate);
  d.SetStageState(0, StageState::AlphaArg1, plat::kArgTexture);
  d.SetStageState(0, StageState::AlphaArg2, plat::kArgDiffuse);
  d.SetStageState(0, StageState::MinFilter, plat::kFilterPoint);
  d.SetStageState(0, StageState::MagFilter, plat::kFilterPoint);
  d.SetStageState(0, StageState::MipFilter, plat::kFilterNone);
  d.SetRenderState(RenderState::FillMode, plat::kFillSolid);
  d.SetRenderState(RenderState::AlphaTestEnable, 0);
}

// Must run before the device is released. A token of 0 means no block, and zeroing each token
// makes a second call harmless.
int CD3D8Application::DeleteStateBlocks() {
  if (!device) return 0;
  for (uint32_t* token : {&defaultStateBlock, &alphaOnStateBlock, &alphaOffStateBlock}) {
    if (*token != 0) device->DeleteStateBlock(*token);
    *token = 0;
  }
  return 0;
}

void CD3D8Application::ApplyDefaultStateBlock() {
  if (device) device->ApplyStateBlock(defaultStateBlock);
}

void CD3D8Application::ApplyAlphaBlendStateBlock() {
  if (device) device->ApplyStateBlock(alphaOnStateBlock);
}

int CD3D8Application::RenderFrame() {
  updatedThisFrame = false;
  // At most one update runs per frame, and late time is not made up: after 0.050 s there is still
  // one update, not three.
  if (frameTimer->GetElapsed() >= 0.016f) {
    // A failed update returns before Clear, so nothing of that frame is drawn or presented.
    if (FAILED(UpdateFrame())) return E_FAIL;
    updatedThisFrame = true;
    frameTimer->Reset();
  }
  device->Clear(0xFF000000u, 1.0f);
  device->BeginScene();
  // The result is kept until the end so that a failed scene still gets its EndScene and Present.
  int hr = RenderScene();
  device->EndScene();
  device->Present();
  return hr;
}

int CD3D8Application::Run() {
  for (;;) {
    // Tested before the window is touched, because handling Close sets window to null.
    if (quitPosted) return quitCode;
    if (window->PeekEvent()) {
      plat::WindowEvent event;
      if (!window->NextEvent(&event)) continue;
      if (event.type == plat::WindowEventType::Quit) return static_cast<int>(event.code);
      HandleMessage(event);
      continue;
    }
    if (active) {
      if (FAILED(RenderFrame())) {
        SendClose();
      } else if (!updatedThisFrame) {
        // Nothing to update yet: rest instead of spinning a core.
        plat::SleepMs(1);
      }
    } else {
      window->WaitEvent();
    }
  }
}

void CD3D8Application::SendClose() {
  plat::WindowEvent close;
  close.type = plat::WindowEventType::Close;
  HandleMessage(close);
}

int64_t CD3D8Application::HandleMessage(const plat::WindowEvent& event) {
  switch (event.type) {
    case plat::WindowEventType::Minimized:
      active = 0;
      return 0;
    case plat::WindowEventType::Restored:
      active = 1;
      return 0;
    case plat::WindowEventType::Expose:
      // After the clean-up device is null and active is 0, so a late Expose draws nothing.
      if (device && active && FAILED(RenderFrame())) SendClose();
      return 0;
    case plat::WindowEventType::Close:
      if (quitPosted) return 0;
      // The hooks' clean-up lets go of whatever uses the sound before audio is freed. The error
      // box takes the window as its parent, so the window goes last.
      CleanupDirect3D();
      CleanupDirectMusic();
      ShowErrorMessage();
      ownedWindow.reset();
      window = nullptr;
      quitPosted = true;
      quitCode = 0;
      return 0;
    default:
      return 0;
  }
}

int CD3D8Application::HandleDialogMessage(const plat::WindowEvent& event) {
  return event.type == plat::WindowEventType::Close ? 1 : 0;
}

// Fonts and device objects go while the device is alive, the device after them. OneTimeCleanup
// runs even without a device, so an override must cope with a start-up that stopped early.
int CD3D8Application::CleanupDirect3D() {
  active = 0;
  for (CTextFont** font : {&largeFont, &smallFont}) {
    if (*font) {
      (*font)->InvalidateDeviceObjects();
      delete *font;
      *font = nullptr;
    }
  }
  if (device) {
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    delete frameTimer;
    frameTimer = nullptr;
    DeleteStateBlocks();
    ownedDevice.reset();
    device = nullptr;
  }
  return OneTimeCleanup();
}

int CD3D8Application::CleanupDirectMusic() {
  audio.reset();
  return 0;
}

int CD3D8Application::ShowErrorMessage() {
  if (!errorText.empty()) plat::ShowErrorBox(errorText, window);
  return 0;
}
