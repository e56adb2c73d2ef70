// The text of a save time for the title and the save menu: the 24 characters of asctime
// and its line feed, with the day of the month in two digits ("Wed Jan 02 02:03:55 1980\n";
// glibc's asctime would write "Jan  2"). A time whose fields are out of range (a save file
// is free to hold any numbers) still gives a bounded text: an unknown weekday or month shows
// as "???", numbers as they are.
#pragma once
#include <ctime>
#include <string>

std::string FormatSaveTime(const std::tm& time);
