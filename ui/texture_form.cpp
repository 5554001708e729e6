// The window's behaviour: start-up and shutdown, the render pass on every
// paint and on the redraw button, and the repeat label.
#include "texture_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <exception>

#include "frame_image.h"
#include "image_view.h"
#include "int_conversion.h"
#include "renderer.h"

namespace texmap {

TForm1* Form1 = nullptr;

QString ModeTitle(TRenderMode mode) {
    return mode == rmAffine ? QStringLiteral("Perspective Texture Mapping Test: AFFINE (LINEAR)")
                            : QStringLiteral("Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)");
}

void CheckColourDepth(int bitsPerPixel) {
    if (bitsPerPixel < 16)
        MessageShower()(QMessageBox::Information, QStringLiteral("Information"),
                        QStringLiteral("This program runs best in 16bit colour or higher"));
}

TForm1::TForm1() {
    Form1 = this;
    BuildControls();
    connect(TrackBar1, &QSlider::actionTriggered, this,
            [this] { RunHandler(TReportRule::Always, [this] { TrackBar1Change(TrackBar1); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { RunPass(TReportRule::Always, [this] { SpeedButton1Click(SpeedButton1); }); });
    RunHandler(TReportRule::Always, [this] { FormCreate(this); });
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
    const QImage& texture = Image1->Picture();
    CaptureTexture([&texture](int32_t column, int32_t row) { return ImagePixelColor(texture, column, row); });
    CheckColourDepth(screen()->depth());
}

void TForm1::FormPaint(QObject*) { RedrawPolygon(); }

void TForm1::SpeedButton1Click(QObject*) { RedrawPolygon(); }

void TForm1::FormDestroy(QObject*) { ReleaseView(); }

std::array<QLineEdit*, 12> TForm1::CoordinateFields() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

// Every paint of the window runs a whole pass. Qt leaves out of the
// window's own paint whatever opaque children cover (Image2, the redraw
// button and the group boxes all are), so this runs when the window's own
// background is painted: on first showing, and whenever the whole window
// is repainted. Presenting the frame repaints only the opaque Image2,
// which runs no pass, so a pass never leads to another one.
void TForm1::paintEvent(QPaintEvent*) {
    RunPass(TReportRule::UnlessRepeated, [this] { FormPaint(this); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore_) return;
    shownBefore_ = true;
    // Centred on the screen the first time, outer frame included, and never
    // off its top or left edge.
    const QRect area = screen()->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

QStringList TForm1::PassInputs() const {
    QStringList inputs;
    for (const QLineEdit* field : CoordinateFields()) inputs << field->text();
    inputs << QString::number(TrackBar1->value()) << QString::number(RadioButton1->isChecked());
    return inputs;
}

namespace {

QString MessageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

template <class THandler>
void TForm1::RunHandler(TReportRule rule, THandler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ReportHandlerError(MessageOf(error), rule, {});
    }
}

template <class THandler>
void TForm1::RunPass(TReportRule rule, THandler&& handler) {
    try {
        handler();
        ForgetReportedFailure();
    } catch (const std::exception& error) {
        ReportHandlerError(MessageOf(error), rule, PassInputs());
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

void OnBeforeFill(TRenderMode mode) { Form1->setWindowTitle(ModeTitle(mode)); }

}  // namespace

int PassesStarted() { return passesStarted; }

void RedrawPolygon() {
    ++passesStarted;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TNormalCursorOnExit normalCursor;

    int32_t coords[12];
    const std::array<QLineEdit*, 12> fields = Form1->CoordinateFields();
    for (std::size_t i = 0; i < fields.size(); ++i) coords[i] = TextToInt(fields[i]->text().toStdString());
    const int32_t repeat = Form1->TrackBar1->value();
    const TRenderMode mode = Form1->RadioButton1->isChecked() ? rmAffine : rmPerspective;

    DrawPolygon(coords, repeat, mode, OnBeforeFill);
    Form1->Image2->DrawFrame(FrameToImage(*BackBuffer));
}

}  // namespace texmap
