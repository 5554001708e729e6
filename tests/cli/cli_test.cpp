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
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // This runs during static initialisation, before main creates the QCoreApplication, so nothing
    // called here may need an application object. The list is constant afterwards and serves as
    // the default argument of Args and WithCorner, which copy it before changing anything.
    QStringList texts;
    for (const std::string& text : texmap::DefaultFieldTexts()) texts << QString::fromStdString(text);
    return texts;
}();

// What a finished run left behind. The exit code starts at -1, which no process can return, so a
// run that never started or was ended by a signal in RunRenderBytes cannot pass for one that
// exited with an expected status.
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What the child process gets besides its arguments: limits, identity and
// descriptors are set in the child only, between fork and exec.
struct TChildSetup {
    // RLIM_INFINITY in the three limits means that SetUpChild leaves the inherited limit as it is;
    // it does not lift a limit that the test program itself runs under.
    rlim_t fileSizeLimit = RLIM_INFINITY;     // RLIMIT_FSIZE, bytes
    rlim_t addressSpaceLimit = RLIM_INFINITY;  // RLIMIT_AS, bytes
    // This acts when the tests run as root. Otherwise the child is an ordinary user's process
    // already, and both SetUpChild and ProgramFor leave things as they are.
    bool unprivileged = false;                 // run as an ordinary user (nobody when started as root)
    rlim_t openFilesLimit = RLIM_INFINITY;     // RLIMIT_NOFILE
    // StartRender hands this file to QProcess in the parent, while the descriptor and the closing
    // below are applied in the child by SetUpChild. QProcess has set up the standard streams by
    // then, so the descriptor wins over the file, and closing wins over both.
    QString standardOutputFile;                // standard output to this file instead of a pipe
    int standardOutputFd = -1;                 // or onto this descriptor
    bool closeStandardOutput = false;          // or none at all
    bool ignoreHangUp = false;                 // SIGHUP ignored, as under nohup
    // StartRender applies these through QProcess rather than SetUpChild. An entry replaces a
    // variable of the same name that the test program inherited.
    QStringList environment;                   // NAME=value added to the child's environment
};

// Runs in the forked child just before exec, where no test assertion could report back. A step
// that fails therefore ends the child with a status of its own, 120 to 124, which then shows up as
// an unexpected exit code. _exit is used because exit would run the parent's exit handlers and
// flush its copied buffers a second time.
void SetUpChild(const TChildSetup& setup) {
    if (setup.fileSizeLimit != RLIM_INFINITY) {
        // The soft and the hard limit get the same value, so that an ordinary process cannot raise
        // the soft one again. The limit survives exec and so holds for the program under test.
        const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
    }
    if (setup.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit{setup.addressSpaceLimit, setup.addressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(121);
    }
    if (setup.unprivileged && getuid() == 0) {
        // The order matters: the supplementary groups and the group go first, since after setuid
        // the process no longer has the right to change them. Leaving the groups out would let the
        // child keep root's group permissions, and the permission cases would then test something
        // else.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(122);
    }
    // The copy that dup2 makes does not carry the close-on-exec flag, so a descriptor opened with
    // O_CLOEXEC in the test still reaches the program, as its standard output alone.
    if (setup.standardOutputFd >= 0 && dup2(setup.standardOutputFd, STDOUT_FILENO) < 0) _exit(123);
    if (setup.closeStandardOutput) close(STDOUT_FILENO);
    // An ignored signal stays ignored across exec, whereas a handler would be reset to the default
    // action. That is what lets a caller such as nohup pass this setting on.
    if (setup.ignoreHangUp) signal(SIGHUP, SIG_IGN);
    // The limit refuses new descriptors numbered at or above it; those already open keep working,
    // so the standard streams set up before this point are not affected.
    if (setup.openFilesLimit != RLIM_INFINITY) {
        const rlimit limit{setup.openFilesLimit, setup.openFilesLimit};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(124);
    }
}

// Under TEXMAP_RENDER_VALGRIND=1 texmap-render runs inside valgrind's
// memcheck, which ends it with status 99 on any error.
bool UnderValgrind() { return qEnvironmentVariable("TEXMAP_RENDER_VALGRIND") == QLatin1String("1"); }

// The program an ordinary user can run. A checkout may sit in a folder only
// its owner can enter (a clone under /root, or in a mktemp -d folder), so the
// cases that drop to nobody run a copy of texmap-render in a folder of its
// own that everyone can reach; the copy links no library of the build tree.
QString ProgramFor(const TChildSetup& setup) {
    // Without root no identity is dropped, so the program in the build tree is as reachable for
    // the child as it is for the tests.
    if (!setup.unprivileged || getuid() != 0) return QStringLiteral(TEXMAP_RENDER_PATH);
    // A static local: the first case that needs the copy makes it, and later ones get the same
    // path without copying again.
    static const QString copy = [] {
        // Static as well, because QTemporaryDir deletes its folder when it is destroyed. As a
        // plain local it would take the copy away before the path returned from here could be
        // used.
        static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/texmap-render-copy-XXXXXX"));
        const QString path = folder.filePath(QStringLiteral("texmap-render"));
        // QTemporaryDir creates its folder for the owner alone, so the folder needs mode 0755
        // before another user can enter it, and the copy needs it before another user can execute
        // it. The lambda has to return a path, which rules out a fatal assertion; the failure is
        // recorded and the run that follows fails too.
        if (!folder.isValid() || chmod(QFile::encodeName(folder.path()).constData(), 0755) != 0 ||
            !QFile::copy(QStringLiteral(TEXMAP_RENDER_PATH), path) ||
            chmod(QFile::encodeName(path).constData(), 0755) != 0)
            ADD_FAILURE() << "cannot place a copy of texmap-render where nobody can run it";
        return path;
    }();
    return copy;
}

// Starts the program and returns at once, so that a test can run many processes side by side or
// send signals to one. The caller owns the process and must let it finish: destroying a QProcess
// that still runs kills it.
std::unique_ptr<QProcess> StartRender(const QStringList& arguments, const TChildSetup& setup = {},
                                      bool valgrind = false) {
    auto process = std::make_unique<QProcess>();
    // When no file is named, standard output stays a pipe that QProcess collects for Finish.
    if (!setup.standardOutputFile.isEmpty()) process->setStandardOutputFile(setup.standardOutputFile);
    process->setChildProcessModifier([setup] { SetUpChild(setup); });
    if (!setup.environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the additions go on top of a
        // copy of the current one. Starting from an empty one would take PATH and the locale
        // settings away from the child.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An entry is cut at its first '=' and what follows stays whole.
        // "ASAN_OPTIONS=:verify_asan_link_order=0" gives the name ASAN_OPTIONS and the value
        // ":verify_asan_link_order=0", whose own '=' is kept.
        for (const QString& entry : setup.environment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process->setProcessEnvironment(environment);
    }
    // Under valgrind the build tree's program is started directly, without ProgramFor, so this
    // path is for runs that do not drop to another user. --quiet keeps valgrind's banner out of
    // standard error, which the tests compare with the program's own messages, and leaks are not
    // looked for.
    if (valgrind)
        process->start(QStringLiteral("valgrind"),
                       QStringList{"--quiet", "--error-exitcode=99", "--leak-check=no", TEXMAP_RENDER_PATH} + arguments);
    else
        process->start(ProgramFor(setup), arguments);
    return process;
}

// Waits for the end and collects both streams; QProcess goes on reading the pipes while it waits,
// so a child with much output does not block. Use it once for a process, since waitForFinished
// returns false for one that has already been seen to finish. Failures are recorded without
// stopping, because the function must return a value.
TRun Finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(300000)) << "texmap-render did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "texmap-render crashed";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TRun RunRender(const QStringList& arguments, const TChildSetup& setup = {}) {
    // The temporary pointer lives until the end of this full expression, so the process outlasts
    // Finish, which works on a reference to it.
    return Finish(*StartRender(arguments, setup));
}

// texmap-render with arguments as raw bytes (a file name need not be valid
// UTF-8, which QProcess would require), in folder, with extra environment
// entries; standard output onto stdoutFd when given.
TRun RunRenderBytes(const std::vector<QByteArray>& arguments, const QString& folder,
                    const std::vector<QByteArray>& environment = {}, int stdoutFd = -1) {
    int out[2], err[2];
    // Close-on-exec keeps the four original descriptors out of the program; the copies made by
    // dup2 on 1 and 2 are what it gets. If a pipe cannot be made, the result is the default TRun
    // with exit code -1.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    std::vector<QByteArray> argv{TEXMAP_RENDER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const QString& corner : kDefaultCorners) argv.push_back(corner.toUtf8());
    // The separator goes in behind the options once the corners are already appended. With two
    // arguments the program is at 0 and the arguments at 1 and 2, so "--" lands at 1 + 2 = 3 and
    // the corners run from 4 to 15.
    argv.insert(argv.begin() + 1 + static_cast<std::ptrdiff_t>(arguments.size()), QByteArray("--"));
    // The pointers refer into the byte arrays of argv, so argv must not change from here on. execv
    // finds the end of the list by the null pointer added last.
    std::vector<char*> pointers;
    for (QByteArray& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        // With a descriptor of the caller's, nothing writes to the pipe for standard output. The
        // parent then reads an immediate end of file from it, and run.out stays empty.
        dup2(stdoutFd >= 0 ? stdoutFd : out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // putenv stores the pointer it is given instead of a copy. The entries live on in the
        // child's copy of memory until execv passes the environment on, and the parent's
        // environment is untouched.
        for (const QByteArray& entry : environment) putenv(const_cast<char*>(entry.constData()));
        // The change of folder makes the relative names in the arguments refer to the test's
        // folder. Status 126 tells a failed chdir and 127 a failed execv, so neither looks like an
        // exit code the tests expect.
        if (chdir(where.constData()) != 0) _exit(126);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // The parent has to give up its write ends before it reads. As long as it held them, read
    // would keep waiting for more data after the program had ended, and the loops below would not
    // finish.
    close(out[1]);
    close(err[1]);
    TRun run;
    // Reads until the end of the stream, where read returns 0, or until an error, where it returns
    // -1, and then closes the descriptor.
    const auto readAll = [](int fd, QByteArray* into) {
        char buffer[65536];
        for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) into->append(buffer, count);
        close(fd);
    };
    // Standard output is read to its end first; what the program writes to standard error
    // meanwhile waits in the other pipe's buffer.
    readAll(out[0], &run.out);
    readAll(err[0], &run.err);
    int status = 0;
    // Waiting comes after the reading: a program with more output than a pipe holds would block in
    // its write, and a parent waiting for its exit would never drain that pipe.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "texmap-render crashed";
    // A process ended by a signal has no exit status, so the code stays at -1 and the expectation
    // above records the crash.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Options, then "--" and the twelve coordinate texts.
QStringList Args(const QStringList& options, const QStringList& corners = kDefaultCorners) {
    // The separator is what lets negative coordinates through: without it a text such as "-80" is
    // read as an option. Args({"--repeat", "2"}) gives --repeat, 2, --, and then the default
    // corners.
    return options + QStringList{"--"} + corners;
}

// The index counts the texts of the four corners as X, Y, Z: 2 is the first corner's depth and 5
// the second's. The list is taken by value, so calls can be nested: WithCorner(7, "y2",
// WithCorner(3, "x1")) returns a list with both changes and leaves the defaults alone.
QStringList WithCorner(int index, const QString& text, QStringList corners = kDefaultCorners) {
    corners[index] = text;
    return corners;
}

// Gives each test a temporary folder of its own; googletest builds a new fixture object for every
// test, so no file written by one test can be found by another.
class CliTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test goes on with a folder
    // that does not exist.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Joins the name to the folder without creating or checking anything, so it also serves for
    // names that are meant not to exist, such as "no/such/dir/frame.png".
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A 128 × 128 picture whose every pixel has its own colour, none black:
    // (2i, 2j, 77) at column i, row j.
    QString DistinctTexture(int size = 128) const {
        // At column 127 the red value is 254, so the mask changes nothing up to size 128. The even
        // red and green and the fixed blue are what lets a test recognise a texture colour in a
        // frame.
        QImage image(size, size, QImage::Format_RGB32);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) image.setPixel(i, j, qRgb((2 * i) & 0xFF, (2 * j) & 0xFF, 77));
        // The size is part of the name, so the small and the usable texture can lie in the folder
        // side by side, as texture-64.png and texture-128.png.
        const QString path = Path(QStringLiteral("texture-%1.png").arg(size));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Deleted with its contents when the fixture object goes, which is after TearDown has run.
    QTemporaryDir dir_;
};

// --- errors ---------------------------------------------------------------

struct TErrorCase {
    // The name labels a failure through SCOPED_TRACE. It also has a say in what is checked: see
    // the test for the usage text at the end of the loop.
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* stderrText;  // exact when exact is set, else a part of it
    bool exact;
};

// One run per case. Status 1 stands for coordinate texts that do not convert, passes that fail and
// files that cannot be written; status 2 stands for options, counts of coordinates and textures
// that are refused.
TEST_F(CliTest, ErrorsGiveTheirExitCodeAndMessage) {
    // Where two coordinates are bad, the one that comes first in the list is reported, here index
    // 3 before 7. The case with depth 0 fails in the pass and not in the projection, because
    // ProjectCoordinate divides by 1 there. The messages of status 2 are matched in part, since
    // the usage text follows them.
    const TErrorCase cases[] = {
        {"letters", Args({}, WithCorner(0, "abc")), 1, "'abc' is not a valid integer value.\n", true},
        {"trailing space", Args({}, WithCorner(5, "12 ")), 1, "'12 ' is not a valid integer value.\n", true},
        {"empty text", Args({}, WithCorner(11, "")), 1, "'' is not a valid integer value.\n", true},
        {"first of two bad", Args({}, WithCorner(7, "y2", WithCorner(3, "x1"))), 1,
         "'x1' is not a valid integer value.\n", true},
        {"out of range", Args({}, WithCorner(2, "2147483648")), 1, "'2147483648' is not a valid integer value.\n",
         true},
        {"depth 0", Args({}, WithCorner(2, "0")), 1, "Floating point division by zero.\n", true},
        {"eleven coordinates", Args({}, kDefaultCorners.mid(1)), 2, "Expected 12 corner coordinates, got 11", false},
        {"thirteen coordinates", Args({}, kDefaultCorners + QStringList{"1"}), 2,
         "Expected 12 corner coordinates, got 13", false},
        {"no coordinates", {}, 2, "Expected 12 corner coordinates, got 0", false},
        {"negative without --", kDefaultCorners, 2, "'-80' is read as an option; put the coordinates after '--'", false},
        {"unknown option", Args({"--colour", "red"}), 2, "Unknown option 'colour'", false},
        {"bad mode", Args({"--mode", "linear"}), 2, "--mode must be 'affine', 'perspective' or 'subdivided', not 'linear'",
         false},
        {"span without its mode", Args({"--span", "8"}), 2, "--span '8' needs --mode subdivided.", false},
        {"span with perspective", Args({"--mode", "perspective", "--span", "8"}), 2,
         "--span '8' needs --mode subdivided.", false},
        {"span 0", Args({"--mode", "subdivided", "--span", "0"}), 2, "--span must be 1 to 16384, not '0'.", false},
        {"span 16385", Args({"--mode", "subdivided", "--span", "16385"}), 2,
         "--span must be 1 to 16384, not '16385'.", false},
        {"span negative", Args({"--mode", "subdivided", "--span=-4"}), 2, "--span must be 1 to 16384, not '-4'.",
         false},
        {"span text", Args({"--mode", "subdivided", "--span", "8px"}), 2, "--span must be 1 to 16384, not '8px'.",
         false},
        {"span empty", Args({"--mode", "subdivided", "--span="}), 2, "--span must be 1 to 16384, not ''.", false},
        {"subdivided fails in its fill", Args({"--mode", "subdivided", "--span", "1"},
                                              {"-163", "-93", "-5", "101", "96", "-5", "49", "33", "5", "144", "178", "5"}),
         1, "Floating point division by zero.\n", true},
        {"subdivided fails in the comparison", Args({"--mode", "subdivided", "--span", "1", "--compare", Path("c.png")},
                                              {"-163", "-93", "-5", "101", "96", "-5", "49", "33", "5", "144", "178", "5"}),
         1, "Floating point division by zero in the subdivided pass.\n", true},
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
        {"missing texture", Args({"--texture", Path("none.png")}), 2, "Cannot read the texture picture", false},
        {"small texture", Args({"--texture", DistinctTexture(64)}), 2, "is 64x64 pixels; it must be at least 128x128",
         false},
        {"unwritable output", Args({"--output", Path("no/such/dir/frame.png")}), 1, "Cannot write", false},
        {"unwritable scanlines", Args({"--scanlines", Path("no/such/dir/rows.txt")}), 1, "Cannot write", false},
        {"probe without a comma", Args({"--probe", "12"}), 2, "--probe must be X,Y inside the 400x289 view", false},
        {"probe right of the view", Args({"--probe", "400,0"}), 2,
         "--probe must be X,Y inside the 400x289 view (X 0 to 399, Y 0 to 288), not '400,0'", false},
        {"probe below a smaller view", Args({"--probe", "5,30", "--size", "40x30"}), 2,
         "--probe must be X,Y inside the 40x30 view (X 0 to 39, Y 0 to 29), not '5,30'", false},
        {"probe negative", Args({"--probe", "-1,5"}), 2, "--probe must be X,Y", false},
        {"probe with spaces", Args({"--probe", "1, 5"}), 2, "--probe must be X,Y", false},
        {"probe beside texels on standard output", Args({"--probe", "1,5", "--texels", "-"}), 2,
         "--texels and --probe name the same file '-'", false},
        {"texels without a name", Args({"--texels", ""}), 2, "--texels needs a file name or '-'", false},
    };
    // The cases share one test and use non-fatal checks, so one failing case does not hide the
    // results of those after it.
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exact)
            EXPECT_EQ(run.err.toStdString(), c.stderrText);
        else
            EXPECT_NE(run.err.toStdString().find(c.stderrText), std::string::npos) << run.err.toStdString();
        // Messages belong on standard error alone, so that a caller who pipes the table or the
        // texels never finds an error text among the data.
        EXPECT_TRUE(run.out.isEmpty());
        // Usage errors repeat the usage; a texture that cannot be used is named on its own.
        if (c.exitCode == 2 && !std::string(c.name).ends_with("texture")) {
            // Cases of status 2 reach this unless their name ends in "texture", as "missing
            // texture" and "small texture" do. Renaming a case can therefore switch this check on
            // or off for it.
            EXPECT_TRUE(run.err.contains("Usage: texmap-render"));
        }
    }
}

// Three outputs are asked for at once and the second corner gets depth 0. None of the files may
// appear, so a failing pass has to be known before an output is put in place.
TEST_F(CliTest, FailedPassWritesNothing) {
    const QString frame = Path("frame.png"), rows = Path("rows.txt"), both = Path("both.png");
    const TRun run = RunRender(Args({"--output", frame, "--scanlines", rows, "--compare", both}, WithCorner(5, "0")));
    EXPECT_EQ(run.exitCode, 1);
    // With --compare more than one mode is drawn, so the message names the pass that failed. The
    // same error in a run of a single mode ends after "zero.".
    EXPECT_EQ(run.err.toStdString(), "Floating point division by zero in the affine pass.\n");
    EXPECT_FALSE(QFile::exists(frame));
    EXPECT_FALSE(QFile::exists(rows));
    EXPECT_FALSE(QFile::exists(both));
}

TEST_F(CliTest, CoordinateTextsConvertAsTheFieldsDo) {
    // " -80" (leading space), "$50" (hexadecimal 80) and "+20" mean the default corners.
    const TRun plain = RunRender(Args({"--scanlines", "-"}));
    // The three spellings replace indices 0, 1 and 5 with the numbers already there: "$50" is 5 ×
    // 16 = 80. The table of scan lines is derived from the corners, so equal tables show that the
    // texts were read alike.
    const TRun spelled = RunRender(Args({"--scanlines", "-"}, WithCorner(0, " -80", WithCorner(1, "$50", WithCorner(5, "+20")))));
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(spelled.exitCode, 0);
    EXPECT_EQ(spelled.out, plain.out);

    // The lowest 32-bit value is a valid coordinate; its corner wraps around on screen.
    const TRun lowest = RunRender(Args({"--scanlines", "-"}, WithCorner(0, "-2147483648")));
    // The projection multiplies by 10 in 32 bits: -2147483648 × 10 is -5 × 2^32, which wraps to 0.
    // Divided by the depth it stays 0, so the corner lands on the centre column 400 / 2 = 200, and
    // the run succeeds like one with ordinary corners.
    EXPECT_EQ(lowest.exitCode, 0) << lowest.err.toStdString();
}

// These options work without coordinates and write to standard output with status 0, unlike the
// usage text of an error, which goes to standard error with status 2.
TEST_F(CliTest, HelpAndVersion) {
    // --help-all, which the help lists, shows the same help.
    for (const char* option : {"--help", "--help-all"}) {
        SCOPED_TRACE(option);
        const TRun help = RunRender({option});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.contains("--scanlines")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("Exit status"));
        // The help repeats the limits that the texture messages enforce: 64 MiB is 67108864 bytes,
        // the number in the message about a file that is too large. A change of a limit has to
        // reach both places.
        EXPECT_TRUE(help.out.contains("(64 MiB) and 8192x8192 pixels")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--span <N>")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--mode <MODE>"));
        EXPECT_TRUE(help.err.isEmpty());
    }
    const TRun version = RunRender({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The check stops at the program's name, so a new version number does not need a change here.
    EXPECT_TRUE(version.out.startsWith("texmap-render ")) << version.out.toStdString();
}

// --- outputs --------------------------------------------------------------

struct TPpm {
    // Holds a picture exactly as the bytes of the file give it, so that colours can be compared
    // without an image library in between.
    int width = 0, height = 0;
    QByteArray rgb;  // width × height × 3 bytes
    QRgb Pixel(int x, int y) const {
        // Pixels lie row by row, three bytes each: (40, 104) in a picture 400 wide starts at (104
        // × 400 + 40) × 3 = 124920. The cast to unsigned keeps bytes above 127 from turning into
        // negative numbers where char is signed.
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + (y * width + x) * 3;
        return qRgb(p[0], p[1], p[2]);
    }
};

// Reads a binary PPM as written for 8-bit channels: "P6\nW H\n255\n" and the bytes.
TPpm ReadPpm(const QString& path) {
    // Takes the three numbers of the header in order, width, height and largest channel value, and
    // treats everything behind them as pixels. Problems are recorded as test failures, and the
    // function returns what it has read so far.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    TPpm ppm;
    int headerEnd = 0;
    int fields = 0;
    int values[3] = {};
    // Starts behind "P6", whose digit would otherwise count as the first number. The loop ends
    // with the third number, so pixel bytes that happen to be digits are not read as part of the
    // header.
    for (int i = 2; i < data.size() && fields < 3; ++i) {
        if (data[i] >= '0' && data[i] <= '9') {
            int v = 0;
            while (i < data.size() && data[i] >= '0' && data[i] <= '9') v = v * 10 + (data[i++] - '0');
            // The inner loop has left i on the character after the number. In "P6\n400 289\n255\n"
            // the last number occupies bytes 11 to 13, i is 14 at the newline, and the pixels
            // begin at 15.
            values[fields++] = v;
            headerEnd = i + 1;  // one white-space character ends the header
        }
    }
    EXPECT_TRUE(data.startsWith("P6"));
    EXPECT_EQ(values[2], 255);
    ppm.width = values[0];
    ppm.height = values[1];
    ppm.rgb = data.mid(headerEnd);
    // Catches a file that was cut short as well as one with extra bytes, and also a header whose
    // end was placed wrongly by a byte.
    EXPECT_EQ(ppm.rgb.size(), ppm.width * ppm.height * 3);
    return ppm;
}

// Follows colours from a texture file through the renderer into a file without compression. If a
// step blended texels or converted colours, drawn pixels would no longer be one of the texture's
// own colours.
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
                // Black means not drawn here. The texture has no black of its own, since its blue
                // is 77 throughout, so a drawn pixel cannot be skipped by mistake.
                if (c == qRgb(0, 0, 0)) continue;
                ++textured;
                ASSERT_TRUE(qBlue(c) == 77 && qRed(c) % 2 == 0 && qGreen(c) % 2 == 0)
                    << "pixel " << x << "," << y << " is no texture colour";
            }
        // Guards the loop above against passing because nothing was drawn: a black frame would
        // satisfy its check at every pixel.
        EXPECT_GT(textured, 20000);
        // Row 104, column 40 (the left edge) shows texel column 0, row 95 in both modes.
        EXPECT_EQ(ppm.Pixel(40, 104), qRgb(0, 2 * 95, 77));
    }
}

TEST_F(CliTest, DefaultTextureIsTheBuiltInPicture) {
    // The name with the colon is a Qt resource linked into this test program. The renderer refuses
    // such a name for --texture, which is why the second half of the test copies the picture to a
    // real file first.
    const QImage texture(QStringLiteral(":/texmap/texture.bmp"));
    ASSERT_EQ(texture.size(), QSize(128, 128));
    const QString frame = Path("frame.png");
    ASSERT_EQ(RunRender(Args({"--output", frame})).exitCode, 0);
    const QImage image(frame);
    ASSERT_EQ(image.size(), QSize(400, 289));
    // The mask drops the top byte, the alpha channel, in which the bitmap and the PNG may differ
    // although the colours agree.
    EXPECT_EQ(image.pixel(40, 104) & 0xFFFFFF, texture.pixel(0, 95) & 0xFFFFFF);
    // The same picture given as a file gives the same frame.
    const QString copy = Path("texture.bmp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/texmap/texture.bmp"), copy));
    const QString frame2 = Path("frame2.png");
    ASSERT_EQ(RunRender(Args({"--texture", copy, "--output", frame2})).exitCode, 0);
    EXPECT_EQ(QImage(frame2), image);
}

// Pins the text of the table. The fields are the row, its state, the left and right column, then
// u/z, v/z and 1/z at the left end and the same three at the right end. In row 104 the 1/z values
// 0.2 and 0.05 are the depths 5 and 20.
TEST_F(CliTest, ScanLinesOfTheDefaultCorners) {
    const TRun run = RunRender(Args({"--scanlines", "-"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    // Splitting leaves an empty piece behind the last newline, so 289 rows give 290 pieces. A
    // missing final newline would show as 289.
    ASSERT_EQ(lines.size(), 289 + 1);  // every row has crossings; a final newline
    EXPECT_EQ(lines[0].toStdString(), "0 2 40 66 0 0.020000001 0.2 0.013333335 0 0.18000002");
    EXPECT_EQ(lines[104].toStdString(), "104 2 40 240 0 0.1499999 0.2 0.1 0 0.05");
    EXPECT_TRUE(lines.last().isEmpty());
    // The blank after the number is part of the comparison; without it row 1 would also accept a
    // line that starts with 10.
    for (int y = 0; y < 289; ++y) EXPECT_TRUE(lines[y].startsWith(QByteArray::number(y) + ' ')) << y;

    // Written to a file the text is the same.
    const QString rows = Path("rows.txt");
    ASSERT_EQ(RunRender(Args({"--scanlines", rows})).exitCode, 0);
    QFile file(rows);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), run.out);
}

// The corners at ±10 and depth 20 project to ±10 × 10 / 20 = ±5 around the centre (50, 512). The
// square thus reaches from row 507 to 517, and the hundreds of rows above and below it must be
// absent from the table.
TEST_F(CliTest, ScanLinesListOnlyRowsWithCrossings) {
    // A small square in the middle of a tall view: most rows have no crossing.
    const TRun run = RunRender(Args({"--scanlines", "-", "--size", "100x1024"},
                              {"-10", "10", "20", "10", "10", "20", "10", "-10", "20", "-10", "-10", "20"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LT(lines.size(), 1024);
    // Below the lowest row number, so that row 0 would be accepted as the first line. The
    // comparison in the loop then demands rising numbers without repeats.
    int previous = -1;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 10) << line.toStdString();
        EXPECT_GT(fields[0].toInt(), previous);
        EXPECT_NE(fields[1], "0");
        previous = fields[0].toInt();
    }
}

// Draws the comparison and the two frames in separate runs and compares the panels with the
// frames. The comparison is made with --mode perspective, and affine must still be on the left:
// the order of the panels does not follow the chosen mode.
TEST_F(CliTest, CompareShowsBothModesAndTheirErrorMap) {
    const QString both = Path("both.png"), affine = Path("affine.png"), perspective = Path("perspective.png");
    ASSERT_EQ(RunRender(Args({"--compare", both, "--mode", "perspective"})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", affine})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", perspective, "--mode", "perspective"})).exitCode, 0);
    const QImage image(both), a(affine), p(perspective);
    ASSERT_EQ(image.size(), QSize(1200, 289));
    // Image equality takes the format into account, so both sides are brought to one format before
    // their colours are compared.
    EXPECT_EQ(image.copy(0, 0, 400, 289).convertToFormat(QImage::Format_RGB32), a.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.copy(400, 0, 400, 289).convertToFormat(QImage::Format_RGB32),
              p.convertToFormat(QImage::Format_RGB32));
    // The third panel is the error map: black where no mode draws, a colour
    // of the ramp (never a grey) where the modes' texels differ.
    EXPECT_EQ(image.pixel(800 + 399, 0) & 0xFFFFFF, 0u);
    // Shows first that the modes differ at this pixel. Different colours can only come from
    // different texels, so the map has to give the pixel a colour of the ramp.
    EXPECT_NE(a.pixel(100, 144), p.pixel(100, 144));
    const QRgb differing = image.pixel(800 + 100, 144);
    EXPECT_FALSE(qRed(differing) == qGreen(differing) && qGreen(differing) == qBlue(differing));
}

// --- the learner's instruments -------------------------------------------

const QStringList kEqualDepthSquare = {"-80", "80", "10", "80", "80", "10", "80", "-80", "10", "-80", "-80", "10"};
// The first two corners lie at depth -5 and the last two at 5, so 1/z changes sign across the
// polygon and can meet 0 inside a row. The rows and the affine pass survive that, while the
// perspective division raises an error in the middle of the fill.
const QStringList kPerspectiveFailsInFill = {"-163", "-93", "-5", "101", "96", "-5", "49", "33", "5", "144", "178", "5"};

// One line of --texels for pixel (x, y), or empty.
QByteArray TexelLine(const QByteArray& texels, int x, int y) {
    // The blank at the end of the search text separates row 10 from row 100, and matching at the
    // start of the line separates column 80 from 280.
    const QByteArray start = QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ';
    for (const QByteArray& line : texels.split('\n'))
        if (line.startsWith(start)) return line;
    // An empty result fails the caller's comparison, because the expected line starts are not
    // empty.
    return {};
}

// Checks the seven fields of a texel line: column, row, the truncated products for u and v, and
// the three running values. In affine mode these are u, v and 0, in perspective mode u/z, v/z and
// 1/z.
TEST_F(CliTest, TexelsOfTheWorkedExamplesInBothModes) {
    struct TCase {
        const char* name;
        QStringList options, corners;
        int x, y;
        // The start the line must have. The cases on the square stop after the product for u, so
        // the remaining fields are left open there.
        const char* line;
    };
    // At column 240 the affine product is 127 × 1.9999985 = 253.9998, truncated to 253, while the
    // perspective one is 127 × 0.10000011 / 0.049999643 = 254.002, truncated to 254. The tiny
    // negative v gives 0 and not -1, since the truncation goes toward zero.
    const TCase cases[] = {
        // The second worked example's row 104: its first and last pixels.
        {"default, affine, row start", {"--repeat", "2"}, kDefaultCorners, 40, 104, "40 104 0 95 0 0.7499995 0"},
        {"default, affine, row end", {"--repeat", "2"}, kDefaultCorners, 240, 104,
         "240 104 253 0 1.9999985 -1.7411076e-06 0"},
        {"default, perspective, row start", {"--mode", "perspective"}, kDefaultCorners, 40, 104,
         "40 104 0 95 0 0.1499999 0.2"},
        {"default, perspective, row end", {"--mode", "perspective"}, kDefaultCorners, 240, 104,
         "240 104 254 0 0.10000011 1.990702e-08 0.049999643"},
        // The square at one depth: column 280 is texel column 127 in affine, 126 in perspective.
        {"square, affine, column 280", {"--repeat", "1"}, kEqualDepthSquare, 280, 100,
         "280 100 127 "},
        {"square, perspective, column 280", {"--repeat", "1", "--mode", "perspective"}, kEqualDepthSquare, 280, 100,
         "280 100 126 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(Args(c.options + QStringList{"--texels", "-"}, c.corners));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        EXPECT_TRUE(TexelLine(run.out, c.x, c.y).startsWith(c.line)) << TexelLine(run.out, c.x, c.y).toStdString();
    }
    // Every line has seven fields; rows top to bottom; the square draws 160 rows of 161 pixels.
    const TRun square = RunRender(Args({"--repeat", "1", "--texels", "-"}, kEqualDepthSquare));
    const QList<QByteArray> lines = square.out.trimmed().split('\n');
    // X of ±80 at depth 10 projects to 200 ± 80, columns 120 to 280 with both ends drawn, which is
    // 161. Y projects to 144 ± 80, and the rows drawn are 64 to 223, which is 160: the bottom
    // edge's row is left out.
    EXPECT_EQ(lines.size(), 160 * 161);
    EXPECT_TRUE(lines.front().startsWith("120 64 "));
    EXPECT_TRUE(lines.back().startsWith("280 223 "));
    for (const QByteArray& line : lines) ASSERT_EQ(line.split(' ').size(), 7) << line.toStdString();
    // The same text in a file; nothing when the pass fails.
    const QString file = Path("texels.txt");
    ASSERT_EQ(RunRender(Args({"--repeat", "1", "--texels", file}, kEqualDepthSquare)).exitCode, 0);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), square.out);
    const QString failed = Path("failed.txt");
    // The error comes in the middle of the fill, after rows have been drawn. Even so no file with
    // the texels of the earlier rows may be left behind.
    const TRun fails = RunRender(Args({"--mode", "perspective", "--texels", failed}, kPerspectiveFailsInFill));
    EXPECT_EQ(fails.exitCode, 1);
    EXPECT_EQ(fails.err.toStdString(), "Floating point division by zero.\n");
    EXPECT_FALSE(QFile::exists(failed));
}

TEST_F(CliTest, ProbeDescribesOnePixelInBothModes) {
    struct TCase {
        const char* name;
        QStringList options, corners;
        const char* json;  // all of it, or its start with `prefix`
        // With this set the test compares json with the end of the output, through endsWith, and
        // leaves the part about the row in front of it open.
        bool prefix;
    };
    // The texel numbers are the products' low seven bits: 253 gives 125 and 254 gives 126, hence
    // the distance 1. Both texels are white in the built-in picture, so the distance shows a
    // difference between the modes that the colours do not.
    const TCase cases[] = {
        {"the second worked example's last pixel", {"--probe", "240,104"}, kDefaultCorners,
         "{\"x\": 240, \"y\": 104, \"row\": {\"state\": 2, \"xLeft\": 40, \"xRight\": 240, \"leftUZ\": 0, "
         "\"leftVZ\": 0.1499999, \"leftIZ\": 0.2, \"rightUZ\": 0.1, \"rightVZ\": 0, \"rightIZ\": 0.05}, "
         "\"affine\": {\"u\": 1.9999985, \"v\": -1.7411076e-06, \"ku\": 253, \"kv\": 0, \"tu\": 125, \"tv\": 0, "
         "\"colour\": \"#ffffff\"}, \"perspective\": {\"uz\": 0.10000011, \"vz\": 1.990702e-08, "
         "\"iz\": 0.049999643, \"ku\": 254, \"kv\": 0, \"tu\": 126, \"tv\": 0, \"colour\": \"#ffffff\"}, "
         "\"distance\": 1}\n",
         false},
        {"a pixel no mode draws", {"--probe", "399,0"}, kDefaultCorners, "\"affine\": null, \"perspective\": null, "
         "\"distance\": null}\n", true},
        {"a row without crossings", {"--probe", "200,10", "--repeat", "1"}, kEqualDepthSquare,
         "{\"x\": 200, \"y\": 10, \"row\": null, \"affine\": null, \"perspective\": null, \"distance\": null}\n",
         false},
        {"the square's column 280", {"--probe", "280,100", "--repeat", "1"}, kEqualDepthSquare, "\"distance\": 1}\n",
         true},
        {"a pass that fails in the fill", {"--probe", "240,144"}, kPerspectiveFailsInFill,
         "\"perspective\": {\"error\": \"Floating point division by zero.\"}, \"distance\": null}\n", true},
        {"a pass that fails in the fill, in that mode", {"--probe", "240,144", "--mode", "perspective"},
         kPerspectiveFailsInFill,
         "\"perspective\": {\"error\": \"Floating point division by zero.\"}, \"distance\": null}\n", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(Args(c.options, c.corners));
        // A probe succeeds even if a pass fails, also when it is the pass of the chosen mode: the
        // error becomes part of the description. This differs from --texels, which ends with
        // status 1 on the same corners.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        if (c.prefix)
            EXPECT_TRUE(run.out.endsWith(c.json)) << run.out.toStdString();
        else
            EXPECT_EQ(run.out.toStdString(), c.json);
    }
}

// The map written alone and the third panel of the comparison come from one run and must agree
// pixel by pixel. The legend is expected in two places, on standard output and inside the picture.
TEST_F(CliTest, ErrorMapIsTheComparisonsThirdPanelWithItsLegend) {
    const QString map = Path("map.png"), both = Path("both.png");
    const TRun run = RunRender(Args({"--error-map", map, "--compare", both}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              "error map: texel distance 0 to 85, mean 32.25, 97.3% of 39770 pixels differ; grey: 0 (the same "
              "texel), dark blue to yellow: 1 to 85 texels, linearly; black: not drawn\n");
    const QImage image(map), comparison(both);
    ASSERT_EQ(image.size(), QSize(400, 289));
    EXPECT_EQ(comparison.copy(800, 0, 400, 289).convertToFormat(QImage::Format_RGB32),
              image.convertToFormat(QImage::Format_RGB32));
    // The legend is stored in the PNG as a text entry named Description, without the newline that
    // ends it on standard output; adding the newline makes the two comparable.
    EXPECT_EQ(image.text(QStringLiteral("Description")).toStdString() + "\n", run.out.toStdString());
    // The square at one depth: grey everywhere but column 280, which has the brightest colour (its maximum, 1).
    ASSERT_EQ(RunRender(Args({"--error-map", map, "--repeat", "1"}, kEqualDepthSquare)).exitCode, 0);
    const QImage square(map);
    // Black has equal channels too but means that no mode drew the pixel, so the lower limit of 24
    // is needed to keep it from counting as grey.
    const auto isGrey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 24; };
    EXPECT_TRUE(isGrey(square.pixel(200, 100)));
    // The scale ends at the largest distance of the picture itself. On this square that is 1, from
    // the products 127 and 126 in column 280, so a single texel of difference already gets the top
    // colour.
    EXPECT_EQ(square.pixel(280, 100) & 0xFFFFFF, 0xFDE725u) << "the last colour of the ramp";
    EXPECT_EQ(square.pixel(200, 10) & 0xFFFFFF, 0u) << "black where no mode draws";
    // With the legend's standard output taken, the legend goes to standard error.
    const TRun withTexels = RunRender(Args({"--error-map", map, "--texels", "-"}));
    // Standard output now carries the texels, and a legend among them would spoil the data for
    // whoever reads it.
    ASSERT_EQ(withTexels.exitCode, 0);
    EXPECT_TRUE(withTexels.err.startsWith("error map: texel distance 0 to 85"));
}

// The subdivided mode: N = 1 writes the perspective frame byte for byte, a
// span longer than every row differs from perspective, and --compare holds
// it against perspective.
TEST_F(CliTest, SubdividedSpansAndTheirComparison) {
    // Returns the raw bytes, so equality covers the header as well as the pixels; a file that
    // cannot be opened gives an empty array.
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString perspective = Path("perspective.ppm");
    ASSERT_EQ(RunRender(Args({"--output", perspective, "--mode", "perspective", "--repeat", "3"})).exitCode, 0);
    // With length 1 each column starts a span and is a perspective column, so the frames agree.
    // With 16, row 104 from 40 to 240 has starts at 40, 56 and so on up to 232, and the columns
    // between are stepped affinely. With 16384 the whole row is one affine span between its two
    // ends.
    const struct {
        const char* span;
        bool equalsPerspective;
    } cases[] = {{"1", true}, {"16", false}, {"16384", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        const QString frame = Path(QStringLiteral("subdivided-%1.ppm").arg(c.span));
        const TRun run = RunRender(Args({"--output", frame, "--mode", "subdivided", "--span", c.span, "--repeat", "3"}));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The comparison works in both directions: lengths above 1 must also differ from
        // perspective, or the test would accept a program that ignores the option.
        EXPECT_EQ(bytes(frame) == bytes(perspective), c.equalsPerspective);
    }
    // Without --span the span length is 16.
    const QString implicit = Path("implicit.ppm");
    ASSERT_EQ(RunRender(Args({"--output", implicit, "--mode", "subdivided", "--repeat", "3"})).exitCode, 0);
    EXPECT_EQ(bytes(implicit), bytes(Path("subdivided-16.ppm")));

    // --compare with it: the page's side by side, affine | subdivided |
    // perspective above their maps; --error-map beside it is the subdivided
    // map alone, on its own scale.
    const QString both = Path("both.png"), subdivided = Path("subdivided.png"), p = Path("p.png"), a = Path("a.png"),
                  map = Path("map.png");
    ASSERT_EQ(RunRender(Args({"--compare", both, "--output", subdivided, "--error-map", map, "--mode", "subdivided",
                              "--span", "64"}))
                  .exitCode,
              0);
    ASSERT_EQ(RunRender(Args({"--output", p, "--mode", "perspective"})).exitCode, 0);
    ASSERT_EQ(RunRender(Args({"--output", a, "--mode", "affine"})).exitCode, 0);
    const QImage image = QImage(both).convertToFormat(QImage::Format_RGB32);
    // Three panels of 400 columns and two rows of panels of 289 rows each: 3 × 400 = 1200 and 2 ×
    // 289 = 578.
    ASSERT_EQ(image.size(), QSize(1200, 578));
    const QImage frames[3] = {QImage(a), QImage(subdivided), QImage(p)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(image.copy(400 * i, 0, 400, 289), frames[i].convertToFormat(QImage::Format_RGB32)) << "frame " << i;
    // The lower left panel belongs to the affine frame and the lower middle one to the subdivided
    // frame. Equal panels would mean that one map had been drawn twice.
    EXPECT_NE(image.copy(400, 289, 400, 289), image.copy(0, 289, 400, 289)) << "two maps, not one twice";
    EXPECT_NE(QImage(map), QImage(p)) << "the map is no copy of the perspective frame";

    // Only --error-map in that mode: the same map, without a side by side.
    const QString alone = Path("alone.png");
    ASSERT_EQ(RunRender(Args({"--error-map", alone, "--mode", "subdivided", "--span", "64"})).exitCode, 0);
    // Asking for the map alone takes a different set of outputs, yet its pixels and its scale must
    // not depend on whether a comparison is written too.
    EXPECT_EQ(QImage(alone), QImage(map));
}

// Draws the frame five times in one process. State carried over from one pass into the next would
// change the bytes against a run with a single pass.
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
    // 1024 is the greatest height the program accepts, so this case also covers the upper end of
    // the range whose first refused value is 1025.
    ASSERT_EQ(RunRender(Args({"--output", frame, "--size", "640x1024"})).exitCode, 0);
    EXPECT_EQ(QImage(frame).size(), QSize(640, 1024));
}


// --- faults ---------------------------------------------------------------

// Everything in a folder: each name with its kind and, for regular files,
// the bytes; symbolic links by their target.
std::map<QString, QByteArray> Snapshot(const QString& path) {
    // An ordered map, so two snapshots can be compared with == whatever order the system lists the
    // folder in. Names that appear, vanish or change their contents all make the comparison fail.
    std::map<QString, QByteArray> entries;
    // Hidden entries are included to find leftover temporary files with a leading dot. System
    // entries are included because FIFOs and links to devices would otherwise not be listed.
    const QFileInfoList infos =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        QByteArray& entry = entries[info.fileName()];
        // Links are sorted out first, because isDir and isFile follow a link and would describe
        // its target. Recording the target also reveals a link that was replaced by a file.
        if (info.isSymLink()) {
            entry = "link to " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            // The contents of a folder are not recorded, so a change inside one goes unnoticed
            // here.
            entry = "folder";
        } else if (info.isFile()) {
            QFile file(info.filePath());
            // A file the tests may not read gets a fixed text, which still differs from the text
            // of a readable one.
            entry = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : QByteArray("unreadable file");
        } else {
            // A FIFO must not be opened here: with nobody at its other end, opening it for reading
            // would wait.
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
    // GIF stores its 16-bit numbers with the low byte first; 130 becomes the bytes 130 and 0.
    const auto word = [&gif](int value) {
        gif.append(static_cast<char>(value & 0xFF));
        gif.append(static_cast<char>(value >> 8));
    };
    word(width);
    word(height);
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end.
    gif.append("\xF6\0\0", 3);  // global palette of 128 colours
    // Entry i is the colour (2i, 255 - 2i, 77), three bytes each; 'M' has the code 77.
    for (int i = 0; i < 128; ++i) {
        gif.append(static_cast<char>(2 * i));
        gif.append(static_cast<char>(255 - 2 * i));
        gif.append('M');
    }
    gif.append(',');
    // The image's left and top position, then its size, equal to that of the whole picture. The
    // zero byte after them means no palette of its own and no interlacing.
    word(0);
    word(0);
    word(width);
    word(height);
    gif.append('\0');
    gif.append('\x07');  // minimum code size 7: clear 128, end 129
    QByteArray codes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The clear code resets the decoder's table, whose next free code is then 130. At most
            // 64 pixels follow, which add fewer than 64 entries, so the codes stay below 194.
            // Codes would grow to nine bits only when the table reaches 256, and then one code
            // would no longer be one byte.
            if ((y * width + x) % 64 == 0) codes.append('\x80');
            codes.append(static_cast<char>((x + y) % 128));
        }
    codes.append('\x81');
    // The data goes into blocks of at most 255 bytes, each behind a byte with its length. For 130
    // × 130 pixels there are 16900 indices, 265 clear codes and the end code, 17166 bytes: 67 full
    // blocks and one of 81.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    // A block of length zero ends the image data, and the semicolon ends the file.
    gif.append('\0');
    gif.append(';');
    return gif;
}

// The 130 x 130 distinct-colour picture in a format, as Qt writes it (GIF by
// hand: Qt reads it but does not write it).
QByteArray EncodedPicture(const QByteArray& format) {
    // 130 is a little more than the 128 a texture needs on each side, so the whole pictures are
    // accepted and a refusal in the tests comes from the damage, not from the size.
    if (format == "gif") return GifPicture(130, 130);
    QImage image(130, 130, QImage::Format_RGB32);
    for (int j = 0; j < 130; ++j)
        for (int i = 0; i < 130; ++i) image.setPixel(i, j, qRgb((2 * i) & 0xFF, (2 * j) & 0xFF, 77));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Fails with the name of the format if Qt has no writer for it, instead of letting an empty
    // picture look like a damaged one.
    EXPECT_TRUE(writer.write(image)) << format.constData();
    return data;
}

// The checksum that PNG keeps for its chunks, worked out bit by bit; speed does not matter for a
// few bytes.
uint32_t Crc32(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // Without the cast a byte above 127 would be extended with ones where char is signed, and
        // would change the upper 24 bits of the sum too.
        crc ^= static_cast<unsigned char>(byte);
        // The subtraction makes a mask without a branch: if the lowest bit is 1 it gives all ones
        // and the polynomial is applied, and if it is 0 it gives 0 and the step is just the shift.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of only its header and end: what a reader sees before the pixels.
QByteArray PngHeaderPicture(uint32_t width, uint32_t height) {
    // PNG stores its numbers with the high byte first: 100000 is 0x000186A0 and becomes 00 01 86
    // A0.
    const auto be32 = [](uint32_t value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (24 - 8 * i));
        return bytes;
    };
    // The length counts the data alone, while the checksum covers the type and the data but not
    // the length.
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(Crc32(type + data));
    };
    // The checksums are right, so a reader gets as far as the claimed size. The explicit lengths 8
    // and 5 take the bytes as counted, including the zeros in the header's last five. The IDAT
    // chunk is empty, so there are no pixels to decode.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5)) + chunk("IDAT", {}) +
           chunk("IEND", {});
}

// The 54 bytes of a BMP's file and information headers, no pixels.
QByteArray BmpHeader(uint32_t width, uint32_t height, uint16_t bits) {
    QByteArray bmp(54, '\0');
    // Writes a number with the low byte first, as BMP stores it, at a fixed position; the 54 bytes
    // are zero where nothing is written.
    const auto le = [&bmp](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The file's length and the position of its pixels are both given as 54, the end of the
    // headers, so the pixels would begin just where the file stops. The next number, 40, is the
    // length of the information header.
    le(2, 54, 4);
    le(10, 54, 4);
    le(14, 40, 4);
    le(18, width, 4);
    le(22, height, 4);
    le(26, 1, 2);
    le(28, bits, 2);
    return bmp;
}

// False also for a short write. QFile buffers, so an error of the device may first show in the
// flush, and leaving that out could leave a damaged fixture unnoticed.
bool WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

#if defined(__SANITIZE_ADDRESS__)
// Tells whether this build uses AddressSanitizer, whose large reserved address range rules out the
// cases that limit the address space. GCC announces it by this macro.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The test is nested because a compiler without it could not
// parse the call, even behind a defined() in the same condition.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Extends the temporary folder with things that get in the way of reading and writing: earlier
// outputs, a full device, a folder and a FIFO with picture names, a folder that cannot be written
// and a picture that cannot be read. Tests take a Snapshot of it and expect the same one after a
// failed run.
class CliFaultTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Readable by an ordinary user, for the cases that run as one.
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        // Plain texts under picture and table names: if a run opened one of them for writing and
        // then failed, the Snapshot would show the text gone.
        ASSERT_TRUE(WriteFile(Path("old.png"), "the previous picture"));
        ASSERT_TRUE(WriteFile(Path("old.txt"), "the previous table"));
        // /dev/full can be opened, but a write to it fails with "No space left on device", so this
        // link gives the error of a full disk without filling one.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Path("full.png")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.png")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
        // Mode 0555 forbids new files in the folder to ordinary users but not to root, so the case
        // that uses it runs the program unprivileged.
        ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
        // Nobody reads from this FIFO. Opening it for writing without waiting then fails at once
        // with "No such device or address", the text one case expects; a plain opening would hang.
        ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo.png")).constData(), 0644), 0);
        // The source, texture-128.png, stays in the folder as well and turns up in the later list
        // of names.
        ASSERT_TRUE(QFile::copy(DistinctTexture(), Path("secret.png")));
        ASSERT_EQ(chmod(QFile::encodeName(Path("secret.png")).constData(), 0), 0);
    }
    // Gives the folder its write permission back, so that the temporary folder can be removed even
    // if a run managed to create something inside.
    void TearDown() override { chmod(QFile::encodeName(Path("locked")).constData(), 0755); }
};

// One run that must fail. The setup says what the child finds besides its arguments; an empty one
// means an ordinary run.
struct TFaultCase {
    const char* name;
    QStringList arguments;
    TChildSetup setup;
    int exitCode;
    QString firstLine;  // the whole message for exit code 1; usage errors go on with the usage
};

// Each case runs the program once in the same prepared folder and demands the status, the message,
// an empty standard output and an unchanged folder. Many cases name a good existing output beside
// the bad one, to show that the good one is not replaced when the run as a whole fails.
TEST_F(CliFaultTest, FaultsExitWithTheirMessageAndChangeNoFile) {
    const QString old = Path("old.png");
    const QString oldText = Path("old.txt");
    const QString prefix = QStringLiteral("texmap-render: ");
    // The name has 32772 characters, far more than Linux allows for one name or for a path, so the
    // system itself refuses it. The message must still repeat it in full.
    const QString longName = Path(QString(32768, QLatin1Char('n')) + QStringLiteral(".png"));
    // The name contains %1 and %2, the place markers of QString::arg. A message built by filling
    // in the name first and other values afterwards would replace them, so the case expects the
    // name unchanged.
    const QString small = Path(QStringLiteral("tex%2ture%1.png"));
    ASSERT_TRUE(QFile::copy(DistinctTexture(64), small));
    // With these corners it is the perspective pass that the message has to name, and with the
    // next list the affine pass, even though --mode asks for perspective there.
    const QStringList perspectiveFails = {"3",    "-1083866586", "-14", "94", "-1427392494", "1136689898",
                                          "-106", "-199",        "1704942939", "172", "2",   "-157"};
    const QStringList affineFails = {"-1759539242", "135", "64", "41", "2", "1", "-3", "-1", "-1", "189", "4", "5"};
    TChildSetup fullStdout, fileSizeLimit, unprivileged, memoryLimit, closedStdout, fewFiles, secondRenameFails;
    // A write to this standard output fails for lack of space, also for a table small enough to
    // sit in a buffer until the end. The program must therefore check its last flush too.
    fullStdout.standardOutputFile = QStringLiteral("/dev/full");
    closedStdout.closeStandardOutput = true;
    // Enough descriptors to start the program but too few for the files of a run, so the failure
    // comes from opening and not from loading.
    fewFiles.openFilesLimit = 12;
    // The case with this setup expects an error for the second output, old.ppm, and still no
    // changed file. What had already been done to the first output, old.png, has to be put back.
    secondRenameFails.environment = {QStringLiteral("LD_PRELOAD=" FAIL_RENAME_PATH),
                                     QStringLiteral("TEXMAP_FAIL_RENAME=2"),
                                     // The sanitizer's runtime need not come first when a library is preloaded.
                                     "ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
    // Names that mislead: a link to itself, a link to standard output.
    ASSERT_TRUE(QFile::link(Path("loop.png"), Path("loop.png")));
    // The link leads to standard output under a picture's name. Used beside --scanlines -, it must
    // count as the same destination, although the two spellings have nothing in common.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/stdout"), Path("so.png")));
    ASSERT_TRUE(WriteFile(Path("old.ppm"), "the previous comparison"));
    // Textures that claim more than they are: a sparse 3 GiB file (in a
    // folder of its own, which the snapshot does not read), a PNG header of
    // 100000 x 100000 pixels, a BMP header of 2^31 - 1 x 2^31 - 1 pixels of
    // 65535 bits.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("big")));
    // On a new folder truncate fails because the file is not there, and open then creates it.
    // close returns 0 for a valid descriptor and -1 for a failed open, so the expression as a
    // whole tells whether the file now exists.
    ASSERT_EQ(truncate(QFile::encodeName(Path("big/huge.png")).constData(), 0) == 0 ||
                  close(open(QFile::encodeName(Path("big/huge.png")).constData(), O_CREAT | O_WRONLY, 0644)) == 0,
              true);
    // Three times 2^30 is 3221225472, the size in the expected message. The constant has the type
    // off_t since the value does not fit in an int. The file has a length but hardly any blocks on
    // the disk.
    ASSERT_EQ(truncate(QFile::encodeName(Path("big/huge.png")).constData(), off_t{3} << 30), 0);
    ASSERT_TRUE(WriteFile(Path("wide.png"), PngHeaderPicture(100000, 100000)));
    // A row of 2147483647 pixels of 65535 bits, padded to four bytes, takes 17591917600772 bytes.
    // Times 2147483647 rows and plus the 54 header bytes this is the number in the message, about
    // 3.8 × 10^22. It exceeds 2^64, so a 64-bit product would wrap to a harmless looking size.
    ASSERT_TRUE(WriteFile(Path("vast.bmp"), BmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF)));
    // At 40x30 the frame as PPM is 3600 bytes of pixels and a short header and fits, while the
    // comparison, three panels wide, has 10800 and does not. So the second picture is the one that
    // fails. Passing the limit also raises SIGXFSZ, whose default action would end the program
    // without a message.
    fileSizeLimit.fileSizeLimit = 8192;
    unprivileged.unprivileged = true;
    // 320 MiB. The texture of 3 GiB must be refused by its size before it is read, since it could
    // not be held under this limit.
    memoryLimit.addressSpaceLimit = rlim_t{320} << 20;

    // A vector, because one more case is added below for builds without the sanitizer. Where the
    // bad text ends in a newline, as "3\n" does, the quoted value runs over to the next line of
    // the message, so the expected first line stops without the closing quote.
    std::vector<TFaultCase> cases = {
        // Writing: the cause, and the file, in every message.
        {"picture on a full disk", Args({"--output", Path("full.png")}), {}, 1,
         prefix + "Cannot write '" + Path("full.png") + "': No space left on device."},
        {"small picture on a full disk", Args({"--output", Path("full.png"), "--size", "40x30"}), {}, 1,
         prefix + "Cannot write '" + Path("full.png") + "': No space left on device."},
        {"table on a full disk", Args({"--scanlines", "/dev/full"}), {}, 1,
         prefix + "Cannot write '/dev/full': No space left on device."},
        {"table on a full standard output", Args({"--scanlines", "-", "--output", old}), fullStdout, 1,
         prefix + "Cannot write standard output: No space left on device."},
        {"small table on a full standard output", Args({"--scanlines", "-", "--size", "40x3"}), fullStdout, 1,
         prefix + "Cannot write standard output: No space left on device."},
        {"help on a full standard output", {"--help"}, fullStdout, 1,
         prefix + "Cannot write standard output: No space left on device."},
        {"file-size limit", Args({"--output", old, "--scanlines", Path("rows.txt")}), fileSizeLimit, 1,
         prefix + "Cannot write '" + old + "': File too large."},
        {"file-size limit on the second picture", Args({"--size", "40x30", "--output", Path("frame.ppm"), "--compare",
                                                         Path("both.ppm"), "--scanlines", oldText}),
         fileSizeLimit, 1, prefix + "Cannot write '" + Path("both.ppm") + "': File too large."},
        {"output is a folder", Args({"--output", Path("folder.png"), "--scanlines", oldText}), {}, 1,
         prefix + "Cannot write '" + Path("folder.png") + "': Is a directory."},
        {"output in a folder without write permission",
         Args({"--output", Path("locked/frame.png"), "--scanlines", Path("rows.txt")}), unprivileged, 1,
         prefix + "Cannot write '" + Path("locked/frame.png") + "': Permission denied."},
        {"output is a FIFO nobody reads", Args({"--output", Path("fifo.png"), "--scanlines", oldText}), {}, 1,
         prefix + "Cannot write '" + Path("fifo.png") + "': No such device or address."},
        {"output in a missing folder", Args({"--output", old, "--scanlines", Path("no/such/rows.txt")}), {}, 1,
         prefix + "Cannot write '" + Path("no/such/rows.txt") + "': No such file or directory."},
        {"name too long", Args({"--output", longName}), {}, 1,
         prefix + "Cannot write '" + longName + "': File name too long."},
        {"output is a symbolic link loop", Args({"--output", Path("loop.png"), "--scanlines", oldText}), {}, 1,
         prefix + "Cannot write '" + Path("loop.png") + "': Too many levels of symbolic links."},
        {"a later rename fails", Args({"--output", old, "--compare", Path("old.ppm"), "--scanlines", oldText}),
         secondRenameFails, 1, prefix + "Cannot write '" + Path("old.ppm") + "': Input/output error."},
        {"table on a closed standard output", Args({"--scanlines", "-", "--output", old}), closedStdout, 1,
         prefix + "Cannot write standard output: it is closed."},
        {"help on a closed standard output", {"--help"}, closedStdout, 1,
         prefix + "Cannot write standard output: it is closed."},
        {"out of file descriptors", Args({"--output", Path("frame.jpg")}), fewFiles, 1,
         prefix + "Cannot open the files a run needs: Too many open files."},
        // Passes: the mode that failed when two run.
        {"perspective pass of --compare", Args({"--compare", old}, perspectiveFails), {}, 1,
         "Floating point division by zero in the perspective pass."},
        {"affine pass of --compare", Args({"--compare", old, "--mode", "perspective"}, affineFails), {}, 1,
         "Invalid floating point operation in the affine pass."},
        // Textures: only a regular file that can be read.
        {"texture is a FIFO", Args({"--texture", Path("fifo.png"), "--output", old}), {}, 2,
         prefix + "Cannot read the texture picture '" + Path("fifo.png") + "': not a regular file."},
        {"texture is a folder", Args({"--texture", Path("folder.png"), "--output", old}), {}, 2,
         prefix + "Cannot read the texture picture '" + Path("folder.png") + "': Is a directory."},
        {"texture is missing", Args({"--texture", Path("none.png")}), {}, 2,
         prefix + "Cannot read the texture picture '" + Path("none.png") + "': No such file or directory."},
        {"texture is unreadable", Args({"--texture", Path("secret.png"), "--output", Path("frame.png")}),
         unprivileged, 2,
         prefix + "Cannot read the texture picture '" + Path("secret.png") + "': Permission denied."},
        {"texture is a device", Args({"--texture", "/dev/zero"}), {}, 2,
         prefix + "Cannot read the texture picture '/dev/zero': not a regular file."},
        {"texture named like a resource", Args({"--texture", ":/texmap/texture.bmp"}), {}, 2,
         prefix + "Cannot read the texture picture ':/texmap/texture.bmp': No such file or directory."},
        {"texture whose header claims 100000x100000", Args({"--texture", Path("wide.png")}), {}, 2,
         prefix + "Cannot read the texture picture '" + Path("wide.png") +
             "': the picture is 100000x100000 pixels; a texture is at most 8192x8192."},
        {"texture whose BMP header needs more than 2^64 bytes", Args({"--texture", Path("vast.bmp")}), {}, 2,
         prefix + "Cannot read the texture picture '" + Path("vast.bmp") +
             "': the BMP data is 54 bytes; its headers need 37778355367029344575538."},
        {"texture of 3 GiB", Args({"--texture", Path("big/huge.png")}), kAddressSanitizer ? TChildSetup{} : memoryLimit,
         2,
         prefix + "Cannot read the texture picture '" + Path("big/huge.png") +
             "': the file is 3221225472 bytes; a texture file is at most 67108864 bytes."},
        {"texture name with place markers", Args({"--texture", small}), {}, 2,
         prefix + "The texture picture '" + small + "' is 64x64 pixels; it must be at least 128x128."},
        // Usage: nothing is clobbered.
        {"one file for two outputs", Args({"--output", old, "--compare", old}), {}, 2,
         prefix + "--output and --compare name the same file '" + old + "'."},
        {"one file by two spellings", Args({"--compare", old, "--scanlines", Path("./old.png")}), {}, 2,
         prefix + "--compare and --scanlines name the same file '" + Path("./old.png") + "'."},
        {"end of options as a value", {"--scanlines", "--", "80", "80", "5", "80", "80", "20", "80", "80", "20", "80",
                                       "80", "5"},
         {}, 2, prefix + "Missing value after '--scanlines'."},
        {"option as a value", Args({"--output", "--compare", old}), {}, 2,
         prefix + "The value of --output, '--compare', starts with '--'."},
        {"option as a value with =", Args({"--scanlines=--rows"}), {}, 2,
         prefix + "The value of --scanlines, '--rows', starts with '--'."},
        {"output linked to standard output beside the table there",
         Args({"--output", Path("so.png"), "--scanlines", "-"}), {}, 2,
         prefix + "--output and --scanlines name the same file '-'."},
        {"repeat with a final newline", Args({"--repeat", "3\n"}), {}, 2, prefix + "--repeat must be 1 to 8, not '3"},
        {"passes with a final newline", Args({"--passes", "1\n"}), {}, 2,
         prefix + "--passes must be 1 to 100000, not '1"},
        {"size with a final newline", Args({"--size", "40x28\n"}), {}, 2,
         prefix + "--size must be WxH with width 1 to 16384 and height 1 to 1024, not '40x28"},
        {"unknown option after a negative value", Args({"--repeat", "-1", "--bogus"}), {}, 2,
         prefix + "Unknown option 'bogus'."},
        {"icon too small for the frame", Args({"--output", Path("frame.ico")}), {}, 2,
         prefix + "--output '" + Path("frame.ico") + "': the ico format holds at most 256x256 pixels, not 400x289."},
        // The learner's instruments.
        {"probe outside the view", Args({"--probe", "400,0", "--output", old}), {}, 2,
         prefix + "--probe must be X,Y inside the 400x289 view (X 0 to 399, Y 0 to 288), not '400,0'."},
        {"probe malformed", Args({"--probe", "1;2", "--output", old}), {}, 2,
         prefix + "--probe must be X,Y inside the 400x289 view (X 0 to 399, Y 0 to 288), not '1;2'."},
        {"texels in a missing folder", Args({"--output", old, "--texels", Path("no/such/texels.txt")}), {}, 1,
         prefix + "Cannot write '" + Path("no/such/texels.txt") + "': No such file or directory."},
        {"texels on a full disk", Args({"--texels", "/dev/full", "--output", old}), {}, 1,
         prefix + "Cannot write '/dev/full': No space left on device."},
        {"error map of an unknown extension", Args({"--output", old, "--error-map", Path("map.xyz")}), {}, 2,
         prefix + "'" + Path("map.xyz") + "' has no picture format Qt can write (use .png, .ppm, .bmp, ...)."},
        {"error map of a failing pass", Args({"--error-map", old, "--texels", oldText}, perspectiveFails), {}, 1,
         "Floating point division by zero in the perspective pass."},
        {"icon too small for the comparison", Args({"--compare", Path("both.ico"), "--size", "100x100"}), {}, 2,
         prefix + "--compare '" + Path("both.ico") + "': the ico format holds at most 256x256 pixels, not 300x100."},
    };
    // The largest frame, 16384x1024, is combined with a comparison three times as wide, 49152
    // columns. That does not fit in the limit, and the program has to end with a message rather
    // than a crash.
    if (!kAddressSanitizer) {
        // The sanitizer's shadow memory does not fit in a limited address space.
        cases.push_back({"out of memory", Args({"--size", "16384x1024", "--compare", Path("both.png"), "--output", old}),
                         memoryLimit, 1, prefix + "Not enough memory."});
    }

    // Taken once, after all the preparation. A case that changes a file makes the cases after it
    // fail as well, so the first failure is the one to look at.
    const std::map<QString, QByteArray> before = Snapshot(dir_.path());
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunRender(c.arguments, c.setup);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The program writes its messages in the locale's encoding, so they are decoded the same
        // way before they are compared.
        const QString err = QString::fromLocal8Bit(run.err);
        if (c.exitCode == 1) {
            // The whole of standard error is compared, so a second line, such as a warning from a
            // library, is a failure too.
            EXPECT_EQ(err.toStdString(), (c.firstLine + '\n').toStdString());
        } else {
            EXPECT_EQ(err.section('\n', 0, 0).toStdString(), c.firstLine.toStdString());
        }
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(Snapshot(dir_.path()) == before) << "files changed";
        // Looks in the working folder, which the child shares with the tests: the case that gives
        // "--" where a file name belongs must not have written a file of that name.
        EXPECT_FALSE(QFile::exists(QStringLiteral("--")));
    }
}

// The success side of the cases above: outputs that already exist are replaced completely, the
// picture through a symbolic link and the table directly.
TEST_F(CliFaultTest, OutputsThatExistAreReplacedWhole) {
    // Written through the symbolic link, replacing the file it names.
    ASSERT_TRUE(QFile::link(Path("old.png"), Path("link.png")));
    const TRun run = RunRender(Args({"--output", Path("link.png"), "--scanlines", Path("old.txt")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Replacing a file by renaming another over the link's own name would destroy the link, so the
    // target has to be found first.
    EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
    EXPECT_EQ(QImage(Path("old.png")).size(), QSize(400, 289));
    const TRun rows = RunRender(Args({"--scanlines", "-"}));
    QFile text(Path("old.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), rows.out);
    // No temporary file stays beside them.
    const QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The whole list of names is compared, so a file left over under any name is noticed. The
    // System filter keeps the FIFO and the link to /dev/full in the list; folders are not part of
    // it.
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
    // Filled first and run afterwards, so that all the files exist before the first process
    // starts.
    std::vector<TCase> cases;
    for (const QByteArray format : {"png", "bmp", "gif", "jpg", "ppm", "pgm", "pbm", "xbm", "xpm", "ico", "cur"}) {
        const QByteArray whole = EncodedPicture(format);
        // Makes sure that there is enough data for the two ways of cutting to leave a damaged
        // picture and not an empty file.
        ASSERT_GT(whole.size(), 16) << format.constData();
        // The text formats end with a newline after their data.
        const QByteArray data = format == "xbm" || format == "xpm" ? whole.trimmed() : whole;
        // The whole picture is the control: it shows that the format is accepted undamaged, so the
        // refusals of the other two variants can be put down to the cut. The last byte is taken
        // from the data without its final newline, since losing just a newline would do no damage.
        const struct {
            const char* cut;
            QByteArray data;
            int exitCode;
        } variants[] = {{"whole", whole, 0}, {"half", whole.left(whole.size() / 2), 2},
                        {"last byte", data.chopped(1), 2}};
        for (const auto& variant : variants) {
            // The cut's name has a blank, which becomes a hyphen: "last byte" of png gives
            // png-last-byte.png.
            const QString path = Path(QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(variant.cut).replace(' ', '-'),
                                                                     QString::fromLatin1(format), QString::fromLatin1(format)));
            ASSERT_TRUE(WriteFile(path, variant.data));
            cases.push_back({QStringLiteral("%1 %2").arg(QString::fromLatin1(format), QString::fromLatin1(variant.cut)),
                             path, variant.exitCode});
        }
    }
    // All at once: under valgrind each run takes seconds.
    std::vector<std::unique_ptr<QProcess>> processes;
    // Eleven formats in three variants are 33 processes running side by side. The view of 40x30
    // keeps each table to at most 30 lines, which fit in a pipe until Finish gets round to reading
    // it.
    for (const TCase& c : cases)
        processes.push_back(StartRender(Args({"--texture", c.path, "--scanlines", "-", "--size", "40x30"}), {},
                                        UnderValgrind()));
    // The programs may already be running here. That does no harm to the comparison, because the
    // pictures were written before and these runs have no file among their outputs.
    const std::map<QString, QByteArray> before = Snapshot(dir_.path());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        // The process at an index belongs to the case at the same index; both vectors were filled
        // in the same order.
        const TRun run = Finish(*processes[i]);
        EXPECT_EQ(run.exitCode, cases[i].exitCode) << run.err.toStdString();
        if (cases[i].exitCode == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_FALSE(run.out.isEmpty());
        } else {
            const QString expected = "texmap-render: Cannot read the texture picture '" + cases[i].path + "': ";
            EXPECT_TRUE(QString::fromLocal8Bit(run.err).startsWith(expected)) << run.err.toStdString();
            // One newline means one line: neither the usage text, which a refused texture does not
            // get, nor warnings from the picture libraries may appear.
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
        // The table has to be longer than the pipe's buffer, or the program could write it in one
        // go and finish before the signal arrives.
        fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
        const std::map<QString, QByteArray> before = Snapshot(dir_.path());
        TChildSetup setup;
        setup.standardOutputFd = pipeFds[1];
        // Corners of ±1000 at depth 5 project to ±2000 around the centre, so the polygon covers
        // the view and the table has a line for each of the 1024 rows. That is far more than the
        // 4096 bytes the pipe takes.
        const auto process = StartRender(
            Args({"--output", Path("old.png"), "--compare", Path("both.png"), "--scanlines", "-", "--size", "400x1024"},
                 {"-1000", "1000", "5", "1000", "1000", "5", "1000", "-1000", "5", "-1000", "-1000", "5"}),
            setup);
        ASSERT_TRUE(process->waitForStarted());
        // The child has its own copy by now. If this one stayed open, the read below would wait
        // forever should the program end without writing.
        close(pipeFds[1]);
        char first = 0;
        // The read returns when the first byte arrives, which is the proof that the writing has
        // begun. The byte is the row number 0 at the start of the table.
        ASSERT_EQ(read(pipeFds[0], &first, 1), 1) << "no output before the end";
        EXPECT_EQ(first, '0');
        kill(static_cast<pid_t>(process->processId()), signal);
        EXPECT_TRUE(process->waitForFinished(300000));
        // The read end stays open until the program is gone. Closing it earlier would end the
        // program's write with SIGPIPE or an error, and the test would no longer show what the
        // signal does.
        close(pipeFds[0]);
        // Qt reports an end by a signal as CrashExit with the signal's number as the exit code.
        // The program therefore has to clean up and then still die of the signal, so that a
        // calling shell can see the cause; an ordinary exit would fail here.
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process->exitCode(), signal);
        EXPECT_TRUE(process->readAllStandardError().isEmpty());
        EXPECT_TRUE(Snapshot(dir_.path()) == before) << "files changed";
    }
}
// An empty array stands for a file that cannot be opened, which the comparisons with known
// contents then report.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file named by raw bytes, which QFile would decode.
QByteArray ReadRawName(const QString& folder, const QByteArray& name) {
    // The folder's name is encoded by Qt and the file's name is appended as it is, so a byte such
    // as 0xE9, which is not valid UTF-8 by itself, reaches the system unchanged.
    const int fd = open((QFile::encodeName(folder) + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
    QByteArray bytes;
    if (fd < 0) return bytes;
    char buffer[65536];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
    close(fd);
    return bytes;
}

// Where each output lands, by what its name leads to: a stream written where
// it is, a file replaced whole with what it may keep of its metadata, a name
// taken as the bytes it is. Each case starts in a folder of its own.
TEST(CliOutputTest, OutputsGoWhereTheirNamesLead) {
    // The reference for the cases below, taken from an ordinary run: wherever the table is sent,
    // its bytes have to be these.
    const QByteArray table = RunRender(Args({"--scanlines", "-"})).out;
    ASSERT_FALSE(table.isEmpty());
    // Only a privileged process may give a file to another user, so the case about the owner has
    // two forms.
    const bool root = getuid() == 0;
    // A case prepares its folder, runs with raw arguments and checks the result through its own
    // functions. The lambdas refer to the locals above by reference, so those must be declared
    // before the table of cases and outlive it.
    struct TCase {
        const char* name;
        std::function<void(const QString& folder)> prepare;
        std::vector<QByteArray> arguments;
        bool appendToLog;  // standard output appends to log.txt
        std::function<void(const QString& folder, const TRun& run)> check;
    };
    const auto isFrame = [](const QString& path) { return QImage(path).size() == QSize(400, 289); };
    // Returns the permission bits with set-user-ID, set-group-ID and the sticky bit, or 0 for a
    // file that is not there, which none of the expected modes equals.
    const auto mode = [](const QString& path) {
        struct stat status {};
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    // The mode is set by chmod after writing, because the mode of a newly created file is reduced
    // by the umask.
    const auto writeMode = [](const QString& path, mode_t bits) {
        ASSERT_TRUE(WriteFile(path, "the previous picture"));
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), bits), 0);
    };
    // 251 letters and ".png" make 255 bytes, the most that Linux file systems usually allow. A
    // temporary file named by adding something to this name would be too long, so the temporary
    // name has to be formed in another way.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".png");
    const std::vector<TCase> cases = {
        {"the table to /dev/stdout appends to the caller's log", [](const QString&) {}, {"--scanlines", "/dev/stdout"},
         true,
         [&](const QString& folder, const TRun&) { EXPECT_EQ(ReadBytes(folder + "/log.txt"), "keep\n" + table); }},
        {"a link to /dev/stderr is standard error",
         [](const QString& folder) { ASSERT_TRUE(QFile::link("/dev/stderr", folder + "/err.txt")); },
         {"--scanlines", "err.txt"}, false,
         [&](const QString& folder, const TRun& run) {
             // The table arrives on standard error in full and nothing is mixed in, and the link
             // itself is not replaced by a file.
             EXPECT_EQ(run.err, table);
             EXPECT_TRUE(QFileInfo(folder + "/err.txt").isSymLink());
         }},
        {"a Latin-1 name is that file, not its lossy spelling",
         [](const QString& folder) { ASSERT_TRUE(WriteFile(folder + QString::fromUtf8("/fr\uFFFD.png"), "unrelated")); },
         {"--output", "fr\xE9.png"}, false,
         [&](const QString& folder, const TRun&) {
             // U+FFFD is what a decoder puts in place of a byte it cannot read. If the program
             // decoded the name and encoded it again, it would overwrite this unrelated file.
             EXPECT_EQ(ReadBytes(folder + QString::fromUtf8("/fr\uFFFD.png")), "unrelated");
             QImage frame;
             EXPECT_TRUE(frame.loadFromData(ReadRawName(folder, "fr\xE9.png")));
             EXPECT_EQ(frame.size(), QSize(400, 289));
         }},
        {"a Latin-1 texture name",
         [](const QString& folder) {
             // Qt can copy the resource only to a name it can express, so the file gets a plain
             // name first and the system's rename then gives it the raw one.
             ASSERT_TRUE(QFile::copy(":/texmap/texture.bmp", folder + "/texture.bmp"));
             ASSERT_EQ(rename(QFile::encodeName(folder + "/texture.bmp").constData(),
                              (QFile::encodeName(folder) + "/t\xE9.bmp").constData()),
                       0);
         },
         {"--texture", "t\xE9.bmp", "--scanlines", "-"}, false,
         [&](const QString&, const TRun& run) { EXPECT_EQ(run.out, table); }},
        {"two Latin-1 names are two files", [](const QString&) {},
         {"--output", "caf\xE9.png", "--compare", "caf\xE8.png"}, false,
         [&](const QString& folder, const TRun&) {
             // Decoded as UTF-8 the two names would both end in the same replacement character and
             // look like one file. The sizes show which output went to which name: 400 columns for
             // the frame and 1200 for the comparison.
             EXPECT_EQ(QImage::fromData(ReadRawName(folder, "caf\xE9.png")).size(),
                       QSize(400, 289));
             EXPECT_EQ(QImage::fromData(ReadRawName(folder, "caf\xE8.png")).size(),
                       QSize(1200, 289));
         }},
        {"a 255-byte name is replaced", [&](const QString& folder) { ASSERT_TRUE(WriteFile(folder + "/" + longName, "old")); },
         {"--output", longName.toUtf8()}, false,
         [&](const QString& folder, const TRun&) { EXPECT_TRUE(isFrame(folder + "/" + longName)); }},
        {"a read-only file stays read-only", [&](const QString& folder) { writeMode(folder + "/ro.png", 0444); },
         {"--output", "ro.png"}, false,
         [&](const QString& folder, const TRun&) {
             EXPECT_TRUE(isFrame(folder + "/ro.png"));
             // Replacing a file needs write permission for its folder and not for the file, so a
             // read-only picture can be replaced. The new file has to take over its mode 0444.
             EXPECT_EQ(mode(folder + "/ro.png"), 0444u);
         }},
        {"set-user-ID and set-group-ID are not kept", [&](const QString& folder) { writeMode(folder + "/su.png", 06751); },
         {"--output", "su.png"}, false,
         [&](const QString& folder, const TRun&) {
             EXPECT_TRUE(isFrame(folder + "/su.png"));
             // Of 06751 the leading 6, set-user-ID and set-group-ID, is dropped and 0751 is kept:
             // new contents should not inherit the right to run as someone else.
             EXPECT_EQ(mode(folder + "/su.png"), 0751u);
         }},
        {"owner and group are kept where the writer may set them",
         [&](const QString& folder) {
             writeMode(folder + "/owned.png", 0640);
             if (root) {
                 // As root the file is given to another user before the run. Without root it
                 // already belongs to the user who runs the tests, and the checks then compare
                 // with that user.
                 ASSERT_EQ(chown(QFile::encodeName(folder + "/owned.png").constData(), 65534, 65534), 0);
             }
         },
         {"--output", "owned.png"}, false,
         [&](const QString& folder, const TRun&) {
             EXPECT_TRUE(isFrame(folder + "/owned.png"));
             struct stat status {};
             ASSERT_EQ(stat(QFile::encodeName(folder + "/owned.png").constData(), &status), 0);
             EXPECT_EQ(status.st_uid, root ? 65534u : getuid());
             EXPECT_EQ(status.st_gid, root ? 65534u : getgid());
             // The mode has to hold after the owner was set as well, and 0640 also differs from
             // the usual mode of a new file.
             EXPECT_EQ(status.st_mode & 07777, 0640u);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per turn, deleted at the end of it, so the names that one case leaves
        // cannot meet those of the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        c.prepare(dir.path());
        int log = -1;
        if (c.appendToLog) {
            ASSERT_TRUE(WriteFile(dir.filePath("log.txt"), "keep\n"));
            // Opened for appending behind a line that is already there. A program that opened
            // /dev/stdout as a file and truncated it would lose "keep"; one that writes to the
            // stream it was given adds its table behind it.
            log = open(QFile::encodeName(dir.filePath("log.txt")).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(log, 0);
        }
        const TRun run = RunRenderBytes(c.arguments, dir.path(), {}, log);
        if (log >= 0) close(log);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        c.check(dir.path(), run);
        // Nothing but what was named: no temporary file or kept copy stays.
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(".texmap-")) << name.toStdString();
    }
}

// Signals the caller ignores (SIGHUP under nohup, SIGINT for a background
// job) stay ignored while the outputs are written: sent again and again
// until the run ends, none of them ends it.
TEST_F(CliFaultTest, IgnoredSignalsStayIgnoredWhileWriting) {
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TChildSetup setup;
        setup.ignoreHangUp = signal == SIGHUP;
        // A large frame and its comparison, so that encoding and writing take long enough for many
        // signals to arrive.
        const QStringList arguments =
            Args({"--output", Path("frame.png"), "--compare", Path("both.png"), "--size", "4000x1024"});
        std::unique_ptr<QProcess> process;
        if (signal == SIGHUP) {
            process = StartRender(arguments, setup);
        } else {
            // The shell ignores SIGINT for what it starts, as for a background job.
            process = std::make_unique<QProcess>();
            // In sh -c the argument after the script becomes $0, here the program's path, and the
            // rest become "$@". exec replaces the shell without a new process, so the process ID
            // that QProcess knows is the program's and the signals reach it. The ignored SIGINT
            // survives the exec.
            process->start("/bin/sh", QStringList{"-c", "trap '' INT; exec \"$0\" \"$@\"", TEXMAP_RENDER_PATH} + arguments);
        }
        ASSERT_TRUE(process->waitForStarted());
        const pid_t pid = static_cast<pid_t>(process->processId());
        int sent = 0;
        // Waits up to two milliseconds at a time; a timeout returns false and another signal is
        // sent. In this way the signals are spread over the whole run, whatever the program is
        // doing at the moment.
        while (!process->waitForFinished(2)) {
            kill(pid, signal);
            ++sent;
        }
        // Makes sure that the run was long enough to be hit; a program that finished at once would
        // pass the other checks without having been tested.
        EXPECT_GT(sent, 10);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        EXPECT_EQ(QImage(Path("frame.png")).size(), QSize(4000, 1024));
        EXPECT_EQ(QImage(Path("both.png")).size(), QSize(12000, 1024));
        // Removed so that the second round cannot pass on the pictures of the first.
        QFile::remove(Path("frame.png"));
        QFile::remove(Path("both.png"));
    }
}

// Under a locale whose encoding is not UTF-8 the system's error text comes
// in that encoding, and file names as the bytes they are.
TEST(CliLocaleTest, MessagesAreInTheLocalesEncoding) {
    // The C library's Turkish texts come with Debian's libc-l10n.
    if (!QFile::exists(QStringLiteral("/usr/share/locale/tr/LC_MESSAGES/libc.mo")))
        GTEST_SKIP() << "the C library's Turkish messages are not installed (libc-l10n)";
    // The locale is built into a folder of its own, so the test neither needs it installed nor
    // changes the system.
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    QProcess localedef;
    localedef.start("localedef", {"-i", "tr_TR", "-f", "ISO-8859-9", locales.filePath("tr_TR.ISO-8859-9")});
    // The tool may be absent or unable to build the locale; the test is then skipped, because that
    // says nothing about the renderer.
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
        GTEST_SKIP() << "localedef cannot make tr_TR.ISO-8859-9 (the locales package is missing)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // LOCPATH makes the C library look for locales in the new folder first, and LC_ALL selects the
    // one that was built there.
    const std::vector<QByteArray> environment = {"LOCPATH=" + QFile::encodeName(locales.path()),
                                                 "LC_ALL=tr_TR.ISO-8859-9", "LANGUAGE="};
    // The texture does not exist, so the message combines the file's name with the system's error
    // text. The bytes 0xFD and 0xE9 have to come back as they were given, and the Turkish text in
    // ISO-8859-9 beside them.
    const TRun run = RunRenderBytes({"--texture", "d\xFD\xE9.png"}, dir.path(), environment);
    EXPECT_EQ(run.exitCode, 2);
    // "No such file or directory" in Turkish, in ISO-8859-9 (\xF6 is o with diaeresis).
    EXPECT_EQ(run.err.left(run.err.indexOf('\n') + 1).toStdString(),
              "texmap-render: Cannot read the texture picture 'd\xFD\xE9.png': B\xF6yle bir dosya ya da dizin yok.\n");
}

// A full disk says so every time, with no word from the picture libraries:
// a 64 KiB file system of its own, as root can mount one.
TEST(CliFullDiskTest, AFullDiskSaysNoSpaceLeftOnDevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray where = QFile::encodeName(dir.path());
    // Mounting needs root and may be forbidden even then, for example in a container; the test is
    // skipped in that case.
    if (getuid() != 0 || mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Filled to the last block, so that even a small picture does not fit.
    {
        const int filler = open((where + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(filler, 0);
        const QByteArray block(4096, 'f');
        // Writes whole blocks of 4096 bytes until one fails. 64 KiB hold sixteen of them at most,
        // so the loop is short.
        while (write(filler, block.constData(), block.size()) > 0) {
        }
        // The loop must have ended because the file system is full and not for another reason.
        // errno is read before close, which could change it.
        EXPECT_EQ(errno, ENOSPC);
        close(filler);
    }
    for (const char* name : {"frame.png", "frame.jpg", "frame.bmp"}) {
        // Several runs for each format: the picture libraries report a failed write in different
        // ways, and the message must not depend on which of them notices it or when.
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(name);
            const QString path = dir.filePath(QString::fromLatin1(name));
            const TRun result = RunRender(Args({"--output", path, "--size", "1000x1000"}));
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err.toStdString(), ("texmap-render: Cannot write '" + path + "': No space left on device.\n").toStdString());
            // The filler is the only entry left, so neither a part of the picture nor a temporary
            // file remains on the full disk.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"filler"});
        }
    }
    // The small file system has to be unmounted before dir goes out of scope, since a folder with
    // something mounted on it cannot be removed.
    EXPECT_EQ(umount(where.constData()), 0);
}
}  // namespace

// The tests bring their own main, because Qt needs an application object for its process and
// plugin handling. It is created first and lives until the last test has ended.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // googletest has already taken its own options out of the arguments; the result is 0 when no
    // test failed and 1 otherwise.
    return RUN_ALL_TESTS();
}
