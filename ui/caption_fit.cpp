#include "caption_fit.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cstdio>

namespace texmap {

namespace {

// Ink is what the text covers by an eighth or more. Beside a glyph's edge,
// antialiasing leaves a fringe fainter than that (Liberation Sans's colon
// in "Point 1:" leaves one of a twentieth in the column past its label),
// which no one reads as part of the caption.
constexpr int kInkAlpha = 32;

// Whether `text`, drawn as the style draws a caption (in `area`, aligned by
// `alignment`), puts all its ink inside `area`. Metrics cannot tell: the
// advance of a last colon ends past its ink, and a bounding rectangle is
// rounded outwards; so it is drawn, with room on every side to spill into.
bool InkInside(const QFont& font, const QString& text, int alignment, QSize area) {
    const int room = area.height() + 2 * QFontInfo(font).pixelSize();
    QImage picture(area + QSize(2 * room, 2 * room), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(room, room), area), alignment | Qt::TextShowMnemonic | Qt::TextDontClip, text);
    }
    const QRect inside(QPoint(room, room), area);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) >= kInkAlpha && !inside.contains(x, y)) return false;
    }
    return true;
}

// A label draws its text from its top-left corner (no frame, margin or indent).
bool CaptionFits(const QLabel* label) {
    return InkInside(label->font(), label->text(), int(label->alignment()), label->size());
}

// An option button draws its caption in the part after its indicator and
// the spacing (the style's contents rectangle), centred from top to bottom.
bool CaptionFits(const QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    return InkInside(button->font(), button->text(), Qt::AlignLeft | Qt::AlignVCenter, contents.size());
}

}  // namespace

bool CaptionsFit(const QWidget* window) {
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (!CaptionFits(label)) return false;
        } else if (const auto* button = qobject_cast<const QRadioButton*>(control)) {
            if (!CaptionFits(button)) return false;
        } else if (qobject_cast<const QGroupBox*>(control) != nullptr) {
            // A group box's caption lies in its frame line, with the room
            // around it that the style gives; its height is the controls'.
            if (control->minimumSizeHint().width() > control->width()) return false;
        }
    }
    return true;
}

void FitCaptions(QWidget* window) {
    QFont font = window->font();
    while (!CaptionsFit(window)) {
        if (font.pixelSize() <= kSmallestCaptionPixels) {
            std::fprintf(stderr, "texmap: the captions do not fit their controls even in %s of %d pixels\n",
                         qPrintable(QFontInfo(font).family()), font.pixelSize());
            return;
        }
        font.setPixelSize(font.pixelSize() - 1);
        window->setFont(font);
    }
}

}  // namespace texmap
