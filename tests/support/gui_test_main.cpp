// Entry point of the window tests: one application object for the whole run, the programs'
// own, offscreen unless the caller chose a platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "uikit/guarded_application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vantrel::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
