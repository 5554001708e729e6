#include "draw_polygon.h"

#include <stdexcept>

#include "fillers.h"
#include "float_error.h"
#include "scan_lines.h"
#include "vertices.h"
#include "view.h"

namespace texmap {

void DrawScanLines(TRenderMode mode) {
    if (mode == rmAffine)
        DrawAffine();
    else
        DrawPerspective();
}

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill) {
    if (!BackBuffer) throw std::logic_error("DrawPolygon before SetupView");
    TFloatEnvironmentGuard floatEnvironment;

    BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
    SetupVertices(coords, repeat);
    ClearScanLines();
    ScanEdge(0, 1);
    ScanEdge(1, 2);
    ScanEdge(2, 3);
    ScanEdge(3, 0);
    if (onBeforeFill) onBeforeFill(mode);
    DrawScanLines(mode);
}

}  // namespace texmap
