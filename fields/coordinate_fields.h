// The twelve coordinate fields as one pass reads them: corner 1 X, Y, Z,
// corner 2 X, Y, Z, and so on to corner 4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace texmap {

using TCoordinateTexts = std::array<std::string, 12>;

// Converts the texts in field order with TextToInt into the corners a pass
// takes; the first that is not an integer raises its EConvertError, which
// names its field (EConvertError::Field), and `coords` is then left as it was.
void ConvertCoordinates(const TCoordinateTexts& texts, int32_t (&coords)[12]);

}  // namespace texmap
