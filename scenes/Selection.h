// A selection in one of the button or view maps of the garage and the shops: an iterator
// into the map, or none. None and the end of the map both mean "nothing selected": every
// operation on a selection then does nothing.
#pragma once
#include <iterator>
#include <optional>

template <class Map>
using SelectionOf = std::optional<typename Map::iterator>;

template <class Map>
bool HasSelection(const Map& map, const SelectionOf<Map>& selection) {
  return selection.has_value() && *selection != map.end();
}

// The selected value, or null when nothing is selected.
template <class Map>
typename Map::mapped_type* Selected(Map& map, const SelectionOf<Map>& selection) {
  return HasSelection(map, selection) ? &(*selection)->second : nullptr;
}

// The first entry; the end of the map when it is empty.
template <class Map>
void SelectFirst(Map& map, SelectionOf<Map>& selection) {
  selection = map.begin();
}

// The following entry; after the last, the first.
template <class Map>
void SelectNext(Map& map, SelectionOf<Map>& selection) {
  if (!HasSelection(map, selection)) return;
  auto next = std::next(*selection);
  selection = next == map.end() ? map.begin() : next;
}

// The preceding entry; before the first, the last.
template <class Map>
void SelectPrevious(Map& map, SelectionOf<Map>& selection) {
  if (!HasSelection(map, selection)) return;
  auto it = *selection;
  selection = it == map.begin() ? std::prev(map.end()) : std::prev(it);
}
