#pragma once
// Rectangles in test comparisons: written as "left,top,right,bottom", so a failed
// expectation shows all four edges at once.

#include <windows.h>

#include <string>

namespace ovuitest {

inline std::string Text(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

}  // namespace ovuitest
