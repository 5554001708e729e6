#include "raster.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace texmap {

void TRaster::CheckSize(int32_t width, int32_t height) {
    // Both factors are below 2^31, so the product cannot wrap in 64 bits.
    const uint64_t pixels = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    if (pixels > std::numeric_limits<std::size_t>::max() / sizeof(TColor))
        throw std::length_error("The frame is too large for this machine");
}

void TRaster::Resize(int32_t width, int32_t height) {
    CheckSize(width, height);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void TRaster::SetWidth(int32_t width) { Resize(width, height_); }
void TRaster::SetHeight(int32_t height) { Resize(width_, height); }

void TRaster::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    // Whole rows lie next to each other: one fill of the whole block.
    if (left == 0 && right == width_) {
        const std::size_t count = static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(width_);
        // Black, which every pass clears to, is all zero bytes: memset is the fastest fill there is.
        if (color == 0)
            std::memset(Row(top), 0, count * sizeof(TColor));
        else
            std::fill_n(Row(top), count, color);
        return;
    }
    for (int32_t y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, color);
}

}  // namespace texmap
