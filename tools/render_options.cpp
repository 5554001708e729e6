/*
 * Turns the command line into a TRenderOptions, or into an exit code with the text to print.
 * ParseRenderOptions declares the options to Qt, lets Qt split the arguments, then checks the
 * values itself and returns through UsageError at the first mistake. The order of the checks
 * matters: the mode must be known before --span is judged, and the size before the --probe
 * position and the limits of the picture formats. Output files are only looked up, to find two
 * names that lead to one file; none is created or opened here. The coordinates are counted but
 * stay text.
 */
#include "render_options.h"

#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

#include "local_text.h"
#include "output_streams.h"
#include "reporter.h"
#include "texture_file.h"
#include "texture.h"
#include "view.h"

namespace texmap {

namespace {

const QString kUsage = QStringLiteral(
    "Usage: texmap-render [--mode affine|perspective|subdivided] [--span N] [--repeat N]\n"
    "                     [--size WxH] [--texture FILE]\n"
    "                     [--output FILE] [--scanlines FILE] [--compare FILE] [--passes N]\n"
    "                     [--texels FILE] [--probe X,Y] [--error-map FILE]\n"
    "                     -- X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3 X4 Y4 Z4\n"
    "Try 'texmap-render --help' for more.\n");

// A single arg call fills both markers of '%1x%1', since arg replaces every occurrence of the
// lowest-numbered marker. A literal percent sign followed by a digit in this text would be taken
// for a marker too.
const QString kDescription = QStringLiteral(
    "Draws one textured four-cornered polygon without a window, as the texmap\n"
    "window does, and writes the frame, its scan-line table, a side-by-side\n"
    "comparison of the two modes, or the instruments that show how far affine\n"
    "is off and why: the texels of every pixel, one pixel's values in both\n"
    "modes, and the map of the texel distance between them.\n"
    "\n"
    "The twelve corner coordinates follow '--' (so that negative values are not\n"
    "read as options): X, Y and Z of corner 1, then of corners 2, 3 and 4. Each is\n"
    "a 32-bit integer in decimal (optional sign) or hexadecimal after '$';\n"
    "leading spaces are allowed, nothing else. Example (the window's defaults):\n"
    "  texmap-render --output frame.png -- -80 80 5 80 80 20 80 -80 20 -80 -80 5\n"
    "\n"
    "Picture files take the format of their extension (png, ppm, bmp, ...).\n"
    "Nothing is written unless every pass succeeds, and then every output or\n"
    "none: each file goes to a temporary file beside it, renamed into place\n"
    "when all are complete; a replaced file keeps its permission bits (not\n"
    "set-user-ID or set-group-ID) and, where allowed, its owner and group.\n"
    "Standard output, devices and FIFOs are written where they are.\n"
    "\n"
    "ku and kv are the truncated products 127 x u and 127 x v before their low\n"
    "seven bits are taken (the texel is ku AND 127, kv AND 127). The texel\n"
    "distance of a pixel is max(|ku affine - ku perspective|, |kv affine -\n"
    "kv perspective|). The error map shows it for every pixel both modes draw:\n"
    "grey (the perspective picture dimmed) where it is 0, and from dark blue\n"
    "to yellow (viridis) from 1 to the frame's maximum, linearly; black where\n"
    "no mode draws. Its legend (maximum, mean, share that differs) is printed\n"
    "on standard output, or on standard error where another output goes to\n"
    "standard output, and kept in a PNG's Description text.\n"
    "\n"
    "Exit status: 0 success; 1 a coordinate that is no integer, a failed pass\n"
    "(floating-point error), an output that cannot be written, or not enough\n"
    "memory; 2 a usage error, including a texture that is not a regular file,\n"
    "cannot be read, is damaged, too large or smaller than %1x%1, two outputs\n"
    "to one file, an output extension with no picture format or one too\n"
    "small for the picture, and a --probe position outside the view.").arg(kTextureSize);

// Only plain decimal digits: options are not coordinate fields. (Anchored
// whole: '$' alone would also match before a final newline.)
std::optional<int32_t> ParseCount(const QString& text, int32_t min, int32_t max) {
    // Nine digits at most keep toInt from overflowing: 999999999 still fits in 32 bits. Leading
    // zeros count as digits, so '007' is 7 but '0000000007' is refused, as are an empty text, a
    // sign and a space.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}")));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    const int32_t value = text.toInt();
    if (value < min || value > max) return std::nullopt;
    return value;
}

// The list comes from Qt at run time, so the accepted extensions depend on the image plugins
// present. The suffix is already lower-case, as Qt's names are: 'frame.PNG' is looked up as 'png'.
// A name without a suffix is refused.
bool HasPictureFormat(const QString& fileName) {
    const QByteArray suffix = FileSuffix(fileName);
    return !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix);
}

// The largest width and height a format holds; Qt scales a larger picture
// down to fit instead of failing.
int MaxPictureSide(const QByteArray& format) {
    if (format == "ico" || format == "cur") return 256;
    if (format == "jpeg" || format == "jpg") return 65535;
    // No int is larger than this, so the size check in ParseRenderOptions passes for every other
    // format.
    return std::numeric_limits<int>::max();
}

// The file a name leads to, by device and inode; "-" is standard output.
bool Identity(const QString& name, struct stat* status) {
    // A standard output that was closed at the start now holds /dev/null, put there by
    // ReserveStandardDescriptors. Without this test '-' would count as the same file as an output
    // really named /dev/null.
    if (name == QLatin1String("-")) return !StandardOutputWasClosed() && ::fstat(STDOUT_FILENO, status) == 0;
    return ::stat(ArgumentBytes(name).constData(), status) == 0;
}

// Two names for one file: the same path once made absolute and clean, or
// (for names that lead to something) the same file after symbolic links,
// "-" being standard output. Names are compared as the bytes they are.
bool SameFile(const QString& a, const QString& b) {
    // With /work as the working directory, 'a.png' and 'out/../a.png' both become '/work/a.png'.
    // The cleaning is textual and follows no links. '-' is kept as it is, so it differs from a
    // file named './-', which becomes '/work/-'.
    const auto clean = [](const QString& name) {
        if (name == QLatin1String("-")) return name;
        // Read once, at the first call, and kept for the life of the process; a later change of
        // directory would not be seen. When getcwd fails, '.' stands in, so that relative names
        // can still be compared with each other.
        static const QString current = [] {
            char path[PATH_MAX];
            return ArgumentText(::getcwd(path, sizeof path) != nullptr ? QByteArray(path) : QByteArray("."));
        }();
        return QDir::cleanPath(name.startsWith(QLatin1Char('/')) ? name : current + QLatin1Char('/') + name);
    };
    // The text is compared first because an output that does not exist yet has no inode: two
    // spellings of a new file can be matched only this way.
    if (clean(a) == clean(b)) return true;
    struct stat statusA {}, statusB {};
    // Both numbers are needed, as an inode number is unique only within one device. This also
    // matches hard links and symbolic links to one file. If either name leads to nothing, the two
    // count as different.
    return Identity(a, &statusA) && Identity(b, &statusB) && statusA.st_dev == statusB.st_dev &&
           statusA.st_ino == statusB.st_ino;
}

// Builds a fresh outcome, so the options read before the mistake are not handed on. The message
// comes first and the short usage after it, both meant for standard error.
TParseOutcome UsageError(const QString& message) {
    TParseOutcome outcome;
    outcome.kind = TParseOutcome::pkExit;
    outcome.exitCode = kExitUsage;
    outcome.stderrText = ReportLine(message) + kUsage;
    return outcome;
}

}  // namespace

// Only the last path component is searched, so 'v1.2/frame' has no suffix, while
// 'v1.2/frame.tar.PNG' gives 'png'. Without a '/', lastIndexOf returns -1 and the base starts at
// 0, the whole name. 'frame.' gives an empty suffix, just like a name with no dot.
QByteArray FileSuffix(const QString& fileName) {
    const QString base = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QByteArray() : base.mid(dot + 1).toLower().toLatin1();
}

// The list must start with the program's name: Qt skips the first entry, and both loops over the
// arguments below start at 1. On success the outcome keeps the kind it was constructed with; only
// the early exits set another.
TParseOutcome ParseRenderOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption mode(QStringLiteral("mode"),
                                  QStringLiteral("Fill mode MODE: affine (linear along each row, the default), "
                                                 "perspective (divides by 1/z at every pixel) or subdivided "
                                                 "(divides at every N-th pixel of a row, see --span, and steps "
                                                 "linearly between)."),
                                  QStringLiteral("MODE"));
    const QCommandLineOption span(QStringLiteral("span"),
                                  QStringLiteral("With --mode subdivided: the span length N, %1 to %2 (default "
                                                 "%3); 1 draws the perspective frame, one longer than every row "
                                                 "the affine frame but for each row's first pixel.")
                                      .arg(kMinSpan)
                                      .arg(kMaxSpan)
                                      .arg(kDefaultSpan),
                                  QStringLiteral("N"));
    // The default shown is read from a freshly made TRenderOptions, as it is for --size and
    // --passes, so the help follows when the default changes there.
    const QCommandLineOption repeat(
        QStringLiteral("repeat"),
        QStringLiteral("Texture repeat along each side, %1 to %2 (default %3).").arg(kMinRepeat).arg(kMaxRepeat).arg(
            TRenderOptions().repeat),
        QStringLiteral("N"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("View size, width 1 to %1, height 1 to %2 (default %3x%4).")
                                      .arg(kMaxRenderWidth)
                                      .arg(kMaxViewHeight)
                                      .arg(TRenderOptions().width)
                                      .arg(TRenderOptions().height),
                                  QStringLiteral("WxH"));
    // The limits are only quoted here; this function stores the name without opening the file.
    // Shifting right by 20 turns bytes into whole MiB, so a limit that is no multiple of 1048576
    // would be shown rounded down.
    const QCommandLineOption texture(QStringLiteral("texture"),
                                     QStringLiteral("Texture picture, a regular file in any format Qt reads, at "
                                                    "most %2 bytes (%3 MiB) and %4x%4 pixels and at least %1x%1; its "
                                                    "top-left %1x%1 pixels are used (default: the built-in one).")
                                         .arg(kTextureSize)
                                         .arg(kMaxTextureFileBytes)
                                         .arg(kMaxTextureFileBytes >> 20)
                                         .arg(kMaxTexturePictureSide),
                                     QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Write the frame to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption scanlines(
        QStringLiteral("scanlines"),
        QStringLiteral("Write the scan-line table to FILE ('-': standard output), one line per row with "
                       "crossings: y State XLeft XRight LeftUZ LeftVZ LeftIZ RightUZ RightVZ RightIZ."),
        QStringLiteral("FILE"));
    const QCommandLineOption compare(QStringLiteral("compare"),
                                     QStringLiteral("Write a 3W x H picture to FILE: affine, perspective, and the "
                                                    "error map of the two (as --error-map). With --mode subdivided: a "
                                                    "3W x 2H picture, as the web page's side by side: affine, "
                                                    "subdivided (at --span) and perspective, each above its error "
                                                    "map against perspective, all on one scale up to the larger "
                                                    "maximum; the legend is the subdivided map's."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption passes(QStringLiteral("passes"),
                                    QStringLiteral("Render the pass N times, 1 to %1 (default %2), keeping the "
                                                   "last frame; for timing.")
                                        .arg(kMaxPasses)
                                        .arg(TRenderOptions().passes),
                                    QStringLiteral("N"));
    // The learner's instruments.
    const QCommandLineOption texels(
        QStringLiteral("texels"),
        QStringLiteral("Write the texels of the pass to FILE ('-': standard output), one line per drawn pixel, "
                       "rows top to bottom, columns left to right: x y ku kv a b c, where a b c are the running "
                       "values the pixel used: u v 0 in affine, u/z v/z 1/z in perspective (in subdivided: "
                       "u/z v/z 1/z at a span start, u v 0 between); floats as the shortest decimal that reads back as the same 32-bit float."),
        QStringLiteral("FILE"));
    const QCommandLineOption probe(
        QStringLiteral("probe"),
        QStringLiteral("Print pixel (X, Y) of the view in both modes on standard output, as one JSON object: "
                       "x, y, row (the scan-line row; null without two crossings), affine {u v ku kv tu tv "
                       "colour}, perspective {uz vz iz ku kv tu tv colour}, distance; a mode is null where it "
                       "draws no pixel there and {\"error\": message} where its pass fails. Alone, it runs only its "
                       "own passes, one of each mode, and a failing one is no failed run. With --mode subdivided "
                       "a \"subdivided\" member follows perspective, with its distance to it."),
        QStringLiteral("X,Y"));
    const QCommandLineOption errorMap(QStringLiteral("error-map"),
                                      QStringLiteral("Write the W x H error map to FILE, affine (or, with --mode "
                                                     "subdivided, subdivided) against perspective, and print its "
                                                     "legend."),
                                      QStringLiteral("FILE"));
    parser.addOptions({mode, span, repeat, size, texture, output, scanlines, compare, passes, texels, probe, errorMap});
    // The names of the options that take a value, used to explain a failed parse. An option added
    // to the parser but left out of the list below would be called unknown whenever a command line
    // that uses it fails to parse.
    QStringList valueOptions;
    for (const QCommandLineOption* option :
         {&mode, &span, &repeat, &size, &texture, &output, &scanlines, &compare, &passes, &texels, &probe, &errorMap})
        valueOptions += option->names();
    // This only feeds the help text. Qt does not enforce the number of positional arguments, which
    // is why they are counted at the end.
    parser.addPositionalArgument(QStringLiteral("coordinates"),
                                 QStringLiteral("X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3 X4 Y4 Z4, after '--'."),
                                 QStringLiteral("-- X1 Y1 Z1 ... X4 Y4 Z4"));

    // Unlike process, parse neither prints nor exits: it returns false and leaves the wording of
    // the error to this function.
    if (!parser.parse(arguments)) {
        // A negative coordinate before "--" reads as a bundle of one-letter
        // options; say what was meant instead of listing digits.
        // An option whose value is missing takes the "--" as its value, and
        // the coordinates then read as options too: name the option instead.
        // An unknown option is named first, whatever else is wrong.
        static const QRegularExpression negative(QStringLiteral("^-[0-9]"));
        // Walks the arguments as Qt does, to find a long option that does not exist. In '--size
        // 640x480 --foo' the first turn accepts 'size' and steps over its value, and the next one
        // reports 'foo'. Arguments with a single dash, such as '-80', are left to the second loop.
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& argument = arguments.at(i);
            // Reached only by a '--' that ends the options: one taken as an option's value was
            // stepped over at the end of the turn before.
            if (argument == QLatin1String("--")) break;
            if (!argument.startsWith(QLatin1String("--"))) continue;
            const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
            const bool takesValue = valueOptions.contains(name);
            if (!takesValue && !QStringList{"help", "help-all", "version"}.contains(name))
                return UsageError(QStringLiteral("Unknown option '%1'.").arg(name));
            // A known option's value is the next argument, whatever it looks like.
            if (takesValue && !argument.contains(QLatin1Char('='))) ++i;
        }
        // In '--output -- -80 80 5' Qt takes '--' as the file name and then reads '-80' as
        // options. The look-ahead finds this while standing on '--output'; one turn later the loop
        // would stop at '--' and say nothing. An argument such as '--size=640x480' already has its
        // value, and its text after the dashes is no option name, so it is not reported.
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& argument = arguments.at(i);
            if (argument == QLatin1String("--")) break;
            if (argument.startsWith(QLatin1String("--")) && i + 1 < arguments.size() &&
                arguments.at(i + 1) == QLatin1String("--") && parser.optionNames().contains(argument.mid(2)))
                return UsageError(QStringLiteral("Missing value after '%1'.").arg(argument));
            if (negative.match(argument).hasMatch())
                return UsageError(QStringLiteral("'%1' is read as an option; put the coordinates after '--'.")
                                      .arg(argument));
        }
        // What neither loop explains keeps Qt's own wording, for example an option that is the
        // last argument and lacks its value.
        return UsageError(parser.errorText());
    }

    TParseOutcome outcome;
    // --help-all (which Qt lists beside --help) shows the same help: the
    // program has no options beyond its own.
    const bool helpWanted = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    // Decided before any value is checked, so '--help --repeat 0' prints the help instead of a
    // usage error. With both --help and --version, the help wins.
    if (helpWanted || parser.isSet(version)) {
        outcome.kind = TParseOutcome::pkExit;
        outcome.stdoutText = helpWanted ? parser.helpText()
                                                : QStringLiteral("texmap-render %1\n").arg(TEXMAP_VERSION);
        return outcome;
    }

    // An option that takes a value swallows the next argument: a value of
    // "--" or one that starts with "--" is an option name or the end of the
    // options that was meant as such, never a file name.
    for (const QString& name : parser.optionNames()) {
        // An option may be given more than once. The later calls to value take the last one, but
        // every value given is checked here, including those that are then dropped.
        for (const QString& value : parser.values(name)) {
            // This catches what parse accepts: in '--output -- 80 80 5' no coordinate looks like
            // an option, so the parse succeeds with '--' as the file name.
            if (value == QLatin1String("--"))
                return UsageError(QStringLiteral("Missing value after '--%1'.").arg(name));
            // It also refuses '--texels=--list'; a file with such a name can still be given as
            // './--list'. A lone '-' passes, as the text outputs need it.
            if (value.startsWith(QLatin1String("--")))
                return UsageError(QStringLiteral("The value of --%1, '%2', starts with '--'.").arg(name, value));
        }
    }

    // Refers into the outcome that is returned at the end, so each option that is not given keeps
    // the default TRenderOptions was built with.
    TRenderOptions& o = outcome.options;
    if (parser.isSet(mode)) {
        const QString value = parser.value(mode);
        if (value == QLatin1String("affine"))
            o.mode = rmAffine;
        else if (value == QLatin1String("perspective"))
            o.mode = rmPerspective;
        else if (value == QLatin1String("subdivided"))
            o.mode = rmSubdivided;
        else
            return UsageError(
                QStringLiteral("--mode must be 'affine', 'perspective' or 'subdivided', not '%1'.").arg(value));
    }
    if (parser.isSet(span)) {
        // Only the subdivided mode has spans: a span length with another
        // mode would be silently ignored.
        if (o.mode != rmSubdivided)
            return UsageError(QStringLiteral("--span '%1' needs --mode subdivided.").arg(parser.value(span)));
        const auto value = ParseCount(parser.value(span), kMinSpan, kMaxSpan);
        // Passing all texts to one arg call fills the markers in a single pass. A typed value that
        // itself contains '%1' is therefore shown as typed; with chained calls it could be taken
        // for a marker.
        if (!value)
            return UsageError(QStringLiteral("--span must be %1 to %2, not '%3'.")
                                  .arg(QString::number(kMinSpan), QString::number(kMaxSpan), parser.value(span)));
        o.spanLength = *value;
    }
    if (parser.isSet(repeat)) {
        const auto value = ParseCount(parser.value(repeat), kMinRepeat, kMaxRepeat);
        if (!value)
            return UsageError(QStringLiteral("--repeat must be %1 to %2, not '%3'.")
                                  .arg(QString::number(kMinRepeat), QString::number(kMaxRepeat), parser.value(repeat)));
        o.repeat = *value;
    }
    if (parser.isSet(size)) {
        // The pattern checks only the shape and ParseCount the range: '640x480' gives 640 and 480,
        // '0x480' has the right shape but a width below 1, and '640X480' does not match at all.
        // All three kinds of failure, too many digits included, end in the one message below.
        static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)x([0-9]+)")));
        const QRegularExpressionMatch match = pattern.match(parser.value(size));
        const auto w = match.hasMatch() ? ParseCount(match.captured(1), 1, kMaxRenderWidth) : std::nullopt;
        const auto h = match.hasMatch() ? ParseCount(match.captured(2), 1, kMaxViewHeight) : std::nullopt;
        if (!w || !h)
            return UsageError(QStringLiteral("--size must be WxH with width 1 to %1 and height 1 to %2, not '%3'.")
                                  .arg(QString::number(kMaxRenderWidth), QString::number(kMaxViewHeight),
                                       parser.value(size)));
        // Stored only when both numbers are good. The --probe range and the picture limits below
        // read these fields, so they must be final by then, wherever --size stood on the command
        // line.
        o.width = *w;
        o.height = *h;
    }
    if (parser.isSet(texture)) o.texture = parser.value(texture);
    if (parser.isSet(passes)) {
        const auto value = ParseCount(parser.value(passes), 1, kMaxPasses);
        if (!value)
            return UsageError(QStringLiteral("--passes must be 1 to %1, not '%2'.")
                                  .arg(QString::number(kMaxPasses), parser.value(passes)));
        o.passes = *value;
    }
    for (const auto& [option, target] :
         {std::pair{&output, &o.output}, std::pair{&compare, &o.compare}, std::pair{&errorMap, &o.errorMap}}) {
        if (!parser.isSet(*option)) continue;
        *target = parser.value(*option);
        // An empty name and '-' have no suffix, so both are refused: a picture cannot go to
        // standard output by that name. It also means that an empty string in these three fields
        // stands for an option not given, which the checks below rely on.
        if (!HasPictureFormat(*target))
            return UsageError(QStringLiteral("'%1' has no picture format Qt can write (use .png, .ppm, .bmp, ...).")
                                  .arg(*target));
    }
    if (parser.isSet(scanlines)) {
        o.scanlines = parser.value(scanlines);
        // Text outputs need no extension, so an empty name, as in '--scanlines=', has to be caught
        // separately. Let through, it would look like an option that was not given.
        if (o.scanlines.isEmpty()) return UsageError(QStringLiteral("--scanlines needs a file name or '-'."));
    }
    // The learner's instruments: the texels' file, the probe's position in the view.
    if (parser.isSet(texels)) {
        o.texels = parser.value(texels);
        if (o.texels.isEmpty()) return UsageError(QStringLiteral("--texels needs a file name or '-'."));
    }
    if (parser.isSet(probe)) {
        const QString value = parser.value(probe);
        static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+),([0-9]+)")));
        const QRegularExpressionMatch match = pattern.match(value);
        // Positions count from 0, so in a 640x480 view '639,479' is the last pixel accepted and
        // '640,0' is refused. A text of the wrong shape leaves both values empty and gets the same
        // message.
        const auto x = match.hasMatch() ? ParseCount(match.captured(1), 0, o.width - 1) : std::nullopt;
        const auto y = match.hasMatch() ? ParseCount(match.captured(2), 0, o.height - 1) : std::nullopt;
        if (!x || !y)
            return UsageError(QStringLiteral("--probe must be X,Y inside the %1x%2 view (X 0 to %3, Y 0 to %4), "
                                             "not '%5'.")
                                  .arg(QString::number(o.width), QString::number(o.height),
                                       QString::number(o.width - 1), QString::number(o.height - 1), value));
        o.probe = std::pair{*x, *y};
    }
    // Pictures are written at their size or not at all.
    // --compare's panel is three frames wide, and in the subdivided mode two
    // high, its maps under the frames (RunSideBySide in the shared layer).
    const int compareHeight = o.mode == rmSubdivided ? 2 * o.height : o.height;
    // With a 100x100 view, '--output a.ico' fits the limit of 256, but '--compare a.ico' is 300
    // wide and is refused. In the subdivided mode that panel would be 300x200.
    for (const auto& [name, fileName, width, height] :
         {std::tuple{"--output", &o.output, o.width, o.height},
          std::tuple{"--compare", &o.compare, 3 * o.width, compareHeight},
          std::tuple{"--error-map", &o.errorMap, o.width, o.height}}) {
        if (fileName->isEmpty()) continue;
        const QByteArray format = FileSuffix(*fileName);
        const int maxSide = MaxPictureSide(format);
        if (width > maxSide || height > maxSide)
            return UsageError(QStringLiteral("%1 '%2': the %3 format holds at most %4x%4 pixels, not %5x%6.")
                                  .arg(QString::fromLatin1(name), *fileName, QString::fromLatin1(format),
                                       QString::number(maxSide), QString::number(width), QString::number(height)));
    }
    // Each output is its own file; the probe's is standard output.
    const QString probeFile = o.probe ? QStringLiteral("-") : QString();
    // The probe takes part under the name '-', so '--probe 3,4 --texels -' is refused: its JSON
    // object and the table would be mixed in one stream. The entries point into o and to
    // probeFile, which both outlive the loops.
    const std::pair<const char*, const QString*> files[] = {
        {"--output", &o.output},       {"--compare", &o.compare}, {"--scanlines", &o.scanlines},
        {"--texels", &o.texels},       {"--error-map", &o.errorMap}, {"--probe", &probeFile}};
    // Starting j after i compares each of the 15 pairs of the six entries once and no entry with
    // itself.
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const QString& a = *files[i].second;
            const QString& b = *files[j].second;
            // Needed for options not given: two empty names would both be cleaned to the working
            // directory and be reported as one file.
            if (a.isEmpty() || b.isEmpty()) continue;
            if (SameFile(a, b))
                return UsageError(QStringLiteral("%1 and %2 name the same file '%3'.")
                                      .arg(QString::fromLatin1(files[i].first), QString::fromLatin1(files[j].first), b));
        }

    // Qt collects here every argument that is neither an option nor an option's value, so
    // coordinates without a minus sign are found even without '--'. A wrong count is a usage
    // error, but the texts go on unread: the help lists a coordinate that is no integer under exit
    // status 1, not 2. Being the last check, it speaks only when the options are in order.
    o.coordinateTexts = parser.positionalArguments();
    if (o.coordinateTexts.size() != 12)
        return UsageError(QStringLiteral("Expected 12 corner coordinates, got %1.").arg(o.coordinateTexts.size()));
    return outcome;
}

}  // namespace texmap
