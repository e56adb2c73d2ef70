// A rectangle in window pixels: left and top inside, right and bottom just outside.
#pragma once

namespace plat {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace plat
