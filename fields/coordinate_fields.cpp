#include "coordinate_fields.h"

#include <algorithm>

#include "int_conversion.h"

namespace texmap {

void ConvertCoordinates(const TCoordinateTexts& texts, int32_t (&coords)[12]) {
    // Converted aside first, so that a failure part of the way leaves the
    // caller's corners whole.
    int32_t converted[12];
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto value = TryTextToInt(texts[i]);
        if (!value) throw EConvertError(texts[i], i);
        converted[i] = *value;
    }
    std::copy(std::begin(converted), std::end(converted), coords);
}

}  // namespace texmap
