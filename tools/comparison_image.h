// The side-by-side comparison of the two modes that texmap-render writes.
#pragma once

#include <QImage>

namespace texmap {

// The picture --compare writes: affine | perspective | difference, side by
// side (3 × width by height; with --mode subdivided the subdivided frame
// takes affine's place). The difference panel shows the affine frame
// dimmed to grey where the two frames agree, and the perspective frame in
// shades of the marker colour where they differ: ComparisonPanel, which the
// web page draws too. Both frames must have the same size. Null when either
// frame is null or Qt has no memory for the picture; std::bad_alloc when
// the panel has none.
QImage ComparisonImage(const QImage& affine, const QImage& perspective);

}  // namespace texmap
