// The suite's application object: every event Qt delivers passes the framework's exception
// boundary, so that a raise in a program's paint, mouse, key or timer handler goes to the
// application's exception handler (its box or log) instead of unwinding through Qt.
#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>
#include <vector>

namespace kv {

class TKvApplication : public QApplication {
public:
    TKvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // While the application's exception handler runs: the object whose event raised (nullptr
    // for an exception from elsewhere, or when that object has gone).
    static QObject* ExceptionSender();

private:
    // An event's exception: reported at once, or, from painting, after the paint has finished.
    void Report(std::exception_ptr error, QObject* receiver, const QEvent* event);

    // The receivers whose last paint raised: a widget that fails on every paint is reported once
    // until it paints again, instead of a box for each repaint the box itself causes.
    std::vector<QPointer<QObject>> failedPainting_;
};

} // namespace kv
