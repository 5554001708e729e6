// How texmap-render reports: every message of its own is one line on
// standard error, "texmap-render: " and a sentence that starts with a capital
// and ends with a full stop. The demonstration's own reports (a field that is
// no integer, a failed pass) are the window's message texts, written exactly
// as the window shows them, since scripts and the web page's tests compare
// them with the window's.
#pragma once

#include <QString>

#include "demo_pass.h"

namespace texmap {

inline constexpr int kExitFailed = 1;

// "texmap-render: message\n", for standard error (message has its full stop).
QString ReportLine(const QString& message);

// Writes ReportLine(message) to standard error.
void Report(const QString& message);

// Writes the window's message for a failed conversion or pass, as the shared
// layer words it (which pass, where --compare runs two, and the full stop).
// Returns kExitFailed.
int ReportFailure(const TPassFailure& failure);

// Writes text (in the terminal's encoding) to standard error as it is.
void WriteStandardError(const QString& text);

// Writes the "Not enough memory." report without allocating.
void ReportOutOfMemory();

}  // namespace texmap
