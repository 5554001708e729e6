// The window in a real X session (run under xvfb-run, with or without the
// openbox window manager, at several depths): it opens centred with its
// frame, its title reaches the mode's title, the X server shows the frame,
// it has the keyboard, and gets it back from a message box, every exposure
// runs a pass, and closing it from the window system ends it
// cleanly; on a display Qt cannot paint on, it says so and ends with 1.
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

#include "error_report.h"
#include "grey_display.h"
#include "image_view.h"
#include "screen_placement.h"
#include "texture_form.h"
#include "view.h"

using namespace texmap;

namespace {

const QString kAffineTitle = QStringLiteral("Perspective Texture Mapping Test: AFFINE (LINEAR)");
const QString kPerspectiveTitle = QStringLiteral("Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)");
constexpr int kTimeout = 10000;

struct TReport {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

bool WindowManagerRuns() { return !qEnvironmentVariableIsEmpty("TEXMAP_WINDOW_MANAGER"); }

// Whether main chose the grey-scale visual of an 8-bit display, as the program does.
bool greyVisual = false;

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A shown window's outer frame as the window system tells it now (the
// widget's own keeps the last one it heard of until it moves).
QRect Outer(const QWidget* window) { return window->windowHandle()->frameGeometry(); }

// Where a window's outer frame belongs: centred on its screen.
QPoint CentreOf(const QWidget* window) { return CentredPosition(window->screen()->geometry(), Outer(window).size()); }

// The window that the X server sends keystrokes to.
xcb_window_t KeyboardFocus() {
    xcb_connection_t* connection = Connection();
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    return reply != nullptr ? reply->focus : xcb_window_t(XCB_NONE);
}

// Counts the exposures of a window.
class TExposureCounter : public QObject {
public:
    explicit TExposureCounter(QWindow* window) : window_(window) { window->installEventFilter(this); }
    int Count() const { return count_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) ++count_;
        return false;
    }

private:
    QWindow* window_;
    int count_ = 0;
};

// The grey levels that the window's colour map shows for the pixel values
// 0, 64, 128 and 255.
QList<int> ShownGreys(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const auto id = xcb_window_t(window->winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr), &std::free);
    if (attributes == nullptr) return {};
    const uint32_t pixels[] = {0, 64, 128, 255};
    const std::unique_ptr<xcb_query_colors_reply_t, decltype(&std::free)> colours(
        xcb_query_colors_reply(connection, xcb_query_colors(connection, attributes->colormap, 4, pixels), nullptr),
        &std::free);
    if (colours == nullptr) return {};
    QList<int> greys;
    const xcb_rgb_t* rgb = xcb_query_colors_colors(colours.get());
    for (int i = 0; i < xcb_query_colors_colors_length(colours.get()); ++i)
        greys << (rgb[i].red == rgb[i].green && rgb[i].green == rgb[i].blue ? rgb[i].red / 257 : -1);
    return greys;
}

}  // namespace

class TX11SmokeTest : public QObject {
    Q_OBJECT

private:
    TMessageShower realShower_ = MessageShower();
    std::vector<TReport> reports_;

    void ShowAndWaitForFirstPass() {
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1, kTimeout));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(), kAffineTitle, kTimeout);
    }

private slots:
    // openbox announces itself before it manages windows: under load a
    // window mapped in between can stay unframed, and its map request can
    // even go unanswered for good while openbox still runs. A window that it
    // has framed tells it is ready, so the probe asks again until it is.
    void initTestCase() {
        if (!WindowManagerRuns()) return;
        QWindow probe;  // nothing painted: on any display
        probe.resize(50, 50);
        bool framed = false;
        for (int attempt = 0; attempt < 6 && !framed; ++attempt) {
            probe.show();
            framed = QTest::qWaitFor(
                [&] { return probe.isExposed() && probe.frameGeometry().height() > probe.height(); }, kTimeout / 2);
            if (!framed) probe.hide();
        }
        QVERIFY2(framed, "openbox framed no window");
    }

    void init() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        reports_.clear();
        MessageShower() = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            reports_.push_back({icon, title, text});
        };
    }

    void cleanup() {
        delete Form1;
        ForgetReportedFailure();
        MessageShower() = realShower_;
    }

    void opensDrawsAndClosesCleanly() {
        new TForm1;
        ShowAndWaitForFirstPass();

        // What the X server shows in the render view is the frame.
        const QImage& frame = Form1->Image2->Picture();
        const QPoint origin = Form1->Image2->mapToGlobal(QPoint(0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(
            Form1->screen()->grabWindow(0, origin.x(), origin.y(), 400, 289).toImage().convertToFormat(
                QImage::Format_RGB32) == frame,
            kTimeout);

        const QString screenshot = qEnvironmentVariable("TEXMAP_SCREENSHOT");
        if (!screenshot.isEmpty()) {
            const QRect outer = Form1->frameGeometry();
            QVERIFY(Form1->screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).save(screenshot));
        }

        // The close button's way, a close request from the window system,
        // ends the application's event loop as it does the program's.
        QTimer::singleShot(0, Form1, [] { Form1->windowHandle()->close(); });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(kTimeout);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
        delete Form1;
        QVERIFY(Form1 == nullptr);
        QVERIFY(BackBuffer == nullptr);
        QVERIFY(reports_.empty());
    }

    // The outer frame, title bar included, is centred once the window
    // manager has put it on; without one the frame is the client area.
    void centredWithItsFrame() {
        new TForm1;
        ShowAndWaitForFirstPass();
        // A busy window manager may frame the window after its first exposure.
        if (WindowManagerRuns())
            QTRY_VERIFY_WITH_TIMEOUT(Outer(Form1).height() > Form1->height(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(Outer(Form1).topLeft(), CentreOf(Form1), kTimeout);
    }

    // The colour-depth notice in its real box, centred with its frame too.
    void noticeCentredWithItsFrame() {
        MessageShower() = realShower_;
        QPoint shownAt, centre;
        QString text;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) return;
            // The box is closed either way; the comparison below tells.
            (void)QTest::qWaitFor(
                [&] { return box->windowHandle()->isExposed() && Outer(box).topLeft() == CentreOf(box); },
                kTimeout);
            shownAt = Outer(box).topLeft();
            centre = CentreOf(box);
            if (auto* messageBox = qobject_cast<QMessageBox*>(box)) text = messageBox->text();
            box->close();
        });
        CheckColourDepth(15);
        QCOMPARE(text, QStringLiteral("This program runs best in 16bit colour or higher"));
        QCOMPARE(shownAt, centre);
    }

    // The window takes the keyboard when it opens; a report's box takes it
    // while shown, and the window gets it back once the box is closed:
    // from the window manager, or, without one, by asking for it. The box
    // is the real one, in the window's look: its button has no icon.
    void keyboardGoesToTheWindowAndBackFromABox() {
        new TForm1;
        ShowAndWaitForFirstPass();
        const auto window = xcb_window_t(Form1->winId());
        QTRY_COMPARE_WITH_TIMEOUT(KeyboardFocus(), window, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kTimeout);

        const auto box = MakeMessageBox(QMessageBox::Critical, ApplicationTitle(),
                                        QStringLiteral("'x' is not a valid integer value."));
        QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
        bool boxHadKeyboard = false;
        QTimer::singleShot(0, box.get(), [&] {
            boxHadKeyboard = QTest::qWaitFor(
                [&] {
                    return box->windowHandle() != nullptr && box->windowHandle()->isExposed() &&
                           KeyboardFocus() == xcb_window_t(box->winId());
                },
                kTimeout);
            box->button(QMessageBox::Ok)->click();
        });
        QTimer guard;  // the box closes either way; the checks below tell
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, box.get(), [&] { box->reject(); });
        guard.start(3 * kTimeout);
        box->exec();
        QVERIFY(boxHadKeyboard);
        QTRY_COMPARE_WITH_TIMEOUT(KeyboardFocus(), window, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kTimeout);
    }

    // Every exposure of the client area repaints the window and so runs a
    // pass over the current inputs, here a new mode that no button press
    // has drawn yet; never more passes than exposures.
    void exposureRunsAPass_data() {
        QTest::addColumn<QString>("exposure");
        QTest::newRow("unmapped and mapped") << "map";
        QTest::newRow("covered and uncovered") << "cover";
        QTest::newRow("minimised and restored") << "minimise";
    }

    void exposureRunsAPass() {
        QFETCH(QString, exposure);
        if (exposure == QLatin1String("minimise") && !WindowManagerRuns())
            QSKIP("minimising needs a window manager");
        new TForm1;
        ShowAndWaitForFirstPass();
        QWindow* window = Form1->windowHandle();
        const QImage affine = Form1->Image2->Picture().copy();
        // A busy window manager may still be exposing the window from its
        // showing (framing it late, say), and such an exposure draws the new
        // mode too. The mode change counts only when it waited undrawn with
        // no exposure; otherwise affine is drawn again and the mode changed again.
        bool waitedUndrawn = false;
        for (int attempt = 0; attempt < 5 && !waitedUndrawn; ++attempt) {
            Form1->RadioButton1->setChecked(true);
            QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
            QCOMPARE(Form1->windowTitle(), kAffineTitle);
            const TExposureCounter stray(window);
            Form1->RadioButton2->setChecked(true);
            QTest::qWait(100);
            waitedUndrawn = stray.Count() == 0;
            if (waitedUndrawn) QCOMPARE(Form1->windowTitle(), kAffineTitle);
        }
        QVERIFY2(waitedUndrawn, "the window kept being exposed");
        QCOMPARE(Form1->Image2->Picture(), affine);
        const TExposureCounter exposures(window);
        const int passesBefore = PassesStarted();

        if (exposure == QLatin1String("map")) {
            xcb_unmap_window(Connection(), xcb_window_t(Form1->winId()));
            xcb_flush(Connection());
            QTRY_VERIFY_WITH_TIMEOUT(!window->isExposed(), kTimeout);
            xcb_map_window(Connection(), xcb_window_t(Form1->winId()));
            xcb_flush(Connection());
        } else if (exposure == QLatin1String("cover")) {
            QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            cover.setGeometry(Form1->geometry());
            cover.show();
            QVERIFY(QTest::qWaitForWindowExposed(&cover, kTimeout));
            QTest::qWait(100);
            QCOMPARE(Form1->windowTitle(), kAffineTitle);
        } else {
            Form1->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!window->isExposed(), kTimeout);
            Form1->showNormal();
        }
        QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(), kPerspectiveTitle, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), kTimeout);
        const QImage perspective = Form1->Image2->Picture().copy();
        QVERIFY(perspective != affine);

        QTest::qWait(300);
        const int passes = PassesStarted() - passesBefore;
        QVERIFY2(passes >= 1 && passes <= exposures.Count(),
                 qPrintable(QStringLiteral("%1 passes, %2 exposures").arg(passes).arg(exposures.Count())));
        QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
        QCOMPARE(Form1->Image2->Picture(), perspective);  // the exposure drew the current inputs
        QVERIFY(reports_.empty());
    }

    // An exposure whose pass fails is reported once, as a repaint is.
    void failingExposureReportedOnce() {
        new TForm1;
        ShowAndWaitForFirstPass();
        Form1->Edit5->setText(QStringLiteral("x"));
        for (int i = 0; i < 2; ++i) {
            xcb_unmap_window(Connection(), xcb_window_t(Form1->winId()));
            xcb_flush(Connection());
            QTRY_VERIFY_WITH_TIMEOUT(!Form1->windowHandle()->isExposed(), kTimeout);
            const int passes = PassesStarted();
            xcb_map_window(Connection(), xcb_window_t(Form1->winId()));
            xcb_flush(Connection());
            QTRY_VERIFY_WITH_TIMEOUT(PassesStarted() > passes, kTimeout);
            QTRY_COMPARE_WITH_TIMEOUT(reports_.size(), std::size_t(1), kTimeout);
        }
        QTest::qWait(200);  // a second report would have been queued by now
        QCOMPARE(reports_.size(), std::size_t(1));
        QCOMPARE(reports_[0].text, QStringLiteral("'x' is not a valid integer value."));
    }

    // The program from start to end on this display, whatever its depth:
    // the notice below 16 bits a pixel, before the window; then either the
    // window, drawn and closed with exit code 0 (in grey on an 8-bit
    // display), or, where Qt cannot paint, a message that says so and exit
    // code 1, never a crash.
    void startsOnThisDisplay() {
        const int depth = QGuiApplication::primaryScreen()->depth();
        const bool paintable = ScreenCanBePaintedOn();
        QCOMPARE(paintable, depth != 8 || greyVisual);
        bool windowHiddenAtNotice = false;
        MessageShower() = [&](QMessageBox::Icon icon, const QString& title, const QString& text) {
            if (icon == QMessageBox::Information) windowHiddenAtNotice = Form1 != nullptr && !Form1->isVisible();
            reports_.push_back({icon, title, text});
        };
        QList<int> greys;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&greys] {
            if (Form1 != nullptr && Form1->isVisible() && Form1->windowTitle() == kAffineTitle) {
                greys = ShownGreys(Form1);
                Form1->close();
            }
        });
        poll.start(50);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
        guard.start(kTimeout);

        const int exitCode = RunMainWindow();
        QVERIFY(Form1 == nullptr);
        QCOMPARE(exitCode, paintable ? 0 : 1);
        if (greyVisual) QCOMPARE(greys, QList<int>({0, 64, 128, 255}));
        std::size_t next = 0;
        if (depth < 16) {
            QVERIFY(reports_.size() > next);
            QCOMPARE(reports_[next].icon, QMessageBox::Information);
            QCOMPARE(reports_[next].text, QStringLiteral("This program runs best in 16bit colour or higher"));
            QVERIFY(windowHiddenAtNotice);
            ++next;
        }
        if (!paintable) {
            QVERIFY(reports_.size() > next);
            QCOMPARE(reports_[next].icon, QMessageBox::Critical);
            QCOMPARE(reports_[next].title, ApplicationTitle());
            QVERIFY2(reports_[next].text.startsWith(QStringLiteral("This display cannot be drawn on")),
                     qPrintable(reports_[next].text));
            ++next;
        }
        QCOMPARE(reports_.size(), next);
    }
};

// QTEST_MAIN's work, with the program's choice of visual before the
// application object, unless TEXMAP_DEFAULT_VISUAL asks for the display's own.
int main(int argc, char** argv) {
    std::vector<std::string> extra;
    if (!qEnvironmentVariableIsSet("TEXMAP_DEFAULT_VISUAL")) extra = GreyVisualArguments();
    greyVisual = !extra.empty();
    std::vector<char*> arguments(argv, argv + argc);
    for (std::string& argument : extra) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication application(count, arguments.data());
    GiveGreyWindowsAGreyColourMap();
    TX11SmokeTest test;
    return QTest::qExec(&test, count, arguments.data());
}
#include "x11_smoke_test.moc"
