/*
 * Ends a message with a full stop and picks the words naming a comparison's pass, with perspective
 * as the fallback.
 */
#include "pass_report.h"

namespace texmap {

std::string Reported(std::string_view message) {
    std::string report(message);
    report += '.';
    return report;
}

std::string_view ComparisonPassContext(TRenderMode mode) {
    if (mode == rmAffine) return " in the affine pass";
    if (mode == rmSubdivided) return " in the subdivided pass";
    return " in the perspective pass";
}

}  // namespace texmap
