#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>

// The desktop tests start the real program on an X server and watch it from
// outside; with-desktop.sh provides a private one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "desktop_tests need an X display: run them as "
                             "tests/desktop/with-desktop.sh -- desktop_tests\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
