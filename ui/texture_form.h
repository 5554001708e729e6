// The program's one window: twelve corner fields, the repeat slider, the two
// mode buttons, the redraw button, the texture view and the render view.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

#include "draw_polygon.h"
#include "error_report.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolButton;
class QWindow;

namespace texmap {

class TImage;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds every control, then runs FormCreate while the window is still hidden.
    TForm1();
    // Runs FormDestroy.
    ~TForm1() override;

    // The controls, owned by the window.
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox2;
    TImage* Image1;
    QLabel* Label1;
    QSlider* TrackBar1;
    QLabel* lblRepeat;
    QGroupBox* GroupBox3;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLabel* Label5;
    TImage* Image2;
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QToolButton* SpeedButton1;

    // The event handlers, named after the control and the event. Each is
    // given the object that raised the event; none of them needs it.
    void TrackBar1Change(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormPaint(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void FormDestroy(QObject* Sender);

    // Edit1 to Edit12, in the order a pass reads them.
    std::array<QLineEdit*, 12> CoordinateFields() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();

    // Runs a handler as the toolkit does: an error that leaves it is
    // reported, and the program goes on.
    template <class THandler>
    void RunHandler(TReportRule rule, THandler&& handler);
    // The same for a handler that runs a render pass.
    template <class THandler>
    void RunPass(TReportRule rule, THandler&& handler);

    // What a pass reads: the twelve field texts, the repeat and the mode.
    QStringList PassInputs() const;

    // The native window whose exposures run passes.
    QPointer<QWindow> exposureWatched_;
};

// The one window; set as its construction begins, cleared when it is gone.
extern TForm1* Form1;

// The window's half of a render pass on Form1: wait cursor, fields, slider
// and mode read, DrawPolygon, and the frame presented in Image2.
void RedrawPolygon();

// How many times RedrawPolygon has started, for tests that count passes.
int PassesStarted();

// Shows the colour-depth notice when the display has fewer than 16 bits a pixel.
void CheckColourDepth(int bitsPerPixel);

// Whether Qt can paint a window on the primary screen. On some displays it
// cannot (an X display of 8 bits a pixel with a colour map): the window's
// pixels would have no format, and painting its controls crashes.
bool ScreenCanBePaintedOn();

// The program after its application object: creates Form1 (FormCreate
// shows the colour-depth notice), shows it and runs until it is closed;
// returns the exit code. On a screen that cannot be painted on, it says so
// on standard error and in a message box after the notice, and returns 1
// without showing the window.
int RunMainWindow();

}  // namespace texmap
