// The window on Qt's offscreen platform: its layout, the render pass on
// paint and on the redraw button, error reports, the wait cursor and the
// number of passes it runs by itself.
#include <QCursor>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>

#include "error_report.h"
#include "grey_display.h"
#include "image_view.h"
#include "texture_form.h"
#include "view.h"
#include "window_style.h"

using namespace texmap;

namespace {

// One call of the message shower as the fake in init() recorded it. Entries stay in order of
// arrival, so shown_[0] is the first message since the form of the running test was made.
struct TShownMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// The title tells which pass last succeeded: it reads "Texture Mapping Demo" until the first pass,
// then one of these two according to that pass's mode. The tests therefore wait on the title to
// learn that a pass has run, and compare it to show that a failed pass changed nothing.
const QString kAffineTitle = QStringLiteral("Perspective Texture Mapping Test: AFFINE (LINEAR)");
const QString kPerspectiveTitle = QStringLiteral("Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)");

// A field setting: which field (1 to 12) gets which text.
using TFieldTexts = QList<QPair<int, QString>>;

}  // namespace

// QTest keeps the values of a data column as meta-type values, so addColumn and QFETCH need this
// type declared. The macro has to stand outside every namespace. It also needs the alias: the full
// type has a comma in it, which the preprocessor would read as a second macro argument.
Q_DECLARE_METATYPE(TFieldTexts)

class TWindowTest : public QObject {
    Q_OBJECT

private:
    // Filled by the fake message shower and emptied by init(), so a count taken in a test holds
    // for that test or data row alone.
    std::vector<TShownMessage> shown_;
    // Runs inside the fake box, as the user's closing of a real one would.
    std::function<void()> whileShown_;

    template <class T>
    T* Control(const char* name) {
        return Form1->findChild<T*>(QLatin1String(name));
    }

    // Brings the window to the state most tests start from: shown, with one good pass behind it.
    // Call it before changing fields or mode, because it waits for the affine title, which is what
    // the form's default inputs give.
    void ShowAndWaitForFirstPass() {
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_COMPARE(Form1->windowTitle(), kAffineTitle);
        QVERIFY(!Form1->Image2->Picture().isNull());
    }

    // Field numbers count from 1 and the list from 0, so {3, "$A"} goes to fields[2], the Z of
    // point 1. Fields not named keep their text. Setting a text runs no pass; the picture follows
    // at the next one.
    void SetFields(const TFieldTexts& texts) {
        const auto fields = Form1->CoordinateFields();
        for (const auto& [number, text] : texts) fields[number - 1]->setText(text);
    }

    // The pass runs inside the click, so title, picture and pass count can be compared on the next
    // line. A report of a failure comes later, from the event loop, and has to be waited for with
    // QTRY_COMPARE.
    void ClickRedraw() { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); }

    // The frame texmap-render draws for the same inputs.
    QImage RenderedByCli(const QStringList& coordinates, int repeat, const QString& mode) {
        // The folder and the frame in it are deleted when this function returns, so the image has
        // to be read into memory before that, as the last line does.
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("frame.png"));
        QProcess cli;
        // The "--" ends the options: without it a coordinate such as "-80" could be taken for one.
        // The arguments go to the program as a list, not through a shell, so a text with a leading
        // space or a dollar sign arrives unchanged.
        cli.start(QStringLiteral(TEXMAP_RENDER_PATH), QStringList{"--mode", mode, "--repeat", QString::number(repeat),
                                                                   "--output", output, "--"} + coordinates);
        // A program that does not start, runs longer than 30 seconds or returns a code other than
        // 0 gives a null image, with its error output in the test log. The caller has to check for
        // null before it compares.
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0) {
            qWarning() << "texmap-render failed:" << cli.readAllStandardError();
            return {};
        }
        // QImage's comparison takes images of different formats as different, whatever their
        // pixels, so the file's format is brought to the one the comparison in
        // renderViewMatchesCli uses.
        return QImage(output).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    // Runs before each test and each data row, so each gets a form of its own. The fake shower has
    // to be in place before the form is made: a message shown during construction is then recorded
    // too, and no modal box can stop the run. whileShown_ is emptied because a function set by an
    // earlier test would otherwise still be called.
    void init() {
        shown_.clear();
        whileShown_ = nullptr;
        MessageShower() = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            shown_.push_back({icon, title, text});
            if (whileShown_) whileShown_();
        };
        // The result is not stored because the constructor itself sets the global Form1, and
        // deleting the form sets it back to null. init() and cleanup() check one half of that
        // each.
        new TForm1;
        QVERIFY(Form1 != nullptr);
    }

    // Undoes what outlives a test. The last reported failure is kept outside the form, so without
    // ForgetReportedFailure() a later test that fails in the same way on a repaint could wait in
    // vain for its report. The override cursor belongs to the application, so one left by a test
    // that stopped early would reach the next.
    void cleanup() {
        delete Form1;
        QVERIFY(Form1 == nullptr);
        QVERIFY(BackBuffer == nullptr);  // FormDestroy released the frame
        ForgetReportedFailure();
        QGuiApplication::restoreOverrideCursor();
    }

    // Each row's tag is the object name of the control, and layout() finds the control by it. A
    // geometry is relative to the parent named in the row, so a control inside a group box counts
    // from that box's corner and not from the window's.
    void layout_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("tabStop");  // place in the Tab key's round, -1 for none

        auto row = [](const char* name, const char* parent, QRect geometry, const char* text, const char* hint = "",
                      int tabStop = -1) {
            QTest::newRow(name) << QString::fromLatin1(parent) << geometry << QString::fromLatin1(text)
                                << QString::fromLatin1(hint) << tabStop;
        };
        row("Image2", "Form1", {8, 72, 400, 289}, "");
        row("SpeedButton1", "Form1", {296, 24, 105, 33}, "", "Click here ro redraw the polygon.");
        row("GroupBox1", "Form1", {16, 8, 233, 57}, "Rendering:");
        // The two mode buttons share one place in the Tab round, held by the checked one.
        // RadioButton1 is checked at the start and has place 0; RadioButton2 has the default -1
        // and is reached with the arrow keys instead.
        row("RadioButton1", "GroupBox1", {24, 16, 193, 17}, "Affine (linear - can appear distorted)", "", 0);
        row("RadioButton2", "GroupBox1", {24, 32, 153, 17}, "Perspective (no distortion)");
        row("GroupBox2", "Form1", {440, 8, 161, 209}, "Texture:");
        row("Image1", "GroupBox2", {16, 16, 129, 129}, "", "This is the texture bitmap.");
        row("Label1", "GroupBox2", {24, 152, 73, 17}, "Texture repeat:");
        row("lblRepeat", "GroupBox2", {107, 152, 6, 13}, "2");
        row("TrackBar1", "GroupBox2", {16, 168, 129, 33}, "", "Texture repeat slider", 1);
        row("GroupBox3", "Form1", {416, 224, 209, 137}, "Polygon:");
        row("Label2", "GroupBox3", {13, 32, 36, 13}, "Point 1:");
        row("Label3", "GroupBox3", {13, 56, 36, 13}, "Point 2:");
        row("Label4", "GroupBox3", {13, 80, 36, 13}, "Point 3:");
        row("Label5", "GroupBox3", {13, 104, 36, 13}, "Point 4:");
        row("Label6", "GroupBox3", {56, 16, 41, 13}, "X");
        row("Label7", "GroupBox3", {104, 16, 41, 13}, "Y");
        row("Label8", "GroupBox3", {152, 16, 41, 13}, "Z");
        const char* texts[] = {"-80", "80", "5", "80", "80", "20", "80", "-80", "20", "-80", "-80", "5"};
        // The fields fill a grid of three columns, 48 pixels apart, and four rows, 24 apart. For n
        // = 5, (n - 1) % 3 and (n - 1) / 3 are both 1, so Edit5 stands at (104, 56), under the "Y"
        // header and beside "Point 2:". Its Tab place is 6, since the mode button and the slider
        // take places 0 and 1.
        for (int n = 1; n <= 12; ++n) {
            const QByteArray name = "Edit" + QByteArray::number(n);
            const int left = 56 + 48 * ((n - 1) % 3);
            const int top = 32 + 24 * ((n - 1) / 3);
            row(name.constData(), "GroupBox3", {left, top, 41, 21}, texts[n - 1], "", n + 1);
        }
    }

    void layout() {
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(int, tabStop);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        auto* control = Form1->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        // At most one of the casts below matches. A control of another kind, such as the slider,
        // leaves the text null, and QString takes null as equal to the empty text of its row.
        QString shownText;
        if (auto* label = qobject_cast<QLabel*>(control)) shownText = label->text();
        if (auto* field = qobject_cast<QLineEdit*>(control)) shownText = field->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) shownText = button->text();
        if (auto* box = qobject_cast<QGroupBox*>(control)) shownText = box->title();
        QCOMPARE(shownText, text);
        QCOMPARE(control->toolTip(), hint);
        // The window is not shown yet, so isVisible() would be false here. isVisibleTo(Form1) asks
        // whether the control would appear once the form does.
        QVERIFY(control->isVisibleTo(Form1) && control->isEnabled());

        // The Tab key's round from the selected mode button, as a user meets it.
        Form1->show();
        // A widget gets the keyboard focus only in the active window. Without this wait
        // focusWidget() could be null, and the key clicks below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->RadioButton1->setFocus();
        QList<QWidget*> round;
        // Records the focused widget, presses Tab and stops when the focus is back at the first
        // one. The limit of 16 ends the loop if the focus never returns there; it lies above the
        // expected 14, so one or two surplus stops show up in the size check.
        for (int i = 0; i < 16 && (round.isEmpty() || QApplication::focusWidget() != round.first()); ++i) {
            round << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Fourteen stops: the selected mode button, the slider and the twelve fields. A control
        // outside the round gives indexOf() -1, which is the tabStop its row holds.
        QCOMPARE(round.size(), 14);
        QCOMPARE(round.indexOf(control), tabStop);
    }

    // Checks the form as its constructor leaves it, before it is shown and before any pass. Do not
    // call ShowAndWaitForFirstPass() here: the first pass replaces the title and gives Image2 a
    // picture.
    void windowSettings() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Texture Mapping Demo"));
        QCOMPARE(Form1->size(), QSize(635, 371));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window. The
        // flags below then leave out the minimize and maximize buttons.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!Form1->windowIcon().isNull());

        // QFontInfo tells the font that was really found, whereas QFont tells the one asked for.
        // With a missing face the two can differ, so the checks on fonts go through QFontInfo.
        QCOMPARE(QFontInfo(Form1->font()).pixelSize(), 11);
        QVERIFY(!QFontInfo(Form1->Label2->font()).bold());
        for (QLabel* header : {Form1->Label6, Form1->Label7, Form1->Label8}) {
            QVERIFY(QFontInfo(header->font()).bold());
            QCOMPARE(QFontInfo(header->font()).pixelSize(), 11);
            QCOMPARE(header->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(header->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }

        QSlider* slider = Form1->TrackBar1;
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 8);
        QCOMPARE(slider->value(), 2);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(slider->tickInterval(), 1);
        QCOMPARE(slider->singleStep(), 1);
        // sliderSetsRepeatLabel() relies on these steps and on the range: from 3, Page Up goes to
        // 5, and the arrow keys stop at 1 and 8.
        QCOMPARE(slider->pageStep(), 2);

        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY(!Form1->RadioButton2->isChecked());
        QCOMPARE(Form1->SpeedButton1->focusPolicy(), Qt::NoFocus);
        QVERIFY(!Form1->SpeedButton1->icon().isNull());

        // FormCreate ran before the window was shown: the view has Image2's size.
        QVERIFY(!Form1->isVisible());
        QCOMPARE(ViewWidth, 400);
        QCOMPARE(ViewHeight, 289);
        // The render view stays empty until the first pass, but the texture is already in place
        // when the constructor ends.
        QVERIFY(Form1->Image2->Picture().isNull());
        QCOMPARE(Form1->Image1->Picture().size(), QSize(128, 128));
        QVERIFY(shown_.empty());  // the offscreen screen has 32 bits a pixel: no notice
    }

    // The captions with the least room, each drawn again by a copy of its
    // control with room to spare on the right and below: none puts ink past
    // its control's edges, in the font the window picked. The plain run has
    // the layout's face, Liberation Sans of 11 pixels; ctest runs this again
    // with only DejaVu Sans installed, and names it in TEXMAP_FALLBACK_FAMILY:
    // that face is wider, so the window's font is smaller.
    void captionsFitTheirControls_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Affine (linear - can appear distorted)") << "RadioButton1";
        QTest::newRow("Perspective (no distortion)") << "RadioButton2";
        QTest::newRow("Texture repeat:") << "Label1";
        QTest::newRow("Point 1:") << "Label2";
    }

    // Draws the same caption once more with space around it and looks for ink in that space. The
    // control itself would clip an overlong caption, so its own picture could not show that
    // letters are missing.
    void captionsFitTheirControls() {
        QFETCH(QString, control);
        auto* shown = Form1->findChild<QWidget*>(control);
        QVERIFY(shown != nullptr);
        const QFontInfo picked(shown->font());
        const QString fallback = qEnvironmentVariable("TEXMAP_FALLBACK_FAMILY");
        if (fallback.isEmpty()) {
            QCOMPARE(picked.family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(picked.pixelSize(), 11);
        } else {
            QCOMPARE(picked.family(), fallback);
            QVERIFY2(picked.pixelSize() < 11, qPrintable(QString::number(picked.pixelSize())));
        }

        std::unique_ptr<QWidget> copy;
        // The spare space is 100 pixels on the right for either kind of control. Only a label gets
        // spare height as well, so for a button the row test in the loop below is never met and
        // just the right side is examined.
        QSize room(100, 0);
        if (auto* label = qobject_cast<QLabel*>(shown)) {
            auto* copiedLabel = new QLabel(label->text());
            copiedLabel->setAlignment(label->alignment());
            copy.reset(copiedLabel);
            room.setHeight(20);  // a label's text hangs from its top; a button's is centred
        } else {
            copy = std::make_unique<QRadioButton>(qobject_cast<QRadioButton*>(shown)->text());
        }
        // The copy has no parent, so it inherits nothing from the form. Style, font and palette
        // have to be handed over, or the caption would be measured in another font than the one
        // the window shows.
        copy->setStyle(shown->style());
        copy->setFont(shown->font());
        copy->setPalette(shown->palette());
        copy->setAutoFillBackground(true);
        copy->resize(shown->size() + room);
        const QImage drawn = copy->grab().toImage();
        // This holds at a device pixel ratio of 1. The loop depends on it, since it compares pixel
        // positions in the image with the control's width and height.
        QCOMPARE(drawn.size(), shown->size() + room);
        // Ink differs from the background by an eighth of black's contrast
        // with it or more: antialiasing's faint fringe beside a glyph is not.
        const QRgb background = drawn.pixel(drawn.width() - 1, drawn.height() - 1);
        // The bottom right corner lies in the spare space, farthest from the caption, so it gives
        // the plain background. A background of grey 200 would make the step 25: a pixel of grey
        // 175 would count as ink, one of 176 would not.
        const int inkStep = qGray(background) / 8;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if ((x >= shown->width() || y >= shown->height()) &&
                    std::abs(qGray(drawn.pixel(x, y)) - qGray(background)) >= inkStep)
                    QFAIL(qPrintable(QStringLiteral("ink at (%1, %2) past the %3 x %4 control, in %5 of %6 pixels")
                                         .arg(x).arg(y).arg(shown->width()).arg(shown->height())
                                         .arg(picked.family()).arg(picked.pixelSize())));
    }

    // The texture view shows its picture unscaled at the top-left; its last
    // column and row show the group box's background.
    void textureViewShowsPictureUnscaled() {
        ShowAndWaitForFirstPass();
        const QImage shown = Form1->Image1->grab().toImage();
        const QImage& picture = Form1->Image1->Picture();
        // The texture measures 128 x 128 and its view 129 x 129. Pixel 127 is thus the last of the
        // picture, and pixel 128 the first outside it. A picture stretched to the view would fail
        // the background checks below.
        QCOMPARE(shown.pixel(0, 0), picture.pixel(0, 0));
        QCOMPARE(shown.pixel(127, 127), picture.pixel(127, 127));
        const QRgb background = Form1->GroupBox2->palette().color(QPalette::Window).rgb();
        QCOMPARE(shown.pixel(128, 5), background);
        QCOMPARE(shown.pixel(5, 128), background);
    }

    // Each group box's caption sits in its frame line, and every control in
    // it lies inside the frame, as the layout's coordinates assume.
    void groupBoxesFrameTheirControls_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("Rendering:") << "GroupBox1";
        QTest::newRow("Texture:") << "GroupBox2";
        QTest::newRow("Polygon:") << "GroupBox3";
    }

    void groupBoxesFrameTheirControls() {
        QFETCH(QString, box);
        auto* group = Form1->findChild<QGroupBox*>(box);
        QVERIFY(group != nullptr);
        // QGroupBox fills this option in a protected method, so the test builds it by hand from
        // the same properties. Both sub-controls have to be named, because the style places the
        // frame in relation to the caption.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
        const QRect caption = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The frame line has to run strictly between the caption's first and last rows. A caption
        // wholly above or wholly below the line fails.
        QVERIFY2(caption.top() < frame.top() && frame.top() < caption.bottom(),
                 qPrintable(QStringLiteral("caption rows %1 to %2, frame line at row %3")
                                .arg(caption.top()).arg(caption.bottom()).arg(frame.top())));
        // One pixel comes off each side for the frame line itself, so a control that touches the
        // line counts as outside.
        const QRect inside = frame.adjusted(1, 1, -1, -1);
        for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QRect drawn = control->geometry();
            // For a mode button only the round mark is measured, not the whole rectangle. The
            // style gives the mark in the button's coordinates, so it is moved by the button's
            // position: in RadioButton2, at (24, 32), a mark starting at (0, 2) would become (24,
            // 34) in the group box.
            if (auto* button = qobject_cast<QRadioButton*>(control)) {
                QStyleOptionButton buttonOption;
                buttonOption.initFrom(button);
                drawn = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &buttonOption, button)
                            .translated(button->pos());
            }
            QVERIFY2(inside.contains(drawn), qPrintable(control->objectName()));
        }
    }

    // The redraw button is raised at rest, without the mouse over it: its
    // top and left edges light, its bottom and right edges dark, around its face.
    void redrawButtonLooksLikeAButtonAtRest() {
        ShowAndWaitForFirstPass();
        // The pointer goes to the form's top left corner, well away from the button at (296, 24),
        // so that the button is not drawn in its hover state.
        QCursor::setPos(Form1->mapToGlobal(QPoint(5, 5)));
        const QImage button = Form1->SpeedButton1->grab().toImage();
        const QRgb face = Form1->SpeedButton1->palette().color(QPalette::Button).rgb();
        const int last = button.width() - 1, bottom = button.height() - 1;
        // For the button of 105 x 33 this reads pixel (26, 16), inside the edges and left of the
        // centre, where the face has to be bare. The loops below leave out two or three pixels at
        // each corner, where light and dark edges meet.
        QCOMPARE(button.pixel(last / 4, bottom / 2), face);
        for (int x = 2; x < last - 2; ++x) {
            QVERIFY(qGray(button.pixel(x, 0)) > qGray(face));
            QVERIFY(qGray(button.pixel(x, bottom)) < qGray(face));
        }
        for (int y = 2; y < bottom - 2; ++y) {
            QVERIFY(qGray(button.pixel(0, y)) > qGray(face));
            QVERIFY(qGray(button.pixel(last, y)) < qGray(face));
        }
        QCOMPARE(Form1->SpeedButton1->focusPolicy(), Qt::NoFocus);
    }

    // Down and Right go to the next mode button, Up and Left to the
    // previous, round from either end; the one gone to is selected.
    void arrowKeysGoThroughModeButtons_data() {
        // Both "from" and "to" are the numbers in the buttons' names, 1 for affine and 2 for
        // perspective. With two buttons every arrow key leads to the other one; the rows differ in
        // whether the step goes round an end.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("Affine, Down") << 1 << int(Qt::Key_Down) << 2;
        QTest::newRow("Affine, Right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("Affine, Up: round to the last") << 1 << int(Qt::Key_Up) << 2;
        QTest::newRow("Affine, Left: round to the last") << 1 << int(Qt::Key_Left) << 2;
        QTest::newRow("Perspective, Up") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("Perspective, Left") << 2 << int(Qt::Key_Left) << 1;
        QTest::newRow("Perspective, Down: round to the first") << 2 << int(Qt::Key_Down) << 1;
        QTest::newRow("Perspective, Right: round to the first") << 2 << int(Qt::Key_Right) << 1;
    }

    void arrowKeysGoThroughModeButtons() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        ShowAndWaitForFirstPass();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // The null at index 0 lets the button numbers serve as indexes. The other button is then 3
        // - to: 2 for 1, and 1 for 2.
        QRadioButton* buttons[] = {nullptr, Form1->RadioButton1, Form1->RadioButton2};
        buttons[from]->setChecked(true);
        buttons[from]->setFocus();
        const QImage picture = Form1->Image2->Picture();
        QTest::keyClick(buttons[from], Qt::Key(key));
        QVERIFY(buttons[to]->isChecked());
        QVERIFY(!buttons[3 - to]->isChecked());
        QCOMPARE(QApplication::focusWidget(), buttons[to]);
        QCOMPARE(Form1->windowTitle(), kAffineTitle);  // the mode takes effect at the next pass
        QCOMPARE(Form1->Image2->Picture(), picture);
    }

    void firstPaintSetsTitle() {
        // Pass counts are compared as differences from a value read beforehand, so a test does not
        // depend on where the counter stands when it begins.
        const int before = PassesStarted();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_COMPARE(Form1->windowTitle(), kAffineTitle);
        QVERIFY(PassesStarted() > before);
        QCOMPARE(Form1->Image2->Picture().size(), QSize(400, 289));
        QVERIFY(shown_.empty());
    }

    void centredOnScreen() {
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        const QRect screen = Form1->screen()->geometry();
        const QRect frame = Form1->frameGeometry();
        // The position is that of the frame, title bar and borders included, not of the form
        // inside it. The max() covers a screen smaller than the window: on one 600 pixels wide, a
        // frame of 635 would give -17, and the left edge stays at 0 instead.
        QCOMPARE(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
        QCOMPARE(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));
    }

    void renderViewMatchesCli_data() {
        QTest::addColumn<TFieldTexts>("fields");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("affine");
        QTest::newRow("defaults, affine") << TFieldTexts{} << 2 << true;
        QTest::newRow("defaults, perspective") << TFieldTexts{} << 2 << false;
        QTest::newRow("repeat 8, perspective") << TFieldTexts{} << 8 << false;
        // This row fixes which spellings convert: a leading space, "$" for hexadecimal ("$A" is
        // 10) and a leading plus sign. A trailing space does not convert, as a row of
        // badFieldsReportedOnce_data() shows.
        QTest::newRow("tilted, hex and spaces, repeat 1")
            << TFieldTexts{{1, " -100"}, {3, "$A"}, {8, "-60"}, {11, "+40"}} << 1 << true;
    }

    void renderViewMatchesCli() {
        QFETCH(TFieldTexts, fields);
        QFETCH(int, repeat);
        QFETCH(bool, affine);
        ShowAndWaitForFirstPass();
        // Fields, slider and mode are all set first, and the single click then picks them up
        // together. The repeat is set with setValue(), which leaves the label as it was, so a
        // picture that matches also shows that the pass reads the slider and not the label.
        SetFields(fields);
        Form1->TrackBar1->setValue(repeat);
        (affine ? Form1->RadioButton1 : Form1->RadioButton2)->setChecked(true);
        ClickRedraw();
        QCOMPARE(Form1->windowTitle(), affine ? kAffineTitle : kPerspectiveTitle);

        QStringList coordinates;
        // The fields' texts are passed on as typed, not as numbers, so the command-line program
        // has to read every spelling the same way the window does.
        for (const QLineEdit* field : Form1->CoordinateFields()) coordinates << field->text();
        const QImage expected = RenderedByCli(coordinates, repeat, affine ? "affine" : "perspective");
        QVERIFY(!expected.isNull());
        QCOMPARE(Form1->Image2->Picture(), expected);
        // What reaches the screen is that picture too, once repainted.
        QTRY_COMPARE(Form1->Image2->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        QVERIFY(shown_.empty());
    }

    // Under high-DPI scaling (run again with QT_SCALE_FACTOR=2) the layout
    // keeps its device-independent sizes and every frame pixel becomes a
    // block of identical device pixels.
    void renderViewStaysCrisp() {
        ShowAndWaitForFirstPass();
        QCOMPARE(Form1->size(), QSize(635, 371));
        QCOMPARE(Form1->Image2->size(), QSize(400, 289));
        QCOMPARE(ViewWidth, 400);
        QCOMPARE(ViewHeight, 289);
        const QImage& frame = Form1->Image2->Picture();
        QImage shown;
        // Grabs again until the image has the expected size. The assignment stands inside the
        // condition so that the image checked is the one the loops below go through. At ratio 2
        // the frame of 400 x 289 becomes 800 x 578.
        QTRY_VERIFY((shown = Form1->Image2->grab().toImage()).size() == frame.size() * shown.devicePixelRatio());
        const qreal ratio = shown.devicePixelRatio();
        // Each device pixel is traced back to its frame pixel by division and truncation. At ratio
        // 2, device columns 4 and 5 both belong to frame column 2, so a smoothed edge between two
        // frame pixels fails here.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != frame.pixel(int(x / ratio), int(y / ratio)))
                    QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) at ratio %3").arg(x).arg(y).arg(ratio)));
    }

    void badFieldsReportedOnce_data() {
        QTest::addColumn<TFieldTexts>("fields");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("focus");  // the field that has the focus after the report, 0 for none
        QTest::newRow("letters") << TFieldTexts{{1, "abc"}} << "'abc' is not a valid integer value." << 1;
        QTest::newRow("two bad fields: the first in field order")
            << TFieldTexts{{9, "later"}, {5, "x1"}} << "'x1' is not a valid integer value." << 5;
        // The list names field 11 before field 4, yet 4 is expected. The pass goes by the order of
        // the fields, and the field at fault is identified by itself and not by searching for its
        // text, which here occurs twice.
        QTest::newRow("two fields with the same text: the first")
            << TFieldTexts{{11, "x"}, {4, "x"}} << "'x' is not a valid integer value." << 4;
        QTest::newRow("trailing space") << TFieldTexts{{12, "12 "}} << "'12 ' is not a valid integer value." << 12;
        QTest::newRow("empty") << TFieldTexts{{7, ""}} << "'' is not a valid integer value." << 7;
        QTest::newRow("markup shown as typed")
            << TFieldTexts{{2, "<b>1</b>"}} << "'<b>1</b>' is not a valid integer value." << 2;
        // Field 3 is the Z of point 1. Its text converts, so the failure belongs to no single
        // field, and the focus has to stay where the test put it.
        QTest::newRow("corner at depth 0") << TFieldTexts{{3, "0"}} << "Floating point division by zero." << 0;
    }

    // Follows one failure through its whole course: a good pass to compare with, a click that
    // fails, repaints that stay silent and a second click that reports again.
    void badFieldsReportedOnce() {
        QFETCH(TFieldTexts, fields);
        QFETCH(QString, report);
        QFETCH(int, focus);
        ShowAndWaitForFirstPass();
        const QImage picture = Form1->Image2->Picture();
        Form1->RadioButton2->setChecked(true);  // a failed pass must not take the new mode's title
        // Gives the focus a known place outside the fields. The check after the report can then
        // tell a focus that was moved from one that was left alone.
        Form1->RadioButton2->setFocus();
        SetFields(fields);

        ClickRedraw();
        QCOMPARE(shown_.size(), std::size_t(0));  // told after the pass, not inside it
        QTRY_COMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].icon, QMessageBox::Critical);
        QCOMPARE(shown_[0].title, ApplicationTitle());
        QCOMPARE(shown_[0].text, report);
        QCOMPARE(Form1->windowTitle(), kAffineTitle);
        QCOMPARE(Form1->Image2->Picture(), picture);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        if (focus == 0) {
            // This asks the form, not the application, for its focus widget. The form's answer
            // does not depend on its being the active window.
            QCOMPARE(Form1->focusWidget(), Form1->RadioButton2);
        } else {
            QLineEdit* field = Form1->CoordinateFields()[focus - 1];
            QCOMPARE(Form1->focusWidget(), field);
            // The whole text is selected, so the user's next typing replaces it. For the empty
            // field both sides are empty.
            QCOMPARE(field->selectedText(), field->text());
        }

        // Repaints over the same inputs fail again, silently.
        Form1->repaint();
        Form1->update();
        QTest::qWait(50);
        QCOMPARE(shown_.size(), std::size_t(1));

        // The redraw button always tells.
        ClickRedraw();
        QTRY_COMPARE(shown_.size(), std::size_t(2));
        QCOMPARE(shown_[1].text, report);
    }

    // Closing a report may repaint the window; the pass that follows fails
    // the same way and must not open the next report, without end.
    void reportClosingRepaintIsNotReportedAgain() {
        ShowAndWaitForFirstPass();
        // The fake calls this while the report counts as still open. repaint() fails again right
        // there, and update() leaves one more paint in the queue for when the report is closed.
        whileShown_ = [] { Form1->repaint(); Form1->update(); };
        Form1->Edit4->setText(QStringLiteral("abc"));
        Form1->update();
        QTRY_COMPARE(shown_.size(), std::size_t(1));
        // Read after the report has been shown, so the repaint made from within it is already
        // counted. What can still come is the queued paint, hence the small limit below. An
        // endless chain would pass it within the second of waiting.
        const int passes = PassesStarted();
        QTest::qWait(1000);
        QCOMPARE(shown_.size(), std::size_t(1));
        QVERIFY2(PassesStarted() - passes <= 2, qPrintable(QString::number(PassesStarted() - passes)));

        // Once a pass succeeds, the same failure later is new again.
        Form1->Edit4->setText(QStringLiteral("80"));
        // This has to be repaint() and not update(): queued paints are merged into one, which
        // would find "abc" in the field again. The good pass in between would then not happen, and
        // the failure would not count as new.
        Form1->repaint();
        Form1->Edit4->setText(QStringLiteral("abc"));
        Form1->repaint();
        QTRY_COMPARE(shown_.size(), std::size_t(2));
    }

    // A modal box opened during a paint would run an event loop inside the paint event, and that
    // loop could paint the same window again. The report therefore has to wait until the paint has
    // ended.
    void reportIsNeverShownFromInsidePaint() {
        ShowAndWaitForFirstPass();
        Form1->Edit1->setText(QStringLiteral("nope"));
        Form1->repaint();  // a synchronous paint runs the failing pass
        QCOMPARE(shown_.size(), std::size_t(0));
        QTRY_COMPARE(shown_.size(), std::size_t(1));
        QCOMPARE(shown_[0].text, QStringLiteral("'nope' is not a valid integer value."));
    }

    // The report quotes the field on one line with its control characters
    // visible, and shortens a text too wide for the box to its start, an
    // ellipsis and its end; the words after it stay as they are.
    void oddFieldTextsReported_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");  // what the quoted text begins with
        QTest::addColumn<QString>("end");    // and ends with
        QTest::addColumn<bool>("shortened");
        // The text is 5000 + 1 + 4999 = 10,000 characters long. Its halves use different digits,
        // so the expected "7777" and "9999" can come only from its start and its end.
        const QString digits = QString(5000, QLatin1Char('7')) + QStringLiteral("x") + QString(4999, QLatin1Char('9'));
        QTest::newRow("10,000 characters") << digits << "7777" << "9999" << true;
        QTest::newRow("10,000 characters with spaces")
            << (QStringLiteral("begin ") + QString(9988, QLatin1Char(' ')) + QStringLiteral(" end"))
            << "begin " << " end" << true;
        QTest::newRow("a NUL inside") << QStringLiteral("12").append(QChar(0)).append(QStringLiteral("34"))
                                      << QString::fromUtf8("12\u240034") << QString::fromUtf8("12\u240034") << false;
        // The visible form of a control character is 0x2400 plus its code: the tab, 9, becomes
        // U+2409, the line feed, 0x0A, becomes U+240A, and the carriage return, 0x0D, becomes
        // U+240D.
        QTest::newRow("line breaks and a tab") << QStringLiteral("1\n2\r3\t4")
                                               << QString::fromUtf8("1\u240A2\u240D3\u24094")
                                               << QString::fromUtf8("1\u240A2\u240D3\u24094") << false;
        QTest::newRow("wide letters") << QString(3000, QChar(0x6F22)) << QString(2, QChar(0x6F22))
                                      << QString(2, QChar(0x6F22)) << true;
        QTest::newRow("short, whole") << QStringLiteral("not 1") << "not 1" << "not 1" << false;
        // Bidirectional and other format characters would reorder or hide
        // what follows them: the report shows them as code points and so
        // reads left to right.
        QTest::newRow("a right-to-left override") << QString::fromUtf8("\u202E12") << QString::fromUtf8("\u27E8U+202E\u27E912")
                                                  << QString::fromUtf8("\u27E8U+202E\u27E912") << false;
        QTest::newRow("an isolate") << QString::fromUtf8("\u20671\u2069") << QString::fromUtf8("\u27E8U+2067\u27E91")
                                    << QString::fromUtf8("1\u27E8U+2069\u27E9") << false;
        QTest::newRow("marks") << QString::fromUtf8("\u200F1\u061C") << QString::fromUtf8("\u27E8U+200F\u27E91")
                               << QString::fromUtf8("1\u27E8U+061C\u27E9") << false;
    }

    void oddFieldTextsReported() {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, shortened);
        ShowAndWaitForFirstPass();
        Form1->Edit6->setText(text);
        // Makes sure that the field itself took the text unchanged. Otherwise a cut or filtered
        // text could make the checks on the report pass or fail for the wrong reason.
        QCOMPARE(Form1->Edit6->text(), text);
        ClickRedraw();
        QTRY_COMPARE(shown_.size(), std::size_t(1));

        const QString words = QStringLiteral("' is not a valid integer value.");
        const QString& report = shown_[0].text;
        QVERIFY2(report.startsWith(QLatin1Char('\'') + start) && report.endsWith(end + words), qPrintable(report));
        // The ellipsis, U+2026, occurs in none of the test texts, so finding it means that the
        // report was shortened.
        QCOMPARE(report.contains(QChar(0x2026)), shortened);
        QVERIFY(!report.contains(QChar(0)) && !report.contains(QLatin1Char('\n')));
        QVERIFY(std::none_of(report.begin(), report.end(), [](QChar c) { return c.category() == QChar::Other_Format; }));
        QCOMPARE(Form1->focusWidget(), Form1->Edit6);
        // Only the report is rewritten. The field keeps the text as entered, odd characters
        // included, and all of it is selected.
        QCOMPARE(Form1->Edit6->selectedText(), text);

        // The box that shows it fits the screen.
        const auto box = MakeMessageBox(QMessageBox::Critical, ApplicationTitle(), report);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(box->width() <= screen.width() && box->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(box->width()).arg(box->height())));
        QVERIFY(screen.contains(box->button(QMessageBox::Ok)->geometry().translated(box->geometry().topLeft())));
    }

    void modeTakesEffectAtNextPass() {
        ShowAndWaitForFirstPass();
        const QImage affine = Form1->Image2->Picture();
        QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(Form1->RadioButton2->isChecked());
        QVERIFY(!Form1->RadioButton1->isChecked());
        // Gives the paints queued by the click time to run. Without the wait, the two checks below
        // would pass even if one of those paints led to a pass.
        QTest::qWait(50);
        QCOMPARE(Form1->windowTitle(), kAffineTitle);
        QCOMPARE(Form1->Image2->Picture(), affine);

        ClickRedraw();
        QCOMPARE(Form1->windowTitle(), kPerspectiveTitle);
        QVERIFY(Form1->Image2->Picture() != affine);
    }

    void sliderSetsRepeatLabel() {
        ShowAndWaitForFirstPass();
        const QImage picture = Form1->Image2->Picture();
        QSlider* slider = Form1->TrackBar1;
        struct TStep { Qt::Key key; const char* label; };
        // Starting from 2, Right gives 3, Page Up adds the page step for 5, and End goes to 8,
        // where another Right changes nothing. Page Down gives 6, Home gives 1, and Left stays
        // there.
        const TStep steps[] = {{Qt::Key_Right, "3"}, {Qt::Key_PageUp, "5"}, {Qt::Key_End, "8"},
                               {Qt::Key_Right, "8"}, {Qt::Key_PageDown, "6"}, {Qt::Key_Home, "1"},
                               {Qt::Key_Left, "1"}};
        for (const TStep& step : steps) {
            QTest::keyClick(slider, step.key);
            QCOMPARE(Form1->lblRepeat->text(), QString::fromLatin1(step.label));
            QCOMPARE(QString::number(slider->value()), QString::fromLatin1(step.label));
        }
        QCOMPARE(Form1->lblRepeat->size(), Form1->lblRepeat->sizeHint());  // fits its new text

        slider->setValue(4);  // set by the program: no change event
        QCOMPARE(Form1->lblRepeat->text(), QStringLiteral("1"));
        QTest::qWait(50);
        QCOMPARE(Form1->Image2->Picture(), picture);  // the picture waits for the next pass
    }

    void waitCursorCoversExactlyThePass() {
        ShowAndWaitForFirstPass();
        std::optional<Qt::CursorShape> duringPass;
        // A good pass sets the title while it runs, so this signal lets the test look at the
        // cursor from inside the pass. "No override cursor" is noted as the arrow, which keeps it
        // apart from "the signal did not come", the empty optional.
        connect(Form1, &QWidget::windowTitleChanged, this, [&] {
            duringPass = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                           : Qt::ArrowCursor;
        });
        // Qt sends windowTitleChanged only for a title that differs, and the window already has
        // the affine one. This change sends the signal too, so what it recorded is cleared again
        // on the next line.
        Form1->setWindowTitle(QStringLiteral("before"));  // so the pass changes it back
        duringPass.reset();
        // A cursor set before the pass tests both ends: the pass has to put the wait cursor over
        // it, and afterwards no override may be left, this one included.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        ClickRedraw();
        QCOMPARE(duringPass, std::optional<Qt::CursorShape>(Qt::WaitCursor));
        // The normal cursor afterwards, not the one that was there before.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // A failed pass leaves by another way than a good one, so the removal of the wait cursor
        // is checked for it separately.
        Form1->Edit6->setText(QStringLiteral("x"));
        ClickRedraw();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTRY_COMPARE(shown_.size(), std::size_t(1));
    }

    void redrawButtonClicksOnLeftReleaseOverIt() {
        ShowAndWaitForFirstPass();
        QToolButton* button = Form1->SpeedButton1;
        const QPoint inside = button->rect().center();
        int passes = PassesStarted();

        QTest::mouseClick(button, Qt::RightButton, {}, inside);
        QCOMPARE(PassesStarted(), passes);

        QTest::mousePress(button, Qt::LeftButton, {}, inside);
        // The point is relative to the button and lies outside it. A press that is released
        // elsewhere is no click, which lets the user change their mind.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(PassesStarted(), passes);

        QTest::mouseClick(button, Qt::LeftButton, {}, inside);
        QCOMPARE(PassesStarted(), passes + 1);
    }

    // Left alone after showing, the window runs the passes of its first
    // paints and then none: a pass never schedules another one.
    void idleWindowRunsBoundedPasses() {
        const int before = PassesStarted();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::qWait(1000);
        const int passes = PassesStarted() - before;
        // At least one pass has to come from showing the window, and a second is allowed because a
        // window may be painted twice as it appears. The wait that follows checks that the count
        // then stands still.
        QVERIFY2(passes >= 1 && passes <= 2, qPrintable(QString::number(passes)));
        QTest::qWait(200);
        QCOMPARE(PassesStarted() - before, passes);
    }

    // Repainting any control (as presenting a frame, a hover highlight or
    // typing in a field does) runs no pass: a pass never leads to another.
    void repaintingAControlRunsNoPass() {
        ShowAndWaitForFirstPass();
        const int passes = PassesStarted();
        // findChildren() goes through all levels, so the parts inside the group boxes are covered
        // as well. repaint() paints before it returns, so a pass it caused would already be
        // counted, and the message names the control responsible.
        for (QWidget* control : Form1->findChildren<QWidget*>()) {
            control->repaint();
            QVERIFY2(PassesStarted() == passes, qPrintable(control->objectName()));
        }
    }

    // The rows together give the rule: take what follows the last slash, cut it at the first full
    // stop, keep the first character and put the rest in lower case. "/home/x/Tex.Map.bin" gives
    // "Tex.Map.bin" and then "Tex"; the stop in "/a.b/MyProg" has no effect because the folder is
    // dropped first.
    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << "/usr/bin/texmap" << "texmap";
        QTest::newRow("first character kept") << "/opt/TEXMAP.EXE" << "Texmap";
        QTest::newRow("cut at the first full stop") << "/home/x/Tex.Map.bin" << "Tex";
        QTest::newRow("full stop in a folder only") << "/a.b/MyProg" << "Myprog";
        QTest::newRow("no folder") << "Ui_Tests" << "Ui_tests";
    }

    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void messageBoxes_data() {
        QTest::addColumn<int>("icon");
        QTest::newRow("error") << int(QMessageBox::Critical);
        QTest::newRow("notice") << int(QMessageBox::Information);
    }

    // The text carries markup on purpose. With the plain text format the user sees the tags as
    // characters, which matters because reports quote whatever was typed in a field.
    void messageBoxes() {
        QFETCH(int, icon);
        const auto box = MakeMessageBox(QMessageBox::Icon(icon), "Title", "Some <i>text</i>.");
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
        QCOMPARE(box->text(), QStringLiteral("Some <i>text</i>."));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // The "&" marks the letter of a keyboard shortcut and is not part of the visible caption.
        // It is taken out so that the comparison holds with or without one.
        QCOMPARE(box->button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
        QVERIFY(box->isModal());

        // In the window's look: its classic style on the box and on
        // everything in it, its font, and a button of text only.
        QVERIFY(dynamic_cast<TWindowStyle*>(box->style()) != nullptr);
        for (const QWidget* part : box->findChildren<QWidget*>())
            QVERIFY2(part->style() == box->style(), qPrintable(part->objectName()));
        const QFontInfo windowFont(Form1->font());
        // "qt_msgbox_label" is the object name Qt gives the text label inside a message box. If it
        // is not found the pointer is null, and the check in the loop stops the test before it is
        // used. The casts bring all three to one type, which the braced list needs.
        for (const QWidget* part : {static_cast<QWidget*>(box.get()), box->findChild<QWidget*>("qt_msgbox_label"),
                                    static_cast<QWidget*>(box->button(QMessageBox::Ok))}) {
            QVERIFY(part != nullptr);
            QCOMPARE(QFontInfo(part->font()).family(), windowFont.family());
            QCOMPARE(QFontInfo(part->font()).pixelSize(), 11);
        }
        QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
    }

    // The program gives grey windows their colour map before it makes the
    // form; on this platform that must leave the windows alone.
    void greyColourMapOnlyForXWindows() {
        GiveGreyWindowsAGreyColourMap();
        ShowAndWaitForFirstPass();
    }

    // The limit lies between 15 and 16: a screen with fewer than 16 bits a pixel gets the notice,
    // and 16 itself does not.
    void colourDepthNotice_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("notice");
        QTest::newRow("8") << 8 << true;
        QTest::newRow("15") << 15 << true;
        QTest::newRow("16") << 16 << false;
        QTest::newRow("24") << 24 << false;
        QTest::newRow("32") << 32 << false;
    }

    void colourDepthNotice() {
        QFETCH(int, bits);
        QFETCH(bool, notice);
        // The notice is shown during this call, unlike the report of a failed pass, so the count
        // can be compared at once. The form's own check of the screen added nothing before it,
        // because the offscreen screen has 32 bits.
        CheckColourDepth(bits);
        QCOMPARE(shown_.size(), std::size_t(notice ? 1 : 0));
        if (notice) {
            QCOMPARE(shown_[0].icon, QMessageBox::Information);
            QCOMPARE(shown_[0].title, QStringLiteral("Information"));
            QCOMPARE(shown_[0].text, QStringLiteral("This program runs best in 16bit colour or higher"));
        }
    }
};

// Makes the application object and runs every private slot, with init() and cleanup() around each
// data row. The include below it is needed because the class uses Q_OBJECT inside a source file,
// so its generated code has to be compiled here.
QTEST_MAIN(TWindowTest)
#include "window_test.moc"
