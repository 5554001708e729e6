// texmap-render seen from outside: exit codes, messages and written files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "frame_image.h"

namespace {

const QStringList kDefaultCorners = {"-80", "80", "5", "80", "80", "20", "80", "-80", "20", "-80", "-80", "5"};

struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

TRun RunRender(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TEXMAP_RENDER_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "texmap-render did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "texmap-render crashed";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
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
    EXPECT_EQ(run.err.toStdString(), "Floating point division by zero.\n");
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

TEST_F(CliTest, CompareShowsBothModesAndWhereTheyDiffer) {
    const QString both = Path("both.png"), affine = Path("affine.png"), perspective = Path("perspective.png");
    ASSERT_EQ(RunRender(Args({"--compare", both, "--mode", "perspective"})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", affine})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", perspective, "--mode", "perspective"})).exitCode, 0);
    const QImage image(both), a(affine), p(perspective);
    ASSERT_EQ(image.size(), QSize(1200, 289));
    EXPECT_EQ(image.copy(0, 0, 400, 289).convertToFormat(QImage::Format_RGB32), a.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.copy(400, 0, 400, 289).convertToFormat(QImage::Format_RGB32),
              p.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.copy(800, 0, 400, 289).convertToFormat(QImage::Format_RGB32),
              texmap::ComparisonImage(a, p).copy(800, 0, 400, 289));
    // The frames agree outside the polygon (both black) and differ inside.
    EXPECT_EQ(image.pixel(800 + 399, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(a.pixel(100, 144), p.pixel(100, 144));
    EXPECT_EQ(qGreen(image.pixel(800 + 100, 144)), 0) << "a differing pixel shows the marker hue";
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
