#include "scan_lines.h"

#include <algorithm>

#include "float_error.h"
#include "float_steps.h"
#include "vertices.h"

namespace texmap {

void ClearScanLines(TScanLine* table, int32_t viewHeight) {
    for (int32_t y = 0; y < viewHeight; ++y) table[y].State = 0;
}

void ClearScanLines() { ClearScanLines(ScanLines, ViewHeight); }

namespace {

// The perspective quantities at one end of an edge.
struct TEdgeEnd {
    float IZ, UZ, VZ;
};

TEdgeEnd EdgeEnd(const TVertex& corner) {
    TEdgeEnd end;
    end.IZ = StoreFloat(DivideExtended(Extended(1), corner.Z));  // of the exact integer, not of Z rounded to float
    end.UZ = StoreFloat(Extended{corner.U} * end.IZ);  // from the 1/z already rounded to 32 bits
    end.VZ = StoreFloat(Extended{corner.V} * end.IZ);
    return end;
}

// Enters one crossing into its row. A row at State 2 ignores it unconverted,
// so a third crossing can raise nothing.
void RecordCrossing(TScanLine& row, float x, float uz, float vz, float iz) {
    switch (row.State) {
    case 0:
        row.XLeft = row.XRight = TruncToInt32(double{x});
        row.LeftUZ = row.RightUZ = uz;
        row.LeftVZ = row.RightVZ = vz;
        row.LeftIZ = row.RightIZ = iz;
        row.State = 1;
        break;
    case 1:
        // The stored column against the untruncated x; a tie goes right.
        if (static_cast<double>(row.XLeft) > double{x}) {
            row.XLeft = TruncToInt32(double{x});
            row.LeftUZ = uz;
            row.LeftVZ = vz;
            row.LeftIZ = iz;
        } else {
            row.XRight = TruncToInt32(double{x});
            row.RightUZ = uz;
            row.RightVZ = vz;
            row.RightIZ = iz;
        }
        row.State = 2;
        break;
    default:
        break;
    }
}

}  // namespace

void ScanEdge(const TVertex (&vertices)[4], int32_t a, int32_t b, TScanLine* table, int32_t viewHeight) {
    const TVertex& first = vertices[a];
    const TVertex& second = vertices[b];
    if (first.SY == second.SY) return;  // horizontal: records nothing, not even its depths are used

    const TVertex& top = first.SY < second.SY ? first : second;
    const TVertex& bottom = first.SY < second.SY ? second : first;
    const TEdgeEnd t = EdgeEnd(top);
    const TEdgeEnd b_ = EdgeEnd(bottom);

    // n and the column difference can need 33 bits; both enter exactly.
    const int64_t n = int64_t{bottom.SY} - top.SY;
    const float r = StoreFloat(Extended(1) / static_cast<Extended>(n));
    const float dx = StoreFloat(static_cast<Extended>(int64_t{bottom.SX} - top.SX) * r);
    // The differences of the end values are rounded to 64 bits before the product.
    const float duz = StoreFloat((Extended{b_.UZ} - Extended{t.UZ}) * r);
    const float dvz = StoreFloat((Extended{b_.VZ} - Extended{t.VZ}) * r);
    const float diz = StoreFloat((Extended{b_.IZ} - Extended{t.IZ}) * r);

    float x = static_cast<float>(top.SX);
    float uz = t.UZ, vz = t.VZ, iz = t.IZ;

    // The lower end's row is not walked, and nothing below the view is recorded.
    int64_t y = top.SY;
    const int64_t end = std::min<int64_t>(bottom.SY, viewHeight);
    if (y < 0) {
        if (end <= 0) return;
        // The rows above the view record nothing; their additions still count.
        const uint64_t skipped = static_cast<uint64_t>(-y);
        x = RepeatAdd(x, dx, skipped);
        uz = RepeatAdd(uz, duz, skipped);
        vz = RepeatAdd(vz, dvz, skipped);
        iz = RepeatAdd(iz, diz, skipped);
        y = 0;
    }
    // The sums cannot overflow: x stays within a few times 2^32 of the
    // ends, and u/z, v/z and 1/z within the range of their ends.
    for (; y < end; ++y) {
        RecordCrossing(table[y], x, uz, vz, iz);
        x += dx;
        uz += duz;
        vz += dvz;
        iz += diz;
    }
}

void ScanEdge(int32_t a, int32_t b) { ScanEdge(Vertices, a, b, ScanLines, ViewHeight); }

}  // namespace texmap
