// The renderer's module state: the view, the frame, the corners, the
// scan-line table and the texture, held together in one TRendererState,
// and the data types the stages keep there. The stage functions read and
// write the one instance, Renderer, under the module-level names below
// (ViewWidth, BackBuffer, Vertices, ScanLines, TextureMap, …), so that each
// stage still reads as a step on the renderer's own data; their
// parameterised forms take the parts they work on instead.
#pragma once

#include <cstdint>
#include <memory>

#include "raster.h"

namespace texmap {

// The window's render view, 400 × 289: the size every program draws at
// unless told otherwise (texmap-render's default, the web page's canvas).
inline constexpr int32_t kWindowViewWidth = 400;
inline constexpr int32_t kWindowViewHeight = 289;

// Rows of the scan-line table; no view may be taller.
inline constexpr int32_t kMaxViewHeight = 1024;

// One polygon corner.
struct TVertex {
    int32_t X, Y, Z;  // model coordinates; Y grows upward, Z is the depth
    int32_t SX, SY;   // projected column and row of the frame (row grows downward)
    float U, V;       // texture coordinates, in texture repeats
};

// One row of the view: the first two crossings of the polygon's edges.
struct TScanLine {
    uint8_t State;   // crossings recorded this pass: 0, 1 or 2
    int32_t XLeft;   // column of the left crossing (x truncated toward zero)
    int32_t XRight;  // column of the right crossing
    float LeftUZ, LeftVZ, LeftIZ;     // u/z, v/z and 1/z at the left crossing
    float RightUZ, RightVZ, RightIZ;  // the same at the right crossing
};

inline constexpr int kTextureSize = 128;

// TextureMap[column][row]: the 128 entries of one texture column lie next to
// each other. Colours are kept exactly as the picture reader gave them.
using TTexture = TColor[kTextureSize][kTextureSize];

struct TRendererState {
    int32_t ViewWidth = 0;
    int32_t ViewHeight = 0;
    int32_t ViewCenterX = 0;  // ViewWidth div 2: the column the depth axis projects onto
    int32_t ViewCenterY = 0;  // ViewHeight div 2: the row the depth axis projects onto
    // The frame, ViewWidth × ViewHeight; created by SetupView, released by ReleaseView.
    std::unique_ptr<TRaster> BackBuffer;
    // Index 0 is the corner the window labels "Point 1:".
    TVertex Vertices[4]{};
    // Indexed by view row, 0 at the top.
    TScanLine ScanLines[kMaxViewHeight]{};
    // Zero until CaptureTexture fills it.
    TTexture TextureMap{};
};

// The renderer's one state, for the whole run.
extern TRendererState Renderer;

// The module-level names of its parts.
inline int32_t& ViewWidth = Renderer.ViewWidth;
inline int32_t& ViewHeight = Renderer.ViewHeight;
inline int32_t& ViewCenterX = Renderer.ViewCenterX;
inline int32_t& ViewCenterY = Renderer.ViewCenterY;
inline std::unique_ptr<TRaster>& BackBuffer = Renderer.BackBuffer;
inline TVertex (&Vertices)[4] = Renderer.Vertices;
inline TScanLine (&ScanLines)[kMaxViewHeight] = Renderer.ScanLines;
inline TTexture& TextureMap = Renderer.TextureMap;

}  // namespace texmap
