// What the scenes make of the scene machine's shared state: the roles of the ten scene
// timers and of the scratch values, the common intervals, and each scene's steps.
//
// Scene code names a role, never a bare index:
//   if (sceneTimers[SceneTimer::KeyGate].GetElapsed() >= kKeyGateSeconds) { ... }
//   sceneStep = ShopStep::ChooseKind;
//
// Every scene set-up restarts the ten timers and zeroes the step and the scratch values. A
// timed step runs when its timer shows at least its interval; the timer then restarts.
#pragma once

// Roles of CGameApp::sceneTimers.
namespace SceneTimer {
enum : int {
  Tick = 0,     // short ticks: the title's blink and menu cursor, the town map's model and
                // cursor; the story scenes start it and read it no further
  KeyGate = 1,  // the key gate: the controls are read once it shows the gate time
  Wait = 2,     // the garage's two-second waits (CTimer::WaitSeconds)
  Fade = 7,     // the pace of every scene's fade (StepFade)

  // Roles the battle and the save menu give to the same timers.
  BattleStoryGate = 0,  // the battle's key gate for its opening and ending stories
  BattleClock = 7,      // the battle's one-second clock; it never runs in a fading step
  SaveMenuPace = 0,     // the save menu's fades and cursor blink (its gate is KeyGate)
};
}  // namespace SceneTimer

// Seconds between two steps of a fade.
constexpr float kFadeTickSeconds = 0.03f;
// The way a fade goes: up to a target above the reference, down to one below it.
enum FadeDirection : int { kFadeDown = 0, kFadeUp = 1 };
// The alpha every scene's fade moves per step: 51 steps from 0 to 255.
constexpr int kFadeStep = 5;
// Seconds of the key gate of every scene but the save menu.
constexpr float kKeyGateSeconds = 0.1f;

// Roles of CGameApp::sceneScratch.
namespace SceneScratch {
enum : int {
  TitleBlinkRising = 0,  // the title prompt's blink: 0 while it fades, 1 while it comes back
};
}  // namespace SceneScratch

// Steps of each scene (CGameApp::sceneStep). Every scene starts at 0; the shops set FadeIn
// (-1) in their set-up.

namespace TitleStep {
enum : int {
  FadeIn = 0,
  Prompt = 1,      // the prompt blinks until decide
  Menu = 2,        // the table menu
  ToTownMap = 3,   // fade out, then the town map (a loaded game)
  ToPrologue = 4,  // fade out, then the prologue (a new game)
};
}  // namespace TitleStep

namespace TownMapStep {
enum : int {
  FadeIn = 0,
  Choice = 1,           // the window menu: navigation and choice
  ToBattle = 2,         // fade out, then the battle of the chosen stage
  ToGarage = 3,         // fade out, then the garage
  ToCustomizeShop = 4,  // fade out, then the customize shop
  ToPartsShop = 5,      // fade out, then the parts shop
};
}  // namespace TownMapStep

namespace BattleStep {
enum : int {
  Intro = 0,             // fade up to 125 and the volume to 0, then a story or not
  OpeningStory = 1,      // the opening story; decide advances it
  FadeIn = 2,            // fade up to 255
  Fighting = 3,          // the battle proper
  ClearFade = 4,         // after a clear: fade down to 125
  EndingStoryStart = 5,  // starts the ending story or skips it
  EndingStory = 6,       // the ending story; decide advances it
  ClearFadeOut = 7,      // fade down to 0, then the volume down
  Cleared = 8,           // writes the clear and changes the scene
  Defeated = 1000,       // takes back the battle's money, back to the town map
  TimeUp = 1010,         // slides the time-up picture in
  DefeatFadeOut = 1020,  // fade down to 0, then the volume down
};
}  // namespace BattleStep

namespace SaveMenuStep {
enum : int {
  FadeIn = 0,
  Choice = 1,   // until "don't save" or a slot row is decided
  FadeOut = 2,  // then the next battle or the town map
};
}  // namespace SaveMenuStep

// The save menu's own intervals (its fades tick at kFadeTickSeconds on SaveMenuPace).
constexpr float kSaveMenuBlinkSeconds = 0.05f;  // the cursor blink, on SaveMenuPace
constexpr float kSaveMenuGateSeconds = 0.07f;   // its key gate, on KeyGate

// The save menu's scratch values.
namespace SaveMenuScratch {
enum : int {
  DecideReleased = 0,  // 1 once a gated pass has seen decide up since the slot table opened
                       // or a save failed: only then does a slot row save
  SaveFailed = 1,      // 1 from a failed save until the next decide press: the message shows
};
}  // namespace SaveMenuScratch

namespace GarageStep {
enum : int {
  FadeIn = 0,
  MainPage = 1,       // the main narration page, the sortie pilot's face, the first button
  MainButtons = 2,    // the three main buttons
  // The equipment change.
  EquipTankPage = 100,    // the page of the selected (or first) tank
  EquipChooseTank = 101,
  EquipKindPrompt = 102,  // the kind prompt script, the first kind when none
  EquipChooseKind = 103,
  EquipPartPage = 104,    // the page of the selected (or first) part
  EquipChoosePart = 105,
  EquipWait = 106,        // two seconds with the message, then the kind prompt
  // The sortie change.
  SortieQuestion = 200,   // the question page for the first tank
  SortieChooseTank = 201,
  SortieWait = 202,       // two seconds with the message, then the main page
  FadeOut = 999,
  Leave = 1000,           // music stopped, the change to the town map
};
}  // namespace GarageStep

// Both shops.
namespace ShopStep {
enum : int {
  FadeIn = -1,         // fade in, then the volume up
  Greeting = 0,        // the greeting script starts
  Talk = 1,            // decide advances the greeting until it ends
  ChooseKind = 2,      // the kind column
  ChoosePart = 3,      // the part grid
  PriceQuestion = 4,   // yes or no over the price
  FadeOut = 999,       // fade out, then the volume down
  Leave = 1000,        // music stopped, the change to the town map
};
}  // namespace ShopStep

// The prologue and the ending.
namespace StoryStep {
enum : int {
  Start = 0,    // timers Tick and KeyGate started
  FadeIn = 1,   // model and message box fade in
  Script = 2,   // the message box runs; decide advances the script until it ends
  FadeOut = 3,  // model and message box fade out
  Leave = 4,    // ending only: the change to the town map
};
}  // namespace StoryStep
