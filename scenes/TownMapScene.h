// The town map's window menu: the city window with the garage and the two shops, then one
// window per place of the map-item master that the game has opened, listing the stages the
// player may choose there. The scene's hooks are CGameApp::TownMap... (scenes/TownMapScene.cpp);
// these pieces need no game and are shared with the tests.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "data/GameRecord.h"

class CWindowMenu;

// The city window: its label and key, always the first window.
inline constexpr char kCityLabel[] = "トブリナクスシティ";
constexpr int kCityWindowKey = 1;
// The one table of every window.
inline constexpr char kTownTable[] = "Table1";

// How many stage rows a place lists: its reached stage when that is 1 … maxStages, else
// all its stages (a reached stage of 0 or past the end lists them all); 0 for a place with
// no stage or a negative count.
int64_t StageRowCount(const MapItemRecord& item, const StageProgress& progress);

// The row name of stage i: "Stage" and the number.
std::string StageRowName(int64_t stage);

// Adds the city window with its three rows, then, in tab-stop order, a window for every place
// whose stage progress is opened, with its stage rows.
void BuildTownWindows(CWindowMenu& windows, const std::map<int, MapItemRecord>& items,
                      const std::map<std::string, StageProgress>& progress);
