// The scan-line table as text, one line per row that has crossings.
#pragma once

#include <cstdint>
#include <string>

namespace texmap {

// For each view row y below viewHeight whose State is not 0, in increasing y:
// "y State XLeft XRight LeftUZ LeftVZ LeftIZ RightUZ RightVZ RightIZ\n".
// Floats are written as the shortest decimal that reads back as the same
// 32-bit float, so the text pins every bit of the table.
std::string ScanLinesText(int32_t viewHeight);

}  // namespace texmap
