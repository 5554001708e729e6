// The window in a real X session (run under xvfb-run): it opens, its title
// reaches the mode's title, the X server shows the frame, and closing it
// from the window system ends it cleanly.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "error_report.h"
#include "image_view.h"
#include "texture_form.h"
#include "view.h"

using namespace texmap;

class TX11SmokeTest : public QObject {
    Q_OBJECT

private slots:
    void opensDrawsAndClosesCleanly() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        int reports = 0;
        MessageShower() = [&](QMessageBox::Icon, const QString&, const QString&) { ++reports; };

        new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(),
                                  QStringLiteral("Perspective Texture Mapping Test: AFFINE (LINEAR)"), 10000);

        // What the X server shows in the render view is the frame.
        const QImage& frame = Form1->Image2->Picture();
        const QPoint origin = Form1->Image2->mapToGlobal(QPoint(0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(
            Form1->screen()->grabWindow(0, origin.x(), origin.y(), 400, 289).toImage().convertToFormat(
                QImage::Format_RGB32) == frame,
            10000);

        const QString screenshot = qEnvironmentVariable("TEXMAP_SCREENSHOT");
        if (!screenshot.isEmpty()) {
            const QRect outer = Form1->frameGeometry();
            QVERIFY(Form1->screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).save(screenshot));
        }

        // The close button's way, a close request from the window system,
        // ends the application's event loop as it does the program's.
        QTimer::singleShot(0, Form1, [] { Form1->windowHandle()->close(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
        delete Form1;
        QVERIFY(Form1 == nullptr);
        QVERIFY(BackBuffer == nullptr);
        QCOMPARE(reports, 0);
    }
};

QTEST_MAIN(TX11SmokeTest)
#include "x11_smoke_test.moc"
