// The frame's pixel store: a width × height grid of 32-bit colours (red in
// the low byte, then green, then blue; 0 is black), with the few operations
// a pass needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace texmap {

using TColor = uint32_t;

class TRaster {
public:
    TRaster() = default;  // created empty: 0 × 0

    // Resizing keeps no picture content; new pixels are black. Negative
    // sizes count as 0. A grid larger than this machine can address (on a
    // 32-bit target, more than 2^30 pixels) is refused by CheckSize with
    // std::length_error, and the raster stays as it was.
    static void CheckSize(int32_t width, int32_t height);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // Solid fill of the rectangle [left, right) × [top, bottom), clipped to the raster.
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color);

    // A write outside the raster changes nothing.
    void SetPixel(int64_t x, int32_t y, TColor color) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
    }
    TColor Pixel(int32_t x, int32_t y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // Row-major pixels, Width() per row, for presenting and saving.
    const TColor* Pixels() const { return pixels_.data(); }
    TColor* Row(int32_t y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

private:
    void Resize(int32_t width, int32_t height);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<TColor> pixels_;
};

}  // namespace texmap
