#include "screen_placement.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace texmap {

QPoint CentredPosition(const QRect& area, const QSize& outer) {
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

namespace {

// The outer frame as the window system tells it now. A widget keeps the
// frame it last heard of until it is moved; its window asks again.
QRect OuterFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window->frameGeometry();
}

// Places the client area, not the frame. QWidget::move places the frame by
// the margins the widget last heard of, which can still be none just after
// the window manager has reparented the window into its frame: the frame
// then lands short by its own margins, left and up. The window's margins,
// asked now, are the ones the window system applies.
void Centre(QWidget* window) {
    const QPoint frameTopLeft = CentredPosition(window->screen()->geometry(), OuterFrame(window).size());
    const QWindow* handle = window->windowHandle();
    const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
    window->setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window->size()));
}

bool FrameKnown(const QWidget* window) { return OuterFrame(window).size() != window->size(); }

// Before a window is mapped, a window manager's frame is not known yet and
// the outer size is the client size. The frame is usually known by the
// first exposure; a busy window manager may put it on later, and Qt learns
// of it with the move that reparenting into the frame makes. So after the
// first exposure the window is centred once more when the frame turns up,
// and never again after that. Without a window manager there is no frame,
// and nothing moves the window after its first exposure.
class TCentring : public QObject {
public:
    explicit TCentring(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && handle_ == nullptr) {
            Centre(window_);
            handle_ = window_->windowHandle();
            if (handle_ != nullptr) handle_->installEventFilter(this);
        } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed() && !exposed_) {
            exposed_ = true;
            handle_->removeEventFilter(this);
            Centre(window_);
            if (FrameKnown(window_)) Done();
        } else if (watched == window_ && exposed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                   FrameKnown(window_)) {
            Done();
            Centre(window_);
        }
        return false;
    }

private:
    void Done() {
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    bool exposed_ = false;
};

}  // namespace

void CentreOnScreenWhenShown(QWidget* window) { new TCentring(window); }

}  // namespace texmap
