/*
 * Turns the default corner numbers into the decimal texts that the input fields hold.
 */
#include "demo_defaults.h"

#include <string>

namespace texmap {

TCoordinateTexts DefaultFieldTexts() {
    TCoordinateTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = std::to_string(kDefaultCorners[i]);
    return texts;
}

}  // namespace texmap
