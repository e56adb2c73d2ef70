/*
 * Shows an integer as a row of digit cells, each drawn as a quad cut from one strip texture. Init
 * has to run before LoadTexture, which creates as many cells as Init set, and Place only affects
 * cells that already exist. SetValue writes digits and visibility into the cells; Render reads
 * them and looks up each digit's rectangle.
 */
#include "engine/NumberDisplay.h"

#include <algorithm>

#include "engine/QuadDraw.h"

CNumberDisplay::~CNumberDisplay() { DeleteDeviceObjects(); }

int CNumberDisplay::Init() {
  digitCount = 5;
  digitRects.clear();
  float left = 0.0f;
  for (int d = 0; d < 10; ++d) {
    digitRects.push_back({left, 0.0f, left + 0.1f, 1.0f});
    left += 0.1f;
  }
  return 0;
}

int CNumberDisplay::LoadTexture(std::string name) {
  for (int i = 0; i < digitCount; ++i) cells.push_back(new DigitCell);
  SetTexture(name);
  return 0;
}

int CNumberDisplay::Place(float x, float y, float z, float width, float height, float depth, int, int) {
  // The size goes first because SetPosition spaces the cells by their width: x 100 and width 16
  // give 100, 116, 132 and so on.
  SetSize(width, height, depth);
  SetPosition(x, y, z);
  for (DigitCell* cell : cells) cell->visible = 0;
  return 0;
}

int CNumberDisplay::SetValue(int value) {
  if (value == lastValue) return 0;
  lastValue = value;
  const int n = std::min(digitCount, static_cast<int>(cells.size()));
  if (n <= 0) return 0;
  // Five places show 0..99999: a larger value shows the largest, a negative one 0.
  int limit = 1;
  for (int i = 0; i < n; ++i) limit *= 10;
  int v = std::clamp(value, 0, limit - 1);

  if (v == 0) {
    for (int i = 0; i < n; ++i) {
      cells[i]->digit = 0;
      cells[i]->visible = 0;
    }
    cells[n - 1]->visible = 1;
    return 0;
  }
  int place = limit / 10;
  // Takes off the leading digit each round: 407 in five cells runs through places 10000 down to 1
  // and gives 0, 0, 4, 0, 7.
  for (int i = 0; i < n; ++i, place /= 10) {
    cells[i]->digit = v / place;
    v -= place * cells[i]->digit;
  }
  // The search ends at the last cell at the latest. For 407 first becomes 2, which hides two zeros
  // and keeps the inner one.
  int first = 0;
  while (first < n - 1 && cells[first]->digit == 0) ++first;
  for (int i = 0; i < n; ++i) cells[i]->visible = i >= first ? 1 : 0;
  return 0;
}

// The digits draw with no depth test, linearly filtered.
int CNumberDisplay::Render() {
  CQuadDraw draw(plat::kFvfScreenQuad, false, true);
  for (const DigitCell* cell : cells) {
    if (!cell->visible || cell->digit < 0 || cell->digit >= static_cast<int>(digitRects.size())) continue;
    draw.DrawRect(cell->position, cell->size.x, cell->size.y, argb, digitRects[cell->digit], texture);
  }
  return 0;
}

int CNumberDisplay::InvalidateDeviceObjects() {
  texture = nullptr;
  return 0;
}

int CNumberDisplay::DeleteDeviceObjects() {
  for (DigitCell* cell : cells) delete cell;
  cells.clear();
  return 0;
}

void CNumberDisplay::SetPosition(float x, float y, float z) {
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i]->position = {x + static_cast<float>(i) * cells[i]->size.x, y, z};
}

void CNumberDisplay::SetSize(float width, float height, float depth) {
  for (DigitCell* cell : cells) cell->size = {width, height, depth};
}
