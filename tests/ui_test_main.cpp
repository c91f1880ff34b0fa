#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The clock window ends the program by telling the application to quit,
// which makes every later nested event loop return at once. One turn of the
// application's own loop before each test clears that.
class ClearPendingQuit : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

// Widget tests need a QApplication; they run on the offscreen platform.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearPendingQuit);
    return RUN_ALL_TESTS();
}
