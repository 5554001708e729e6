// The window's captions always fit their controls. Its controls have the
// fixed sizes of the layout, measured with Liberation Sans of 11 pixels;
// where the face Qt picked is wider (a fallback such as DejaVu Sans, in
// which "Affine (linear - can appear distorted)" runs past the end of its
// button), the window's font is made smaller, a pixel at a time, until every
// caption fits whole.
#pragma once

class QWidget;

namespace texmap {

// Whether every caption in the window fits its control, in the control's
// font and style: a label's text in the label, an option button's in the
// part after its indicator, a group box's across the box.
bool CaptionsFit(const QWidget* window);

inline constexpr int kSmallestCaptionPixels = 7;

// Makes the window's font smaller until CaptionsFit, from its current size
// down to kSmallestCaptionPixels; where the captions do not fit even then
// (a face far wider than any sans-serif a system offers), the window keeps
// that size and says so on standard error. Run it once the window's
// controls, style and font are set.
void FitCaptions(QWidget* window);

}  // namespace texmap
