// texmap-render seen from outside: exit codes, messages and written files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "comparison_image.h"
#include "demo_defaults.h"

namespace {

// The window's default corners as texts.
const QStringList kDefaultCorners = [] {
    QStringList texts;
    for (const std::string& text : texmap::DefaultFieldTexts()) texts << QString::fromStdString(text);
    return texts;
}();

struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What the child process gets besides its arguments: limits, identity and
// descriptors are set in the child only, between fork and exec.
struct TChildSetup {
    rlim_t fileSizeLimit = RLIM_INFINITY;     // RLIMIT_FSIZE, bytes
    rlim_t addressSpaceLimit = RLIM_INFINITY;  // RLIMIT_AS, bytes
    bool unprivileged = false;                 // run as an ordinary user (nobody when started as root)
    QString standardOutputFile;                // standard output to this file instead of a pipe
    int standardOutputFd = -1;                 // or onto this descriptor
};

void SetUpChild(const TChildSetup& setup) {
    if (setup.fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
    }
    if (setup.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit{setup.addressSpaceLimit, setup.addressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(121);
    }
    if (setup.unprivileged && getuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(122);
    }
    if (setup.standardOutputFd >= 0 && dup2(setup.standardOutputFd, STDOUT_FILENO) < 0) _exit(123);
}

// Under TEXMAP_RENDER_VALGRIND=1 texmap-render runs inside valgrind's
// memcheck, which ends it with status 99 on any error.
bool UnderValgrind() { return qEnvironmentVariable("TEXMAP_RENDER_VALGRIND") == QLatin1String("1"); }

std::unique_ptr<QProcess> StartRender(const QStringList& arguments, const TChildSetup& setup = {},
                                      bool valgrind = false) {
    auto process = std::make_unique<QProcess>();
    if (!setup.standardOutputFile.isEmpty()) process->setStandardOutputFile(setup.standardOutputFile);
    process->setChildProcessModifier([setup] { SetUpChild(setup); });
    if (valgrind)
        process->start(QStringLiteral("valgrind"),
                       QStringList{"--quiet", "--error-exitcode=99", "--leak-check=no", TEXMAP_RENDER_PATH} + arguments);
    else
        process->start(QStringLiteral(TEXMAP_RENDER_PATH), arguments);
    return process;
}

TRun Finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(300000)) << "texmap-render did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "texmap-render crashed";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TRun RunRender(const QStringList& arguments, const TChildSetup& setup = {}) {
    return Finish(*StartRender(arguments, setup));
}

// Options, then "--" and the twelve coordinate texts.
QStringList Args(const QStringList& options, const QStringList& corners = kDefaultCorners) {
    return options + QStringList{"--"} + corners;
}

QStringList WithCorner(int index, const QString& text, QStringList corners = kDefaultCorners) {
    corners[index] = text;
    return corners;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A 128 × 128 picture whose every pixel has its own colour, none black:
    // (2i, 2j, 77) at column i, row j.
    QString DistinctTexture(int size = 128) const {
        QImage image(size, size, QImage::Format_RGB32);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) image.setPixel(i, j, qRgb((2 * i) & 0xFF, (2 * j) & 0xFF, 77));
        const QString path = Path(QStringLiteral("texture-%1.png").arg(size));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir dir_;
};

// --- errors ---------------------------------------------------------------

struct TErrorCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* stderrText;  // exact when exact is set, else a part of it
    bool exact;
};

TEST_F(CliTest, ErrorsGiveTheirExitCodeAndMessage) {
    const TErrorCase cases[] = {
        {"letters", Args({}, WithCorner(0, "abc")), 1, "'abc' is not a valid integer value.\n", true},
        {"trailing space", Args({}, WithCorner(5, "12 ")), 1, "'12 ' is not a valid integer value.\n", true},
        {"empty text", Args({}, WithCorner(11, "")), 1, "'' is not a valid integer value.\n", true},
        {"first of two bad", Args({}, WithCorner(7, "y2", WithCorner(3, "x1"))), 1,
         "'x1' is not a valid integer value.\n", true},
        {"out of range", Args({}, WithCorner(2, "2147483648")), 1, "'2147483648' is not a valid integer value.\n",
         true},
        {"depth 0", Args({}, WithCorner(2, "0")), 1, "Floating point division by zero.\n", true},
        {"eleven coordinates", Args({}, kDefaultCorners.mid(1)), 2, "expected 12 corner coordinates, got 11", false},
        {"thirteen coordinates", Args({}, kDefaultCorners + QStringList{"1"}), 2,
         "expected 12 corner coordinates, got 13", false},
        {"no coordinates", {}, 2, "expected 12 corner coordinates, got 0", false},
        {"negative without --", kDefaultCorners, 2, "'-80' is read as an option; put the coordinates after '--'", false},
        {"unknown option", Args({"--colour", "red"}), 2, "Unknown option 'colour'", false},
        {"bad mode", Args({"--mode", "linear"}), 2, "--mode must be 'affine' or 'perspective'", false},
        {"repeat 0", Args({"--repeat", "0"}), 2, "--repeat must be 1 to 8", false},
        {"repeat 9", Args({"--repeat", "9"}), 2, "--repeat must be 1 to 8", false},
        {"repeat text", Args({"--repeat", "two"}), 2, "--repeat must be 1 to 8", false},
        {"size without x", Args({"--size", "400"}), 2, "--size must be WxH", false},
        {"size height 1025", Args({"--size", "400x1025"}), 2, "--size must be WxH", false},
        {"size width 0", Args({"--size", "0x289"}), 2, "--size must be WxH", false},
        {"size too wide", Args({"--size", "16385x289"}), 2, "--size must be WxH", false},
        {"size negative", Args({"--size", "-4x289"}), 2, "--size must be WxH", false},
        {"passes 0", Args({"--passes", "0"}), 2, "--passes must be 1 to 100000", false},
        {"missing value", Args({"--output"}), 2, "Missing value after '--output'", false},
        {"output format", Args({"--output", Path("frame.xyz")}), 2, "has no picture format", false},
        {"compare format", Args({"--compare", Path("frame")}), 2, "has no picture format", false},
        {"missing texture", Args({"--texture", Path("none.png")}), 2, "cannot read the texture picture", false},
        {"small texture", Args({"--texture", DistinctTexture(64)}), 2, "is 64x64 pixels; it must be at least 128x128",
         false},
        {"unwritable output", Args({"--output", Path("no/such/dir/frame.png")}), 1, "cannot write", false},
        {"unwritable scanlines", Args({"--scanlines", Path("no/such/dir/rows.txt")}), 1, "cannot write", false},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exact)
            EXPECT_EQ(run.err.toStdString(), c.stderrText);
        else
            EXPECT_NE(run.err.toStdString().find(c.stderrText), std::string::npos) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // Usage errors repeat the usage; a texture that cannot be used is named on its own.
        if (c.exitCode == 2 && !std::string(c.name).ends_with("texture")) {
            EXPECT_TRUE(run.err.contains("Usage: texmap-render"));
        }
    }
}

TEST_F(CliTest, FailedPassWritesNothing) {
    const QString frame = Path("frame.png"), rows = Path("rows.txt"), both = Path("both.png");
    const TRun run = RunRender(Args({"--output", frame, "--scanlines", rows, "--compare", both}, WithCorner(5, "0")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "Floating point division by zero in the affine pass.\n");
    EXPECT_FALSE(QFile::exists(frame));
    EXPECT_FALSE(QFile::exists(rows));
    EXPECT_FALSE(QFile::exists(both));
}

TEST_F(CliTest, CoordinateTextsConvertAsTheFieldsDo) {
    // " -80" (leading space), "$50" (hexadecimal 80) and "+20" mean the default corners.
    const TRun plain = RunRender(Args({"--scanlines", "-"}));
    const TRun spelled = RunRender(Args({"--scanlines", "-"}, WithCorner(0, " -80", WithCorner(1, "$50", WithCorner(5, "+20")))));
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(spelled.exitCode, 0);
    EXPECT_EQ(spelled.out, plain.out);

    // The lowest 32-bit value is a valid coordinate; its corner wraps around on screen.
    const TRun lowest = RunRender(Args({"--scanlines", "-"}, WithCorner(0, "-2147483648")));
    EXPECT_EQ(lowest.exitCode, 0) << lowest.err.toStdString();
}

TEST_F(CliTest, HelpAndVersion) {
    const TRun help = RunRender({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--scanlines")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Exit status"));
    const TRun version = RunRender({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("texmap-render ")) << version.out.toStdString();
}

// --- outputs --------------------------------------------------------------

struct TPpm {
    int width = 0, height = 0;
    QByteArray rgb;  // width × height × 3 bytes
    QRgb Pixel(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + (y * width + x) * 3;
        return qRgb(p[0], p[1], p[2]);
    }
};

// Reads a binary PPM as written for 8-bit channels: "P6\nW H\n255\n" and the bytes.
TPpm ReadPpm(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    TPpm ppm;
    int headerEnd = 0;
    int fields = 0;
    int values[3] = {};
    for (int i = 2; i < data.size() && fields < 3; ++i) {
        if (data[i] >= '0' && data[i] <= '9') {
            int v = 0;
            while (i < data.size() && data[i] >= '0' && data[i] <= '9') v = v * 10 + (data[i++] - '0');
            values[fields++] = v;
            headerEnd = i + 1;  // one white-space character ends the header
        }
    }
    EXPECT_TRUE(data.startsWith("P6"));
    EXPECT_EQ(values[2], 255);
    ppm.width = values[0];
    ppm.height = values[1];
    ppm.rgb = data.mid(headerEnd);
    EXPECT_EQ(ppm.rgb.size(), ppm.width * ppm.height * 3);
    return ppm;
}

TEST_F(CliTest, PpmRoundTripKeepsTextureColoursExactly) {
    const QString texture = DistinctTexture();
    const QString frame = Path("frame.ppm");
    for (const char* mode : {"affine", "perspective"}) {
        SCOPED_TRACE(mode);
        const TRun run = RunRender(Args({"--texture", texture, "--mode", mode, "--output", frame}));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const TPpm ppm = ReadPpm(frame);
        ASSERT_EQ(ppm.width, 400);
        ASSERT_EQ(ppm.height, 289);

        int textured = 0;
        for (int y = 0; y < ppm.height; ++y)
            for (int x = 0; x < ppm.width; ++x) {
                const QRgb c = ppm.Pixel(x, y);
                if (c == qRgb(0, 0, 0)) continue;
                ++textured;
                ASSERT_TRUE(qBlue(c) == 77 && qRed(c) % 2 == 0 && qGreen(c) % 2 == 0)
                    << "pixel " << x << "," << y << " is no texture colour";
            }
        EXPECT_GT(textured, 20000);
        // Row 104, column 40 (the left edge) shows texel column 0, row 95 in both modes.
        EXPECT_EQ(ppm.Pixel(40, 104), qRgb(0, 2 * 95, 77));
    }
}

TEST_F(CliTest, DefaultTextureIsTheBuiltInPicture) {
    const QImage texture(QStringLiteral(":/texmap/texture.bmp"));
    ASSERT_EQ(texture.size(), QSize(128, 128));
    const QString frame = Path("frame.png");
    ASSERT_EQ(RunRender(Args({"--output", frame})).exitCode, 0);
    const QImage image(frame);
    ASSERT_EQ(image.size(), QSize(400, 289));
    EXPECT_EQ(image.pixel(40, 104) & 0xFFFFFF, texture.pixel(0, 95) & 0xFFFFFF);
    // The same picture given as a file gives the same frame.
    const QString copy = Path("texture.bmp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/texmap/texture.bmp"), copy));
    const QString frame2 = Path("frame2.png");
    ASSERT_EQ(RunRender(Args({"--texture", copy, "--output", frame2})).exitCode, 0);
    EXPECT_EQ(QImage(frame2), image);
}

TEST_F(CliTest, ScanLinesOfTheDefaultCorners) {
    const TRun run = RunRender(Args({"--scanlines", "-"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 289 + 1);  // every row has crossings; a final newline
    EXPECT_EQ(lines[0].toStdString(), "0 2 40 66 0 0.020000001 0.2 0.013333335 0 0.18000002");
    EXPECT_EQ(lines[104].toStdString(), "104 2 40 240 0 0.1499999 0.2 0.1 0 0.05");
    EXPECT_TRUE(lines.last().isEmpty());
    for (int y = 0; y < 289; ++y) EXPECT_TRUE(lines[y].startsWith(QByteArray::number(y) + ' ')) << y;

    // Written to a file the text is the same.
    const QString rows = Path("rows.txt");
    ASSERT_EQ(RunRender(Args({"--scanlines", rows})).exitCode, 0);
    QFile file(rows);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), run.out);
}

TEST_F(CliTest, ScanLinesListOnlyRowsWithCrossings) {
    // A small square in the middle of a tall view: most rows have no crossing.
    const TRun run = RunRender(Args({"--scanlines", "-", "--size", "100x1024"},
                              {"-10", "10", "20", "10", "10", "20", "10", "-10", "20", "-10", "-10", "20"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LT(lines.size(), 1024);
    int previous = -1;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 10) << line.toStdString();
        EXPECT_GT(fields[0].toInt(), previous);
        EXPECT_NE(fields[1], "0");
        previous = fields[0].toInt();
    }
}

TEST_F(CliTest, CompareShowsBothModesAndTheirErrorMap) {
    const QString both = Path("both.png"), affine = Path("affine.png"), perspective = Path("perspective.png");
    ASSERT_EQ(RunRender(Args({"--compare", both, "--mode", "perspective"})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", affine})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", perspective, "--mode", "perspective"})).exitCode, 0);
    const QImage image(both), a(affine), p(perspective);
    ASSERT_EQ(image.size(), QSize(1200, 289));
    EXPECT_EQ(image.copy(0, 0, 400, 289).convertToFormat(QImage::Format_RGB32), a.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.copy(400, 0, 400, 289).convertToFormat(QImage::Format_RGB32),
              p.convertToFormat(QImage::Format_RGB32));
    // The third panel is the error map: black where no mode draws, a colour
    // of the ramp (never a grey) where the modes' texels differ.
    EXPECT_EQ(image.pixel(800 + 399, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(a.pixel(100, 144), p.pixel(100, 144));
    const QRgb differing = image.pixel(800 + 100, 144);
    EXPECT_FALSE(qRed(differing) == qGreen(differing) && qGreen(differing) == qBlue(differing));
}

TEST_F(CliTest, RepeatedPassesKeepTheSameFrame) {
    const QString once = Path("once.ppm"), many = Path("many.ppm");
    ASSERT_EQ(RunRender(Args({"--output", once, "--repeat", "3"})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", many, "--repeat", "3", "--passes", "5"})).exitCode, 0);
    QFile a(once), b(many);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(CliTest, SizeSetsTheFrame) {
    const QString frame = Path("frame.png");
    ASSERT_EQ(RunRender(Args({"--output", frame, "--size", "640x1024"})).exitCode, 0);
    EXPECT_EQ(QImage(frame).size(), QSize(640, 1024));
}


// --- faults ---------------------------------------------------------------

// Everything in a folder: each name with its kind and, for regular files,
// the bytes; symbolic links by their target.
std::map<QString, QByteArray> Snapshot(const QString& path) {
    std::map<QString, QByteArray> entries;
    const QFileInfoList infos =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        QByteArray& entry = entries[info.fileName()];
        if (info.isSymLink()) {
            entry = "link to " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            entry = "folder";
        } else if (info.isFile()) {
            QFile file(info.filePath());
            entry = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : QByteArray("unreadable file");
        } else {
            entry = "special";
        }
    }
    return entries;
}

// A GIF of the given size whose pixel (x, y) has palette index (x + y) % 128,
// written without compression: every code is one byte, since a clear code
// follows every 64 pixels and the code width never grows past 8 bits.
QByteArray GifPicture(int width, int height) {
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) {
        gif.append(static_cast<char>(value & 0xFF));
        gif.append(static_cast<char>(value >> 8));
    };
    word(width);
    word(height);
    gif.append("\xF6\0\0", 3);  // global palette of 128 colours
    for (int i = 0; i < 128; ++i) {
        gif.append(static_cast<char>(2 * i));
        gif.append(static_cast<char>(255 - 2 * i));
        gif.append('M');
    }
    gif.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    gif.append('\0');
    gif.append('\x07');  // minimum code size 7: clear 128, end 129
    QByteArray codes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((y * width + x) % 64 == 0) codes.append('\x80');
            codes.append(static_cast<char>((x + y) % 128));
        }
    codes.append('\x81');
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

// The 130 x 130 distinct-colour picture in a format, as Qt writes it (GIF by
// hand: Qt reads it but does not write it).
QByteArray EncodedPicture(const QByteArray& format) {
    if (format == "gif") return GifPicture(130, 130);
    QImage image(130, 130, QImage::Format_RGB32);
    for (int j = 0; j < 130; ++j)
        for (int i = 0; i < 130; ++i) image.setPixel(i, j, qRgb((2 * i) & 0xFF, (2 * j) & 0xFF, 77));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format.constData();
    return data;
}

bool WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class CliFaultTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Readable by an ordinary user, for the cases that run as one.
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        ASSERT_TRUE(WriteFile(Path("old.png"), "the previous picture"));
        ASSERT_TRUE(WriteFile(Path("old.txt"), "the previous table"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Path("full.png")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.png")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
        ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
        ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.png")).constData(), 0644), 0);
        ASSERT_TRUE(QFile::copy(DistinctTexture(), Path("secret.png")));
        ASSERT_EQ(chmod(QFile::encodeName(Path("secret.png")).constData(), 0), 0);
    }
    void TearDown() override { chmod(QFile::encodeName(Path("locked")).constData(), 0755); }
};

struct TFaultCase {
    const char* name;
    QStringList arguments;
    TChildSetup setup;
    int exitCode;
    QString firstLine;  // the whole message for exit code 1; usage errors go on with the usage
};

TEST_F(CliFaultTest, FaultsExitWithTheirMessageAndChangeNoFile) {
    const QString old = Path("old.png");
    const QString oldText = Path("old.txt");
    const QString prefix = QStringLiteral("texmap-render: ");
    const QString longName = Path(QString(32768, QLatin1Char('n')) + QStringLiteral(".png"));
    const QString small = Path(QStringLiteral("tex%2ture%1.png"));
    ASSERT_TRUE(QFile::copy(DistinctTexture(64), small));
    const QStringList perspectiveFails = {"3",    "-1083866586", "-14", "94", "-1427392494", "1136689898",
                                          "-106", "-199",        "1704942939", "172", "2",   "-157"};
    const QStringList affineFails = {"-1759539242", "135", "64", "41", "2", "1", "-3", "-1", "-1", "189", "4", "5"};
    TChildSetup fullStdout, fileSizeLimit, unprivileged, memoryLimit;
    fullStdout.standardOutputFile = QStringLiteral("/dev/full");
    fileSizeLimit.fileSizeLimit = 8192;
    unprivileged.unprivileged = true;
    memoryLimit.addressSpaceLimit = rlim_t{320} << 20;

    std::vector<TFaultCase> cases = {
        // Writing: the cause, and the file, in every message.
        {"picture on a full disk", Args({"--output", Path("full.png")}), {}, 1,
         prefix + "cannot write '" + Path("full.png") + "': No space left on device."},
        {"small picture on a full disk", Args({"--output", Path("full.png"), "--size", "40x30"}), {}, 1,
         prefix + "cannot write '" + Path("full.png") + "': No space left on device."},
        {"table on a full disk", Args({"--scanlines", "/dev/full"}), {}, 1,
         prefix + "cannot write '/dev/full': No space left on device."},
        {"table on a full standard output", Args({"--scanlines", "-", "--output", old}), fullStdout, 1,
         prefix + "cannot write standard output: No space left on device."},
        {"small table on a full standard output", Args({"--scanlines", "-", "--size", "40x3"}), fullStdout, 1,
         prefix + "cannot write standard output: No space left on device."},
        {"help on a full standard output", {"--help"}, fullStdout, 1,
         prefix + "cannot write standard output: No space left on device."},
        {"file-size limit", Args({"--output", old, "--scanlines", Path("rows.txt")}), fileSizeLimit, 1,
         prefix + "cannot write '" + old + "': File too large."},
        {"file-size limit on the second picture", Args({"--size", "40x30", "--output", Path("frame.ppm"), "--compare",
                                                         Path("both.ppm"), "--scanlines", oldText}),
         fileSizeLimit, 1, prefix + "cannot write '" + Path("both.ppm") + "': File too large."},
        {"output is a folder", Args({"--output", Path("folder.png"), "--scanlines", oldText}), {}, 1,
         prefix + "cannot write '" + Path("folder.png") + "': Is a directory."},
        {"output in a folder without write permission",
         Args({"--output", Path("locked/frame.png"), "--scanlines", Path("rows.txt")}), unprivileged, 1,
         prefix + "cannot write '" + Path("locked/frame.png") + "': Permission denied."},
        {"output is a FIFO nobody reads", Args({"--output", Path("fifo.png"), "--scanlines", oldText}), {}, 1,
         prefix + "cannot write '" + Path("fifo.png") + "': No such device or address."},
        {"output in a missing folder", Args({"--output", old, "--scanlines", Path("no/such/rows.txt")}), {}, 1,
         prefix + "cannot write '" + Path("no/such/rows.txt") + "': No such file or directory."},
        {"name too long", Args({"--output", longName}), {}, 1,
         prefix + "cannot write '" + longName + "': File name too long."},
        // Passes: the mode that failed when two run.
        {"perspective pass of --compare", Args({"--compare", old}, perspectiveFails), {}, 1,
         "Floating point division by zero in the perspective pass."},
        {"affine pass of --compare", Args({"--compare", old, "--mode", "perspective"}, affineFails), {}, 1,
         "Invalid floating point operation in the affine pass."},
        // Textures: only a regular file that can be read.
        {"texture is a FIFO", Args({"--texture", Path("fifo.png"), "--output", old}), {}, 2,
         prefix + "cannot read the texture picture '" + Path("fifo.png") + "': not a regular file."},
        {"texture is a folder", Args({"--texture", Path("folder.png"), "--output", old}), {}, 2,
         prefix + "cannot read the texture picture '" + Path("folder.png") + "': Is a directory."},
        {"texture is missing", Args({"--texture", Path("none.png")}), {}, 2,
         prefix + "cannot read the texture picture '" + Path("none.png") + "': No such file or directory."},
        {"texture is unreadable", Args({"--texture", Path("secret.png"), "--output", Path("frame.png")}),
         unprivileged, 2,
         prefix + "cannot read the texture picture '" + Path("secret.png") + "': Permission denied."},
        {"texture is a device", Args({"--texture", "/dev/zero"}), {}, 2,
         prefix + "cannot read the texture picture '/dev/zero': not a regular file."},
        {"texture name with place markers", Args({"--texture", small}), {}, 2,
         prefix + "the texture picture '" + small + "' is 64x64 pixels; it must be at least 128x128."},
        // Usage: nothing is clobbered.
        {"one file for two outputs", Args({"--output", old, "--compare", old}), {}, 2,
         prefix + "--output and --compare name the same file '" + old + "'."},
        {"one file by two spellings", Args({"--compare", old, "--scanlines", Path("./old.png")}), {}, 2,
         prefix + "--compare and --scanlines name the same file '" + Path("./old.png") + "'."},
        {"end of options as a value", {"--scanlines", "--", "80", "80", "5", "80", "80", "20", "80", "80", "20", "80",
                                       "80", "5"},
         {}, 2, prefix + "Missing value after '--scanlines'."},
        {"option as a value", Args({"--output", "--compare", old}), {}, 2,
         prefix + "the value of --output, '--compare', starts with '--'."},
        {"option as a value with =", Args({"--scanlines=--rows"}), {}, 2,
         prefix + "the value of --scanlines, '--rows', starts with '--'."},
        {"icon too small for the frame", Args({"--output", Path("frame.ico")}), {}, 2,
         prefix + "--output '" + Path("frame.ico") + "': the ico format holds at most 256x256 pixels, not 400x289."},
        {"icon too small for the comparison", Args({"--compare", Path("both.ico"), "--size", "100x100"}), {}, 2,
         prefix + "--compare '" + Path("both.ico") + "': the ico format holds at most 256x256 pixels, not 300x100."},
    };
    if (!kAddressSanitizer) {
        // The sanitizer's shadow memory does not fit in a limited address space.
        cases.push_back({"out of memory", Args({"--size", "16384x1024", "--compare", Path("both.png"), "--output", old}),
                         memoryLimit, 1, prefix + "Not enough memory."});
    }

    const std::map<QString, QByteArray> before = Snapshot(dir_.path());
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(c.arguments, c.setup);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const QString err = QString::fromLocal8Bit(run.err);
        if (c.exitCode == 1) {
            EXPECT_EQ(err, c.firstLine + '\n');
        } else {
            EXPECT_EQ(err.section('\n', 0, 0), c.firstLine);
        }
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(Snapshot(dir_.path()) == before) << "files changed";
        EXPECT_FALSE(QFile::exists(QStringLiteral("--")));
    }
}

TEST_F(CliFaultTest, OutputsThatExistAreReplacedWhole) {
    // Written through the symbolic link, replacing the file it names.
    ASSERT_TRUE(QFile::link(Path("old.png"), Path("link.png")));
    const TRun run = RunRender(Args({"--output", Path("link.png"), "--scanlines", Path("old.txt")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
    EXPECT_EQ(QImage(Path("old.png")).size(), QSize(400, 289));
    const TRun rows = RunRender(Args({"--scanlines", "-"}));
    QFile text(Path("old.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), rows.out);
    // No temporary file stays beside them.
    const QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(names, QStringList({"fifo.png", "full.png", "link.png", "old.png", "old.txt", "secret.png",
                                  "texture-128.png"}));
}

// Every format Qt reads, whole and cut short: at half its length, and by the
// last byte of its data.
TEST_F(CliFaultTest, DamagedTexturesAreRefused) {
    struct TCase {
        QString name;
        QString path;
        int exitCode;
    };
    std::vector<TCase> cases;
    for (const QByteArray format : {"png", "bmp", "gif", "jpg", "ppm", "pgm", "pbm", "xbm", "xpm", "ico", "cur"}) {
        const QByteArray whole = EncodedPicture(format);
        ASSERT_GT(whole.size(), 16) << format.constData();
        // The text formats end with a newline after their data.
        const QByteArray data = format == "xbm" || format == "xpm" ? whole.trimmed() : whole;
        const struct {
            const char* cut;
            QByteArray data;
            int exitCode;
        } variants[] = {{"whole", whole, 0}, {"half", whole.left(whole.size() / 2), 2},
                        {"last byte", data.chopped(1), 2}};
        for (const auto& variant : variants) {
            const QString path = Path(QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(variant.cut).replace(' ', '-'),
                                                                     QString::fromLatin1(format), QString::fromLatin1(format)));
            ASSERT_TRUE(WriteFile(path, variant.data));
            cases.push_back({QStringLiteral("%1 %2").arg(QString::fromLatin1(format), QString::fromLatin1(variant.cut)),
                             path, variant.exitCode});
        }
    }
    // All at once: under valgrind each run takes seconds.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const TCase& c : cases)
        processes.push_back(StartRender(Args({"--texture", c.path, "--scanlines", "-", "--size", "40x30"}), {},
                                        UnderValgrind()));
    const std::map<QString, QByteArray> before = Snapshot(dir_.path());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const TRun run = Finish(*processes[i]);
        EXPECT_EQ(run.exitCode, cases[i].exitCode) << run.err.toStdString();
        if (cases[i].exitCode == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_FALSE(run.out.isEmpty());
        } else {
            const QString expected = "texmap-render: cannot read the texture picture '" + cases[i].path + "': ";
            EXPECT_TRUE(QString::fromLocal8Bit(run.err).startsWith(expected)) << run.err.toStdString();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
    EXPECT_TRUE(Snapshot(dir_.path()) == before);
}

// A signal while the outputs are being written: the outputs written so far
// are complete in their temporary files, standard output is a pipe with room
// for one page that the test reads one byte from, so texmap-render is waiting
// to write the rest of the table when the signal comes.
TEST_F(CliFaultTest, SignalWhileWritingLeavesNoFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
        const std::map<QString, QByteArray> before = Snapshot(dir_.path());
        TChildSetup setup;
        setup.standardOutputFd = pipeFds[1];
        const auto process = StartRender(
            Args({"--output", Path("old.png"), "--compare", Path("both.png"), "--scanlines", "-", "--size", "400x1024"},
                 {"-1000", "1000", "5", "1000", "1000", "5", "1000", "-1000", "5", "-1000", "-1000", "5"}),
            setup);
        ASSERT_TRUE(process->waitForStarted());
        close(pipeFds[1]);
        char first = 0;
        ASSERT_EQ(read(pipeFds[0], &first, 1), 1) << "no output before the end";
        EXPECT_EQ(first, '0');
        kill(static_cast<pid_t>(process->processId()), signal);
        EXPECT_TRUE(process->waitForFinished(300000));
        close(pipeFds[0]);
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process->exitCode(), signal);
        EXPECT_TRUE(process->readAllStandardError().isEmpty());
        EXPECT_TRUE(Snapshot(dir_.path()) == before) << "files changed";
    }
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
