// The application object's exception boundary: a raise in a paint, mouse or timer handler reaches
// the application's exception handler, and the program and the widget go on.
#include "framework/controls/kv_application.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// A widget whose paint raises while told to, and whose mouse press always raises.
class RaisingWidget : public QWidget {
public:
    bool failPaint = true;
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (failPaint) {
            throw std::runtime_error("Tegningen fejlede");
        }
        painter.fillRect(rect(), Qt::darkGreen);
        ++painted;
    }
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("Klikket fejlede"); }
};

class ApplicationBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        FrameworkHooks().applicationException = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported.push_back(e.what());
            }
        };
    }
    void TearDown() override { ResetFrameworkHooks(); }

    std::vector<std::string> reported;
};

TEST_F(ApplicationBoundary, ARaiseWhilePaintingIsReportedOnceAfterThePaint) {
    ASSERT_NE(dynamic_cast<TKvApplication*>(QCoreApplication::instance()), nullptr);
    RaisingWidget widget;
    widget.resize(60, 30);
    (void)widget.grab();
    EXPECT_TRUE(reported.empty()) << "no box in the middle of a paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, std::vector<std::string>{"Tegningen fejlede"});
    // Failing on every paint, it is not reported for each one.
    (void)widget.grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), 1u);
    // Its painter was let go: the next paint draws.
    widget.failPaint = false;
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(widget.painted, 1);
    EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::darkGreen));
    // Having painted, a new failure is news again.
    widget.failPaint = true;
    (void)widget.grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(ApplicationBoundary, ARaiseInAMouseOrTimerHandlerIsReportedAtOnce) {
    RaisingWidget widget;
    widget.failPaint = false;
    widget.resize(60, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &press));
    EXPECT_EQ(reported, std::vector<std::string>{"Klikket fejlede"});
    bool after = false;
    QTimer::singleShot(0, &widget, [] { throw std::runtime_error("Uret fejlede"); });
    QTimer::singleShot(0, &widget, [&after] { after = true; });
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, (std::vector<std::string>{"Klikket fejlede", "Uret fejlede"}));
    EXPECT_TRUE(after) << "the loop goes on after the handler's raise";
}

} // namespace
} // namespace kv
