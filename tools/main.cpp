// texmap-render: one render pass without a window, for scripts, tests and timing.
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QImage>

#include "comparison_image.h"
#include "demo_pass.h"
#include "frame_image.h"
#include "output_files.h"
#include "render_options.h"
#include "renderer.h"
#include "scan_line_text.h"
#include "texture_file.h"

namespace {

using namespace texmap;

constexpr int kExitFailed = 1;

void PrintError(const QString& message) {
    const QByteArray text = ("texmap-render: " + message + "\n").toLocal8Bit();
    WriteAll(STDERR_FILENO, text.constData(), text.size());
}

// A failed conversion or pass is reported as the window reports it.
int ReportFailure(const std::optional<TPassFailure>& failure) {
    const std::string text = failure->message + "\n";
    WriteAll(STDERR_FILENO, text.data(), text.size());
    return kExitFailed;
}

// A picture Qt could not allocate is null; it is never used.
const QImage& Allocated(const QImage& image) {
    if (image.isNull()) throw std::bad_alloc();
    return image;
}

// The frame of the last of `passes` passes in the given mode, or null with
// `failure`; only the passes themselves are repeated, so timing the process
// times the pass. With --compare a failure names its mode.
QImage RenderFrame(const TCorners& corners, const TRenderOptions& options, TRenderMode mode, int32_t passes,
                   std::optional<TPassFailure>& failure) {
    for (int32_t pass = 0; pass < passes; ++pass)
        if (!DrawCorners(corners, options.repeat, mode, failure, !options.compare.isEmpty())) return {};
    return Allocated(FrameToImage(*BackBuffer));
}

int Run(const TRenderOptions& options) {
    QString reason;
    const QImage picture = ReadTexturePicture(options.texture, &reason);
    if (picture.isNull()) {
        PrintError(QStringLiteral("cannot read the texture picture '%1': %2.").arg(options.texture, reason));
        return kExitUsage;
    }
    if (picture.width() < kTextureSize || picture.height() < kTextureSize) {
        PrintError(QStringLiteral("the texture picture '%1' is %2x%3 pixels; it must be at least %4x%4.")
                       .arg(options.texture, QString::number(picture.width()), QString::number(picture.height()),
                            QString::number(kTextureSize)));
        return kExitUsage;
    }

    // The same start-up as the window's: the view first, then the texture.
    SetupView(options.width, options.height);
    CaptureTexture(picture);

    TCoordinateTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = options.coordinateTexts.at(i).toStdString();
    std::optional<TPassFailure> failure;
    const std::optional<TCorners> corners = ConvertFields(texts, failure);
    if (!corners) return ReportFailure(failure);

    QImage comparison;
    const QImage frame = RenderFrame(*corners, options, options.mode, options.passes, failure);
    if (failure) return ReportFailure(failure);
    const std::string scanLines = ScanLinesText(ViewHeight);
    if (!options.compare.isEmpty()) {
        const TComparisonOutcome compared = RunComparison(*corners, options.repeat, options.mode);
        if (compared.failure) return ReportFailure(compared.failure);
        comparison = Allocated(FramePixelsImage(*compared.panel));
    }

    // Only a run whose passes all succeeded writes anything, and then all
    // its outputs or none.
    TOutputSet outputs;
    if (!options.output.isEmpty()) outputs.AddPicture(options.output, frame);
    if (!options.compare.isEmpty()) outputs.AddPicture(options.compare, comparison);
    if (!options.scanlines.isEmpty())
        outputs.AddText(options.scanlines, QByteArray(scanLines.data(), static_cast<qsizetype>(scanLines.size())));
    QString error;
    if (!outputs.Commit(&error)) {
        PrintError(error);
        return kExitFailed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    IgnoreWriteSignals();
    try {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("texmap-render"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TEXMAP_VERSION));

        const TParseOutcome parsed = ParseRenderOptions(QCoreApplication::arguments());
        if (parsed.kind == TParseOutcome::pkExit) {
            const QByteArray out = parsed.stdoutText.toLocal8Bit();
            if (const int failure = WriteAll(STDOUT_FILENO, out.constData(), out.size()); failure != 0) {
                PrintError(QStringLiteral("cannot write standard output: %1.")
                               .arg(QString::fromLocal8Bit(std::strerror(failure))));
                return kExitFailed;
            }
            const QByteArray err = parsed.stderrText.toLocal8Bit();
            WriteAll(STDERR_FILENO, err.constData(), err.size());
            return parsed.exitCode;
        }
        return Run(parsed.options);
    } catch (const std::bad_alloc&) {
        static const char kMessage[] = "texmap-render: Not enough memory.\n";
        WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        return kExitFailed;
    }
}
