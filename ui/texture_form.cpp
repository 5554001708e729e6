// The window's behaviour: start-up and shutdown, the render pass on every
// paint and on the redraw button, and the repeat label.
#include "texture_form.h"

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QWindow>

#include <cstdio>
#include <exception>

#include "demo_pass.h"
#include "frame_image.h"
#include "image_view.h"
#include "keyboard_focus.h"
#include "pass_report.h"
#include "renderer.h"
#include "screen_placement.h"

namespace texmap {

TForm1* Form1 = nullptr;

void CheckColourDepth(int bitsPerPixel) {
    if (bitsPerPixel < 16)
        MessageShower()(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("This program runs best in 16bit colour or higher"));
}

bool ScreenCanBePaintedOn() {
    QWindow probe;
    probe.setSurfaceType(QSurface::RasterSurface);
    probe.resize(1, 1);
    probe.create();
    QBackingStore store(&probe);
    store.resize(QSize(1, 1));
    store.beginPaint(QRegion(0, 0, 1, 1));
    const QPaintDevice* device = store.paintDevice();
    const bool paintable = device != nullptr && device->paintEngine() != nullptr;
    store.endPaint();
    return paintable;
}

int RunMainWindow() {
    new TForm1;  // stores itself in Form1
    if (!ScreenCanBePaintedOn()) {
        const QString text = QStringLiteral("This display cannot be drawn on: Qt has no picture format for its %1 bits a "
                                            "pixel. Please start the program on a display with 16bit colour or higher.")
                                 .arg(Form1->screen()->depth());
        std::fprintf(stderr, "%s\n", qPrintable(text));
        MessageShower()(QMessageBox::Critical, ApplicationTitle(), text);
        delete Form1;
        return 1;
    }
    Form1->show();
    const int exitCode = QApplication::exec();
    delete Form1;
    return exitCode;
}

TForm1::TForm1() {
    Form1 = this;
    BuildControls();
    connect(TrackBar1, &QSlider::actionTriggered, this,
            [this] { RunHandler(TReportRule::Always, [this] { TrackBar1Change(TrackBar1); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { RunPass(TReportRule::Always, [this] { SpeedButton1Click(SpeedButton1); }); });
    RunHandler(TReportRule::Always, [this] { FormCreate(this); });
    CentreOnScreenWhenShown(this);
    TakeKeyboardWhileShown(this);
}

TForm1::~TForm1() {
    RunHandler(TReportRule::Always, [this] { FormDestroy(this); });
    if (Form1 == this) Form1 = nullptr;
}

// The slider reports every movement by the user (mouse, keyboard, wheel)
// as an action, with the thumb already at its new position; setting the
// value from the program reports none.
void TForm1::TrackBar1Change(QObject*) {
    lblRepeat->setText(QString::number(TrackBar1->sliderPosition()));
    lblRepeat->adjustSize();
}

void TForm1::FormCreate(QObject*) {
    SetupView(Image2->width(), Image2->height());
    CaptureTexture(Image1->Picture());
    CheckColourDepth(screen()->depth());
}

void TForm1::FormPaint(QObject*) { RedrawPolygon(); }

void TForm1::SpeedButton1Click(QObject*) { RedrawPolygon(); }

void TForm1::FormDestroy(QObject*) { ReleaseView(); }

std::array<QLineEdit*, 12> TForm1::CoordinateFields() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

// Every paint of the window runs a whole pass. Qt leaves out of the
// window's own paint whatever opaque children cover (every control on the
// window is, see BuildControls), so this runs when the window's own
// background is painted: on first showing, and whenever the whole window
// is repainted, which every exposure of the window asks for (eventFilter).
// Presenting the frame repaints only Image2, which runs no pass.
void TForm1::paintEvent(QPaintEvent*) {
    RunPass(TReportRule::UnlessRepeated, [this] { FormPaint(this); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (exposureWatched_ != nullptr || windowHandle() == nullptr) return;
    exposureWatched_ = windowHandle();
    exposureWatched_->installEventFilter(this);
}

// Qt serves an exposure (the window mapped again, restored, uncovered) from
// its backing store without painting anything; asking for a paint of the
// whole window makes each exposure a repaint, and so one pass.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == exposureWatched_ && event->type() == QEvent::Expose && exposureWatched_->isExposed()) update();
    return QWidget::eventFilter(watched, event);
}

QStringList TForm1::PassInputs() const {
    QStringList inputs;
    for (const QLineEdit* field : CoordinateFields()) inputs << field->text();
    inputs << QString::number(TrackBar1->value()) << QString::number(RadioButton1->isChecked());
    return inputs;
}

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Any other error that leaves a handler, reported with its full stop.
QString ReportOf(const std::exception& error) { return QString::fromStdString(Reported(error.what())); }

}  // namespace

template <class THandler>
void TForm1::RunHandler(TReportRule rule, THandler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ReportHandlerError(ReportOf(error), rule, {});
    }
}

template <class THandler>
void TForm1::RunPass(TReportRule rule, THandler&& handler) {
    try {
        handler();
        ForgetReportedFailure();
    } catch (const EPassFailed& error) {
        // The field's text quoted as the box shows it; the field it names
        // gets the keyboard focus once the box is closed.
        const TPassFailure& failure = error.Failure();
        QPointer<QLineEdit> field;
        if (failure.badField) field = CoordinateFields().at(*failure.badField);
        const auto quote = [](std::string_view text) { return QuotedFieldText(FromUtf8(text)).toStdString(); };
        ReportHandlerError(FromUtf8(failure.Shown(quote)), rule, PassInputs(), [field] {
            if (field == nullptr) return;
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        });
    } catch (const std::exception& error) {
        ReportHandlerError(ReportOf(error), rule, PassInputs());
    }
}

namespace {

int passesStarted = 0;

// The normal cursor once the pass is over, however it ends: every wait
// cursor is taken off, not just the one this pass put on.
struct TNormalCursorOnExit {
    TNormalCursorOnExit() = default;
    TNormalCursorOnExit(const TNormalCursorOnExit&) = delete;
    TNormalCursorOnExit& operator=(const TNormalCursorOnExit&) = delete;
    ~TNormalCursorOnExit() {
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    }
};

// The fields' texts as a pass converts them.
TCoordinateTexts FieldTexts(const std::array<QLineEdit*, 12>& fields) {
    TCoordinateTexts texts;
    for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = fields[i]->text().toStdString();
    return texts;
}

// The title is set where the pass sets it, as it reaches its fill stage.
void OnTitleChanged(std::string_view title) { Form1->setWindowTitle(FromUtf8(title)); }

}  // namespace

int PassesStarted() { return passesStarted; }

void RedrawPolygon() {
    ++passesStarted;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TNormalCursorOnExit normalCursor;

    const TDemoInputs inputs{FieldTexts(Form1->CoordinateFields()), Form1->TrackBar1->value(),
                             Form1->RadioButton1->isChecked() ? rmAffine : rmPerspective};
    TPassOutcome outcome = RunDemoPass(inputs, Form1->windowTitle().toStdString(), OnTitleChanged);
    // A failure leaves the handler as an error, which the window reports.
    if (!outcome.presented) throw EPassFailed(std::move(*outcome.failure));
    Form1->Image2->DrawFrame(FrameToImage(*BackBuffer));
}

}  // namespace texmap
