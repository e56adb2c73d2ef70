/*
 * Supplies the marker words shared by the section readers and the save writer.
 */
#include "data/SectionReader.h"

const std::string kRecordMarker = "／／";

std::string SectionEnd(std::string_view marker) { return std::string(marker) + "終わり"; }

const std::string& PartListMarker(int kind) {
  static const std::string kMarkers[kPartKindCount] = {"／／武器", "／／ボディ", "／／キャタピラ"};
  // The kind must be 0 to 2.
  return kMarkers[kind];
}
