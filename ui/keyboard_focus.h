// Where the keyboard goes when the window or a message box opens and closes.
// A window manager gives a newly shown window the keyboard and gives it back
// to the one below when that window closes. Without one, the X server does
// neither: the keyboard stays where it was when a window is mapped, and goes
// to the screen's root when the window that had it goes, so keystrokes are
// lost until a click.
#pragma once

class QWidget;

namespace texmap {

// Each time the top-level widget is shown it asks for the keyboard (Qt asks
// once it is mapped, through the window manager where there is one, which
// then does what it would anyway); when it is hidden, the window that had
// the keyboard when it was shown asks for it back.
void TakeKeyboardWhileShown(QWidget* window);

}  // namespace texmap
