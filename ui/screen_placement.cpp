#include "screen_placement.h"

#include <QEvent>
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

void Centre(QWidget* window) {
    window->move(CentredPosition(window->screen()->geometry(), window->frameGeometry().size()));
}

// Before a window is mapped, a window manager's frame is not known yet and
// the outer size is the client size; the first exposure comes after the
// frame has been put on.
class TCentring : public QObject {
public:
    explicit TCentring(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && handle_ == nullptr) {
            Centre(window_);
            handle_ = window_->windowHandle();
            if (handle_ != nullptr) handle_->installEventFilter(this);
        } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
            Centre(window_);
            handle_->removeEventFilter(this);
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QWindow> handle_;
};

}  // namespace

void CentreOnScreenWhenShown(QWidget* window) { new TCentring(window); }

}  // namespace texmap
