// Another X client of the test's own: what a foreign program can do to the game's window.
#pragma once
#include <string>

namespace othertest {

// Destroys the X window behind an SDL_Window from a connection of its own (as `xdotool
// windowclose` does) and waits until the server has done it. False, with why, when the window
// is no X window or no connection opens.
bool DestroyWindowFromAnotherClient(void* sdlWindow, std::string* why);

}  // namespace othertest
