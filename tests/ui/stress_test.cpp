// A thousand clicks of the redraw button, alternating between a field that
// does not convert, a corner of depth 0 and good inputs in either mode. The
// window must come out of every one of them as if it were the only one: the
// normal cursor, the title and picture of the last good pass, exactly one
// report for each failed click, and no memory kept from pass to pass.
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <vector>

#include "error_report.h"
#include "image_view.h"
#include "texture_form.h"

using namespace texmap;

namespace {

const QString kAffineTitle = QStringLiteral("Perspective Texture Mapping Test: AFFINE (LINEAR)");
const QString kPerspectiveTitle = QStringLiteral("Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)");
const QStringList kDefaultFields = {"-80", "80", "5", "80", "80", "20", "80", "-80", "20", "-80", "-80", "5"};

// Resident set size in bytes, from /proc/self/statm.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

struct TReport {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// One click's inputs and what it must end with.
struct TClick {
    QStringList fields;
    bool perspective;
    QString report;  // empty for a good pass
};

}  // namespace

class TStressTest : public QObject {
    Q_OBJECT

private:
    std::vector<TReport> reports_;

    void Click(const TClick& click) {
        const auto fields = Form1->CoordinateFields();
        for (int k = 0; k < 12; ++k) fields[k]->setText(click.fields[k]);
        (click.perspective ? Form1->RadioButton2 : Form1->RadioButton1)->setChecked(true);
        QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();  // reports are shown once the click's event has ended
    }

private slots:
    void init() {
        reports_.clear();
        MessageShower() = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            reports_.push_back({icon, title, text});
        };
        new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_COMPARE(Form1->windowTitle(), kAffineTitle);
    }

    void cleanup() {
        delete Form1;
        ForgetReportedFailure();
        QGuiApplication::restoreOverrideCursor();
    }

    void aThousandClicksLeaveTheWindowAsTheLastGoodPassLeftIt() {
        QStringList badField = kDefaultFields;
        badField[4] = QStringLiteral("8O");
        QStringList zeroDepth = kDefaultFields;
        zeroDepth[2] = QStringLiteral("0");
        QStringList other = {"-300", "200", "3", "90", "10", "40", "70", "-90", "8", "-100", "-100", "2"};

        const std::vector<TClick> cycle = {
            {badField, false, QStringLiteral("'8O' is not a valid integer value.")},
            {zeroDepth, true, QStringLiteral("Floating point division by zero.")},
            {kDefaultFields, false, {}},
            {badField, true, QStringLiteral("'8O' is not a valid integer value.")},
            {zeroDepth, false, QStringLiteral("Floating point division by zero.")},
            {other, true, {}},
        };

        // The picture each good click must show, from one click of its own.
        std::vector<QImage> pictures(cycle.size());
        for (size_t k = 0; k < cycle.size(); ++k)
            if (cycle[k].report.isEmpty()) {
                Click(cycle[k]);
                pictures[k] = Form1->Image2->Picture().copy();
                QVERIFY(!pictures[k].isNull());
            }
        QVERIFY(pictures[2] != pictures[5]);
        reports_.clear();

        constexpr int kClicks = 1000;
        constexpr int kWarmUp = 100;
        long residentAfterWarmUp = 0;
        QImage lastPicture = pictures[5];
        QString lastTitle = kPerspectiveTitle;
        size_t failed = 0;
        for (int i = 0; i < kClicks; ++i) {
            if (i == kWarmUp) residentAfterWarmUp = ResidentBytes();
            const size_t k = static_cast<size_t>(i) % cycle.size();
            const TClick& click = cycle[k];
            Click(click);
            if (click.report.isEmpty()) {
                lastPicture = pictures[k];
                lastTitle = click.perspective ? kPerspectiveTitle : kAffineTitle;
            } else {
                ++failed;
            }
            // Both failures end the pass before its fill: title and picture stay.
            QCOMPARE(reports_.size(), failed);
            if (!click.report.isEmpty()) {
                QCOMPARE(reports_.back().text, click.report);
                QCOMPARE(reports_.back().icon, QMessageBox::Critical);
                QCOMPARE(reports_.back().title, ApplicationTitle());
            }
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
            QCOMPARE(Form1->windowTitle(), lastTitle);
            QVERIFY(Form1->Image2->Picture() == lastPicture);
        }

        // A pass keeps nothing: what a thousand passes grow by after the
        // warm-up would be at least a frame's worth (462 kB) per leaking pass.
        const long growth = ResidentBytes() - residentAfterWarmUp;
        QVERIFY2(growth < 8L * 1024 * 1024, qPrintable(QStringLiteral("resident set grew by %1 bytes").arg(growth)));
    }
};

QTEST_MAIN(TStressTest)
#include "stress_test.moc"
