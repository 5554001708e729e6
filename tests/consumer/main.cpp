// Draws the window's default corners in perspective over a generated
// texture and prints the colour of the frame's centre pixel.
#include <cinttypes>
#include <cstdio>

#include "demo_defaults.h"
#include "renderer.h"

int main() {
    using namespace texmap;
    SetupView(kDefaultViewWidth, kDefaultViewHeight);
    // A texel is its own column in red and its row in green.
    CaptureTexture([](int32_t column, int32_t row) {
        return static_cast<TColor>(column * 2) | static_cast<TColor>(row * 2) << 8;
    });
    try {
        DrawPolygon(kDefaultCorners, kDefaultRepeat, rmPerspective, {});
    } catch (const EFloatError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const int32_t x = ViewCenterX, y = ViewCenterY;
    std::printf("pixel (%" PRId32 ", %" PRId32 ") = 0x%06" PRIx32 "\n", x, y, BackBuffer->Pixel(x, y));
    ReleaseView();
    return 0;
}
