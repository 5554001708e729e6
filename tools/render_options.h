// The command line of texmap-render.
#pragma once

#include <QByteArray>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "demo_defaults.h"
#include "draw_polygon.h"
#include "repeat_range.h"
#include "view.h"

namespace texmap {

// The widest view --size takes (its height is at most kMaxViewHeight) and
// the most passes --passes runs.
inline constexpr int32_t kMaxRenderWidth = 16384;
inline constexpr int32_t kMaxPasses = 100000;

// What one run renders and where the results go. Empty file names mean
// "not wanted".
struct TRenderOptions {
    TRenderMode mode = kDefaultMode;
    int32_t spanLength = kDefaultSpan;  // --span, with --mode subdivided only
    int32_t repeat = kDefaultRepeat;
    int32_t width = kDefaultViewWidth;
    int32_t height = kDefaultViewHeight;
    QString texture;  // empty: the built-in texture
    QString output;
    QString scanlines;  // "-" is standard output
    QString compare;
    int32_t passes = 1;
    // The learner's instruments (pass_trace.h, error_map.h, pixel_probe.h):
    // the texel trace of the pass ("-" is standard output), the error map
    // picture, and the pixel to probe (its JSON goes to standard output).
    QString texels;
    QString errorMap;
    std::optional<std::pair<int32_t, int32_t>> probe;
    // The twelve corner coordinates as typed (X1 Y1 Z1 … X4 Y4 Z4); they are
    // converted only when the pass runs, so a bad one is a failed pass rather
    // than a usage error.
    QStringList coordinateTexts;
};

// How parsing ended: either options to run with, or an exit with a text for
// standard output (help, version) or standard error (usage errors).
struct TParseOutcome {
    enum TKind { pkRun, pkExit } kind = pkRun;
    TRenderOptions options;
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

inline constexpr int kExitUsage = 2;

// The part of the name after the last '.' of its last component, lower-case
// ("" when none): the picture format an output is written in.
QByteArray FileSuffix(const QString& fileName);

// Parses the arguments (arguments[0] is the program; each as ArgumentText
// makes it, so that file names keep their bytes). Usage errors give
// exit code kExitUsage with a short usage on standard error.
TParseOutcome ParseRenderOptions(const QStringList& arguments);

}  // namespace texmap
