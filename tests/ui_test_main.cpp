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

// Widget tests need a QApplication; they run on the offscreen platform. On
// Windows the offscreen platform looks for fonts in a folder of its own
// rather than among the system's, so there the runner may name another
// platform (the native one) in VEKTA_TEST_PLATFORM, and the tests measure
// text in the system's fonts. (Wine hands no QT_* variable of the host on
// to a Windows program, so Qt's own variable cannot carry it.)
int main(int argc, char** argv) {
    QByteArray platform = "offscreen";
#ifdef _WIN32
    if (qEnvironmentVariableIsSet("VEKTA_TEST_PLATFORM"))
        platform = qgetenv("VEKTA_TEST_PLATFORM");
#endif
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearPendingQuit);
    return RUN_ALL_TESTS();
}
