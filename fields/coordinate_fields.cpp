#include "coordinate_fields.h"

#include <algorithm>

#include "int_conversion.h"

namespace texmap {

void ConvertCoordinates(const TCoordinateTexts& texts, int32_t (&coords)[12]) {
    // Converted aside first, so that a failure part of the way leaves the
    // caller's corners whole.
    int32_t converted[12];
    for (std::size_t i = 0; i < texts.size(); ++i) converted[i] = TextToInt(texts[i]);
    std::copy(std::begin(converted), std::end(converted), coords);
}

std::size_t FirstTextNotAnInteger(const TCoordinateTexts& texts) {
    // ConvertCoordinates stops at the first text that fails, so that is the one.
    return static_cast<std::size_t>(
        std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return !TryTextToInt(t); }) -
        texts.begin());
}

}  // namespace texmap
