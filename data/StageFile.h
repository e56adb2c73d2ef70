// Stage files: the stage data, the player's start, the enemies with their routes and the
// enemy parts, read into a StageInfo; then the progress of the live game and the models.
#pragma once
#include <string>
#include <vector>

#include "data/GameRecord.h"

// Reads the four sections of a stage file into the stage (whose enemy maps should be
// empty), copying enemy parts from the master parts and equipping them on their owners.
void ReadStageWords(const std::vector<std::string>& words, const PartsByName masterByName[kPartKindCount],
                    StageInfo& stage);
// Records in the live game that the stage was started: sets openingStorySeen when the
// place's last started stage is at least the stage number, clearedBefore when its reached
// stage is above it (both unsigned comparisons), and stores the number as last started.
void ApplyStageProgress(const StageInfo& stage, GameRecord& live, int& openingStorySeen, int& clearedBefore);
// The combination key of a unit's three equipped parts; false when one is missing.
bool MakeComboKey(const UnitRecord& unit, ComboKey& key);
// Looks up the model of the sortie unit and then of every enemy in pilot-name order:
// 1, or E_FAIL at the first unit whose combination is missing (or cannot be formed).
int AssignStageModels(const ComboTable& table, UnitRecord* sortieUnit, StageInfo& stage);
