// The story scene: the prologue and the ending are one scene. The player's tank turns a degree
// per update in the middle of the screen while a scenario script runs in the message box;
// decide advances the script at each pass of the key gate (it is never cleared, so a held key
// goes on advancing), and once the script has ended the model and the box fade out and the
// scene changes. Each story scene's file gives the points below and hands its hooks to the
// CGameApp::Story... methods (scenes/StoryScene.cpp).
#pragma once

struct StorySceneSetup {
  const char* music;      // the MIDI piece
  const char* script;     // the script, under the text folder
  bool boxFadesIn;        // the message box fades in with the model; else it stays opaque
  bool alphaBlendState;   // the alpha-blending state block is applied before drawing
  bool leaveNextUpdate;   // the change comes one update after the fade-out (StoryStep::Leave)
  int nextScene;          // the SceneId the story leads to
};
