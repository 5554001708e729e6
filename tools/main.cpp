// texmap-render: one render pass without a window, for scripts, tests and timing.
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "float_error.h"
#include "frame_image.h"
#include "int_conversion.h"
#include "render_options.h"
#include "renderer.h"
#include "scan_line_text.h"

namespace {

using namespace texmap;

constexpr int kExitFailed = 1;

void PrintError(const QString& message) {
    std::fputs(("texmap-render: " + message + "\n").toLocal8Bit().constData(), stderr);
}

// A failed conversion or pass is reported as its message with a full stop,
// the way the window reports it.
int ReportFailure(const std::exception& error) {
    std::fprintf(stderr, "%s.\n", error.what());
    return kExitFailed;
}

bool WritePicture(const QImage& image, const QString& fileName) {
    QImageWriter writer(fileName);
    if (writer.write(image)) return true;
    PrintError(QStringLiteral("cannot write '%1': %2.").arg(fileName, writer.errorString()));
    return false;
}

bool WriteText(const std::string& text, const QString& fileName) {
    if (fileName == QLatin1String("-")) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && file.flush())
        return true;
    PrintError(QStringLiteral("cannot write '%1': %2.").arg(fileName, file.errorString()));
    return false;
}

// The frame of the last of `passes` passes in the given mode; only the
// passes themselves are repeated, so timing the process times the pass.
QImage RenderFrame(const int32_t (&coords)[12], const TRenderOptions& options, TRenderMode mode, int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) DrawPolygon(coords, options.repeat, mode, nullptr);
    return FrameToImage(*BackBuffer);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("texmap-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXMAP_VERSION));

    const TParseOutcome parsed = ParseRenderOptions(QCoreApplication::arguments());
    if (parsed.kind == TParseOutcome::pkExit) {
        std::fputs(parsed.stdoutText.toLocal8Bit().constData(), stdout);
        std::fputs(parsed.stderrText.toLocal8Bit().constData(), stderr);
        return parsed.exitCode;
    }
    const TRenderOptions& options = parsed.options;

    QImageReader reader(options.texture);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        PrintError(QStringLiteral("cannot read the texture picture '%1': %2.").arg(options.texture, reader.errorString()));
        return kExitUsage;
    }
    if (picture.width() < kTextureSize || picture.height() < kTextureSize) {
        PrintError(QStringLiteral("the texture picture '%1' is %2x%3 pixels; it must be at least 128x128.")
                       .arg(options.texture)
                       .arg(picture.width())
                       .arg(picture.height()));
        return kExitUsage;
    }

    // The same start-up as the window's: the view first, then the texture.
    SetupView(options.width, options.height);
    CaptureTexture([&picture](int32_t column, int32_t row) { return ImagePixelColor(picture, column, row); });

    int32_t coords[12];
    try {
        ConvertCoordinates(options.coordinateTexts, coords);
    } catch (const EConvertError& error) {
        return ReportFailure(error);
    }

    QImage frame;
    std::string scanLines;
    QImage comparison;
    try {
        frame = RenderFrame(coords, options, options.mode, options.passes);
        scanLines = ScanLinesText(ViewHeight);
        if (!options.compare.isEmpty()) {
            const TRenderMode other = options.mode == rmAffine ? rmPerspective : rmAffine;
            const QImage otherFrame = RenderFrame(coords, options, other, 1);
            comparison = options.mode == rmAffine ? ComparisonImage(frame, otherFrame)
                                                  : ComparisonImage(otherFrame, frame);
        }
    } catch (const EFloatError& error) {
        return ReportFailure(error);
    }

    // Only a run whose passes all succeeded writes anything.
    if (!options.output.isEmpty() && !WritePicture(frame, options.output)) return kExitFailed;
    if (!options.compare.isEmpty() && !WritePicture(comparison, options.compare)) return kExitFailed;
    if (!options.scanlines.isEmpty() && !WriteText(scanLines, options.scanlines)) return kExitFailed;
    return 0;
}
