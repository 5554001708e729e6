// The window's controls: positions and sizes at 96 pixels per inch in
// device-independent pixels, so Qt's high-DPI scaling keeps the layout.
#include <QBitmap>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <limits>

#include "caption_fit.h"
#include "demo_defaults.h"
#include "image_view.h"
#include "repeat_range.h"
#include "texture_form.h"
#include "window_titles.h"
#include "view.h"
#include "window_style.h"

namespace texmap {

namespace {

// The left half of the glyph strip, which holds the enabled look; every
// pixel of the strip's bottom-left colour becomes transparent.
QIcon RedrawGlyph() {
    const QImage strip(QStringLiteral(":/texmap/redraw.bmp"));
    if (strip.isNull()) return {};
    const QRgb transparent = strip.pixel(0, strip.height() - 1);
    QImage glyph = strip.copy(0, 0, strip.width() / 2, strip.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) == transparent) glyph.setPixel(x, y, qRgba(0, 0, 0, 0));
    const QPixmap pixmap = QPixmap::fromImage(glyph);
    QIcon icon;
    // The same picture in every state: the button is always enabled, and
    // the strip's own disabled look would never show either.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Active);
    return icon;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A column header: bold and black, centred over its column of fields; its
// face and size are the window's (FitCaptions may make them smaller).
QLabel* MakeHeader(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    QLabel* label = MakeLabel(parent, name, text, geometry);
    QFont bold;
    bold.setBold(true);  // only the weight: the rest comes from the window
    label->setFont(bold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->setMaxLength(std::numeric_limits<int>::max());  // any text, of any length
    return field;
}

// The arrow keys go through the option buttons of a group in their order,
// as in a dialog: Down and Right to the next, Up and Left to the previous,
// round from either end to the other; the button gone to is selected.
// (Qt's own choice goes by the buttons' positions on the screen.)
class TModeButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        int step = 0;
        switch (event->key()) {
            case Qt::Key_Down:
            case Qt::Key_Right: step = 1; break;
            case Qt::Key_Up:
            case Qt::Key_Left: step = -1; break;
            default: QRadioButton::keyPressEvent(event); return;
        }
        const QList<QRadioButton*> group = parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        const qsizetype count = group.size();
        QRadioButton* next = group[(group.indexOf(this) + step + count) % count];
        next->setFocus(Qt::OtherFocusReason);
        next->click();
    }
};

QRadioButton* MakeModeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new TModeButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

void TForm1::BuildControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kStartTitle.data(), static_cast<qsizetype>(kStartTitle.size())));
    setWindowIcon(QIcon(QStringLiteral(":/texmap/texmap.ico")));
    // A dialog frame: title bar with the system menu and the close button,
    // no minimise or maximise button, and a client area that keeps its size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(635, 371);

    GroupBox1 = MakeGroupBox(this, "GroupBox1", QStringLiteral("Rendering:"), {16, 8, 233, 57});
    RadioButton1 = MakeModeButton(GroupBox1, "RadioButton1", QStringLiteral("Affine (linear - can appear distorted)"),
                                  {24, 16, 193, 17});
    RadioButton2 = MakeModeButton(GroupBox1, "RadioButton2", QStringLiteral("Perspective (no distortion)"),
                                  {24, 32, 153, 17});
    (kDefaultMode == rmAffine ? RadioButton1 : RadioButton2)->setChecked(true);

    GroupBox2 = MakeGroupBox(this, "GroupBox2", QStringLiteral("Texture:"), {440, 8, 161, 209});
    Image1 = new TImage(GroupBox2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 129, 129);
    Image1->SetPicture(QImage(QStringLiteral(":/texmap/texture.bmp")));
    Image1->setToolTip(QStringLiteral("This is the texture bitmap."));
    Label1 = MakeLabel(GroupBox2, "Label1", QStringLiteral("Texture repeat:"), {24, 152, 73, 17});
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(16, 168, 129, 33);
    TrackBar1->setRange(kMinRepeat, kMaxRepeat);
    TrackBar1->setValue(kDefaultRepeat);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setToolTip(QStringLiteral("Texture repeat slider"));
    lblRepeat = MakeLabel(GroupBox2, "lblRepeat", QString::number(kDefaultRepeat), {107, 152, 6, 13});

    GroupBox3 = MakeGroupBox(this, "GroupBox3", QStringLiteral("Polygon:"), {416, 224, 209, 137});
    Label2 = MakeLabel(GroupBox3, "Label2", QStringLiteral("Point 1:"), {13, 32, 36, 13});
    Label3 = MakeLabel(GroupBox3, "Label3", QStringLiteral("Point 2:"), {13, 56, 36, 13});
    Label4 = MakeLabel(GroupBox3, "Label4", QStringLiteral("Point 3:"), {13, 80, 36, 13});
    // The default corners (demo_defaults.h), as texts.
    const TCoordinateTexts defaults = DefaultFieldTexts();
    const auto text = [&defaults](std::size_t field) { return QString::fromStdString(defaults[field]); };
    Edit1 = MakeField(GroupBox3, "Edit1", text(0), {56, 32, 41, 21});
    Edit2 = MakeField(GroupBox3, "Edit2", text(1), {104, 32, 41, 21});
    Edit3 = MakeField(GroupBox3, "Edit3", text(2), {152, 32, 41, 21});
    Edit4 = MakeField(GroupBox3, "Edit4", text(3), {56, 56, 41, 21});
    Edit5 = MakeField(GroupBox3, "Edit5", text(4), {104, 56, 41, 21});
    Edit6 = MakeField(GroupBox3, "Edit6", text(5), {152, 56, 41, 21});
    Edit7 = MakeField(GroupBox3, "Edit7", text(6), {56, 80, 41, 21});
    Edit8 = MakeField(GroupBox3, "Edit8", text(7), {104, 80, 41, 21});
    Label5 = MakeLabel(GroupBox3, "Label5", QStringLiteral("Point 4:"), {13, 104, 36, 13});

    Image2 = new TImage(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 72, kDefaultViewWidth, kDefaultViewHeight);

    Edit9 = MakeField(GroupBox3, "Edit9", text(8), {152, 80, 41, 21});
    Edit10 = MakeField(GroupBox3, "Edit10", text(9), {56, 104, 41, 21});
    Edit11 = MakeField(GroupBox3, "Edit11", text(10), {104, 104, 41, 21});
    Edit12 = MakeField(GroupBox3, "Edit12", text(11), {152, 104, 41, 21});
    Label6 = MakeHeader(GroupBox3, "Label6", QStringLiteral("X"), {56, 16, 41, 13});
    Label7 = MakeHeader(GroupBox3, "Label7", QStringLiteral("Y"), {104, 16, 41, 13});
    Label8 = MakeHeader(GroupBox3, "Label8", QStringLiteral("Z"), {152, 16, 41, 13});

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(296, 24, 105, 33);
    SpeedButton1->setIcon(RedrawGlyph());
    SpeedButton1->setIconSize(QSize(16, 16));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // "ro" is the hint's own spelling, kept as the window has always shown it.
    SpeedButton1->setToolTip(QStringLiteral("Click here ro redraw the polygon."));
    // Its background in the window's colour, as the window around it.
    SpeedButton1->setBackgroundRole(QPalette::Window);

    // The keyboard's way through the window: the mode buttons, the slider,
    // then the fields row by row.
    QWidget* chain[] = {RadioButton1, RadioButton2, TrackBar1, Edit1, Edit2,  Edit3,  Edit4,
                        Edit5,        Edit6,        Edit7,     Edit8, Edit9, Edit10, Edit11, Edit12};
    for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    // A pass never leads to another. The window's own paint runs a pass,
    // and Qt leaves out of it whatever opaque children cover; so every
    // control on the window paints its whole background, and repainting
    // anything (a frame presented in Image2, the redraw button's hover
    // highlight, a field inside a group box) runs no pass.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) control->setAutoFillBackground(true);

    ApplyWindowStyle(this);
    FitCaptions(this);
}

}  // namespace texmap
