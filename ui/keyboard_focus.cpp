/*
 * An event filter, owned as a QObject child by the window it watches, moves the keyboard on that
 * window's show and hide events and lets every event continue.
 */
#include "keyboard_focus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace texmap {

namespace {

class TKeyboardTaker : public QObject {
public:
    explicit TKeyboardTaker(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show) {
            // Read before activateWindow, which may make this window the active one.
            previous_ = QApplication::activeWindow();
            window_->activateWindow();
        } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
            // Hidden by the program (closed), not minimised by the window manager.
            if (previous_ != nullptr && previous_ != window_ && previous_->isVisible()) previous_->activateWindow();
            previous_ = nullptr;
        }
        return false;
    }

private:
    QWidget* window_;
    // Turns null if that window is destroyed meanwhile, so hiding never follows a dangling
    // pointer.
    QPointer<QWidget> previous_;
};

}  // namespace

void TakeKeyboardWhileShown(QWidget* window) { new TKeyboardTaker(window); }

}  // namespace texmap
