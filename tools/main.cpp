// texmap-render: one render pass without a window, for scripts, tests and timing.
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QImage>

#include "comparison_image.h"
#include "coordinate_fields.h"
#include "float_error.h"
#include "frame_image.h"
#include "int_conversion.h"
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

// A failed conversion or pass is reported as its message with a full stop,
// the way the window reports it; context, when given, says which pass.
int ReportFailure(const std::exception& error, const char* context = "") {
    const QByteArray text = QByteArray(error.what()) + context + ".\n";
    WriteAll(STDERR_FILENO, text.constData(), text.size());
    return kExitFailed;
}

// A picture Qt could not allocate is null; it is never used.
const QImage& Allocated(const QImage& image) {
    if (image.isNull()) throw std::bad_alloc();
    return image;
}

// The frame of the last of `passes` passes in the given mode; only the
// passes themselves are repeated, so timing the process times the pass.
QImage RenderFrame(const int32_t (&coords)[12], const TRenderOptions& options, TRenderMode mode, int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) DrawPolygon(coords, options.repeat, mode, nullptr);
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
    int32_t coords[12];
    try {
        ConvertCoordinates(texts, coords);
    } catch (const EConvertError& error) {
        return ReportFailure(error);
    }

    QImage frame;
    std::string scanLines;
    QImage comparison;
    // With --compare two passes run; a failure names its mode.
    const auto passContext = [&options](TRenderMode mode) {
        if (options.compare.isEmpty()) return "";
        return mode == rmAffine ? " in the affine pass" : " in the perspective pass";
    };
    try {
        frame = RenderFrame(coords, options, options.mode, options.passes);
        scanLines = ScanLinesText(ViewHeight);
    } catch (const EFloatError& error) {
        return ReportFailure(error, passContext(options.mode));
    }
    if (!options.compare.isEmpty()) {
        const TRenderMode other = options.mode == rmAffine ? rmPerspective : rmAffine;
        QImage otherFrame;
        try {
            otherFrame = RenderFrame(coords, options, other, 1);
        } catch (const EFloatError& error) {
            return ReportFailure(error, passContext(other));
        }
        comparison = Allocated(options.mode == rmAffine ? ComparisonImage(frame, otherFrame)
                                                        : ComparisonImage(otherFrame, frame));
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
