// texmap-render: one render pass without a window, for scripts, tests and timing.
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>

#include "comparison_image.h"
#include "demo_pass.h"
#include "error_map.h"
#include "pass_trace.h"
#include "pixel_probe.h"
#include "frame_image.h"
#include "local_text.h"
#include "output_commit.h"
#include "output_streams.h"
#include "render_options.h"
#include "renderer.h"
#include "reporter.h"
#include "scan_line_text.h"
#include "texture_file.h"
#include "texture_messages.h"

namespace {

using namespace texmap;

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
        if (!DrawCorners(corners, options.repeat, mode, options.spanLength, failure, !options.compare.isEmpty()))
            return {};
    return Allocated(FrameToImage(*BackBuffer));
}

// The probe adds the subdivided mode where it is the one chosen.
std::optional<int32_t> ProbedSpan(const TRenderOptions& options) {
    if (options.mode != rmSubdivided) return std::nullopt;
    return options.spanLength;
}

// A texture refusal's template, in the words the web page gives too.
QString TextureRefusal(std::string_view form) {
    return QString::fromUtf8(form.data(), static_cast<qsizetype>(form.size()));
}

int Run(const TRenderOptions& options) {
    QString reason;
    const QImage picture = ReadTexturePicture(options.texture, &reason);
    if (picture.isNull()) {
        Report(TextureRefusal(kTextureUnreadable).arg(options.texture, reason));
        return kExitUsage;
    }
    if (picture.width() < kTextureSize || picture.height() < kTextureSize) {
        Report(TextureRefusal(kTextureTooSmall)
                       .arg(options.texture, QString::number(picture.width()), QString::number(picture.height()),
                            QString::number(kTextureSize)));
        return kExitUsage;
    }

    // The same start-up as the window's: the view first, then the texture.
    SetupView(options.width, options.height);
    CaptureTexture(picture);

    TCoordinateTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = ArgumentBytes(options.coordinateTexts.at(i)).toStdString();
    std::optional<TPassFailure> failure;
    const std::optional<TCorners> corners = ConvertFields(texts, failure);
    if (!corners) return ReportFailure(*failure);

    // --probe alone runs only its own passes: a pass that fails is its mode's
    // {"error": …} there, not a failed run.
    if (options.probe && options.output.isEmpty() && options.compare.isEmpty() && options.scanlines.isEmpty() &&
        options.texels.isEmpty() && options.errorMap.isEmpty()) {
        const std::string json = ProbeJson(*corners, options.repeat, options.probe->first, options.probe->second, ProbedSpan(options)) + "\n";
        TOutputSet outputs;
        outputs.AddText(QStringLiteral("-"), QByteArray(json.data(), static_cast<qsizetype>(json.size())));
        QString error;
        if (!outputs.Commit(&error)) {
            Report(error);
            return kExitFailed;
        }
        return 0;
    }

    QImage comparison;
    const QImage frame = RenderFrame(*corners, options, options.mode, options.passes, failure);
    if (failure) return ReportFailure(*failure);
    const std::string scanLines = ScanLinesText(ViewHeight);
    // The texels of the pass just drawn, from the table it left.
    const std::string texels = options.texels.isEmpty() ? std::string() : TexelLines(TraceLastPass(options.mode, options.spanLength));

    // The comparison and the error map run the modes they compare: the
    // approximation's figures against perspective are the legend's. --compare
    // is the side by side the page shows (in the subdivided mode all three
    // mappers over their maps); --error-map is always the one map of the
    // approximation, which in the subdivided mode takes its own comparison.
    QImage errorMap;
    std::optional<std::string> legend;
    if (!options.compare.isEmpty() || !options.errorMap.isEmpty()) {
        const TComparisonOutcome sideBySide =
            options.compare.isEmpty() ? TComparisonOutcome{}
                                      : RunSideBySide(*corners, options.repeat, options.mode, options.spanLength);
        if (sideBySide.failure) return ReportFailure(*sideBySide.failure);
        const TComparisonOutcome mapped =
            !options.errorMap.isEmpty() && !sideBySide.errorMapPicture
                ? RunComparison(*corners, options.repeat, options.mode, options.spanLength)
                : TComparisonOutcome{};
        if (mapped.failure) return ReportFailure(*mapped.failure);
        const TComparisonOutcome& figures = sideBySide.errorMap ? sideBySide : mapped;
        legend = ErrorMapLegend(*figures.errorMap);
        const QString description = QString::fromStdString(*legend);
        if (!options.compare.isEmpty()) {
            comparison = Allocated(FramePixelsImage(*sideBySide.panel));
            comparison.setText(QStringLiteral("Description"), description);
        }
        if (!options.errorMap.isEmpty()) {
            const TComparisonOutcome& withPicture = sideBySide.errorMapPicture ? sideBySide : mapped;
            errorMap = Allocated(FramePixelsImage(*withPicture.errorMapPicture));
            errorMap.setText(QStringLiteral("Description"), description);
        }
    }
    // The probe runs its own passes, after every other output has its pixels.
    const std::string probe =
        options.probe ? ProbeJson(*corners, options.repeat, options.probe->first, options.probe->second, ProbedSpan(options)) + "\n"
                      : std::string();

    // Only a run whose passes all succeeded writes anything, and then all
    // its outputs or none.
    const auto bytes = [](const std::string& text) {
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    TOutputSet outputs;
    if (!options.output.isEmpty()) outputs.AddPicture(options.output, frame);
    if (!options.compare.isEmpty()) outputs.AddPicture(options.compare, comparison);
    if (!options.errorMap.isEmpty()) outputs.AddPicture(options.errorMap, errorMap);
    if (!options.scanlines.isEmpty()) outputs.AddText(options.scanlines, bytes(scanLines));
    if (!options.texels.isEmpty()) outputs.AddText(options.texels, bytes(texels));
    if (options.probe) outputs.AddText(QStringLiteral("-"), bytes(probe));
    QString error;
    if (!outputs.Commit(&error)) {
        Report(error);
        return kExitFailed;
    }
    // The legend once every output is written: on standard output unless
    // another output is there, then on standard error.
    if (legend) {
        const bool standardOutputTaken = options.probe || options.scanlines == QLatin1String("-") ||
                                         options.texels == QLatin1String("-");
        const std::string line = *legend + "\n";
        if (standardOutputTaken || StandardOutputWasClosed()) {
            WriteStandardError(QString::fromStdString(line));
        } else if (const int failure = WriteAll(STDOUT_FILENO, line.data(), static_cast<qsizetype>(line.size()));
                   failure != 0) {
            Report(QStringLiteral("Cannot write standard output: %1.").arg(SystemErrorText(failure)));
            return kExitFailed;
        }
    }
    return 0;
}

// Whether the run can open the files it needs (Qt's picture format plugins,
// the texture, the outputs and their temporary files): without free
// descriptors the plugins fail to load and a format seems to be missing.
int DescriptorsFailure() {
    constexpr int kDescriptorsNeeded = 16;
    int opened[kDescriptorsNeeded];
    int count = 0, failure = 0;
    for (; count < kDescriptorsNeeded; ++count) {
        opened[count] = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (opened[count] < 0) {
            failure = errno;
            break;
        }
    }
    for (int i = 0; i < count; ++i) ::close(opened[i]);
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    ReserveStandardDescriptors();
    IgnoreWriteSignals();
    try {
        if (const int failure = DescriptorsFailure(); failure != 0) {
            Report(QStringLiteral("Cannot open the files a run needs: %1.").arg(SystemErrorText(failure)));
            return kExitFailed;
        }
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("texmap-render"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TEXMAP_VERSION));

        // The arguments as given, byte for byte: a file name need not be
        // valid text in the locale's encoding.
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments.append(ArgumentText(QByteArray(argv[i])));
        const TParseOutcome parsed = ParseRenderOptions(arguments);
        if (parsed.kind == TParseOutcome::pkExit) {
            const QByteArray out = TerminalBytes(parsed.stdoutText);
            if (!out.isEmpty() && StandardOutputWasClosed()) {
                Report(QStringLiteral("Cannot write standard output: it is closed."));
                return kExitFailed;
            }
            if (const int failure = WriteAll(STDOUT_FILENO, out.constData(), out.size()); failure != 0) {
                Report(QStringLiteral("Cannot write standard output: %1.").arg(SystemErrorText(failure)));
                return kExitFailed;
            }
            WriteStandardError(parsed.stderrText);
            return parsed.exitCode;
        }
        return Run(parsed.options);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return kExitFailed;
    }
}
