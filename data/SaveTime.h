// The text of a save time for the title and the save menu: the 24 characters of the
// C library's asctime and its line feed ("Tue Sep 10 14:05:31 2002\n"). A time whose
// fields are out of range (a save file is free to hold any numbers) still gives a bounded
// text: an unknown weekday or month shows as "???", numbers as they are.
#pragma once
#include <ctime>
#include <string>

std::string FormatSaveTime(const std::tm& time);
