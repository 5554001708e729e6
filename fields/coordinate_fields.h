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
// takes; the first that is not an integer raises its EConvertError, and
// `coords` is then left as it was.
void ConvertCoordinates(const TCoordinateTexts& texts, int32_t (&coords)[12]);

// The field a failed ConvertCoordinates came from, which then gets the
// focus: the index of the first text that is not an integer, or
// texts.size() when all are.
std::size_t FirstTextNotAnInteger(const TCoordinateTexts& texts);

}  // namespace texmap
