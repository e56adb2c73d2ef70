/*
 * Formats a save time into a fixed buffer, checking weekday and month before they index the name
 * tables.
 */
#include "data/SaveTime.h"

#include <cstdio>

std::string FormatSaveTime(const std::tm& t) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  char buffer[96];
  // Five numbers of at most 11 characters each keep the text within the buffer, and 1900LL makes
  // the year sum too wide to overflow.
  std::snprintf(buffer, sizeof buffer, "%.3s %.3s %.2d %.2d:%.2d:%.2d %lld\n", day, month, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, 1900LL + t.tm_year);
  return buffer;
}
