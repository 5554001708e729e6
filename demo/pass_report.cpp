#include "pass_report.h"

namespace texmap {

std::string Reported(std::string_view message) {
    std::string report(message);
    report += '.';
    return report;
}

std::string_view ComparisonPassContext(TRenderMode mode) {
    return mode == rmAffine ? " in the affine pass" : " in the perspective pass";
}

}  // namespace texmap
