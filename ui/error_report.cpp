#include "error_report.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <optional>

namespace texmap {

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);  // a field's text is shown as typed, never as markup
    box->setModal(true);
    return box;
}

TMessageShower& MessageShower() {
    static TMessageShower shower = [](QMessageBox::Icon icon, const QString& title, const QString& text) {
        MakeMessageBox(icon, title, text)->exec();
    };
    return shower;
}

namespace {

struct TReportedFailure {
    QString message;
    QStringList inputs;
    bool operator==(const TReportedFailure&) const = default;
};

// The failure told last (or queued to be told). While the inputs stay the
// same, a paint that fails again is that same failure: closing the box may
// repaint the window, and telling it again would open the next box, without end.
std::optional<TReportedFailure> lastReported;

}  // namespace

void ReportHandlerError(const QString& message, TReportRule rule, const QStringList& inputs) {
    TReportedFailure failure{message, inputs};
    if (rule == TReportRule::UnlessRepeated && lastReported == failure) return;
    lastReported = failure;
    const QString text = message + QLatin1Char('.');
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { MessageShower()(QMessageBox::Critical, ApplicationTitle(), text); },
        Qt::QueuedConnection);
}

void ForgetReportedFailure() { lastReported.reset(); }

}  // namespace texmap
