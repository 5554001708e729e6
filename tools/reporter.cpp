#include "reporter.h"

#include <unistd.h>

#include "local_text.h"
#include "output_streams.h"

namespace texmap {

namespace {

constexpr char kPrefix[] = "texmap-render: ";

}  // namespace

QString ReportLine(const QString& message) { return QLatin1String(kPrefix) + message + QLatin1Char('\n'); }

void WriteStandardError(const QString& text) {
    const QByteArray bytes = TerminalBytes(text);
    WriteAll(STDERR_FILENO, bytes.constData(), bytes.size());
}

void Report(const QString& message) { WriteStandardError(ReportLine(message)); }

int ReportFailure(const TPassFailure& failure) {
    // The texts quote what the user typed: their bytes as given.
    WriteStandardError(ArgumentText(QByteArray::fromStdString(failure.message)) + QLatin1Char('\n'));
    return kExitFailed;
}

void ReportOutOfMemory() {
    // Spelled out whole: ReportLine would allocate.
    static const char kMessage[] = "texmap-render: Not enough memory.\n";
    WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
}

}  // namespace texmap
