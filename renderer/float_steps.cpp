#include "float_steps.h"

namespace texmap {

float RepeatAdd(float start, float step, uint64_t count) {
    float value = start;
    for (uint64_t i = 0; i < count; ++i) value += step;
    return value;
}

}  // namespace texmap
