#include "gui/base/application.h"
#include "gui/widgets/icons.h"

#include <gtest/gtest.h>

// The window tests run inside the program's own application object, so that
// its error handler and key preview are the real ones.
int main(int argc, char** argv)
{
    // Test runs have no display of their own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tafelton::TafeltonApplication app(argc, argv);
    app.setWindowIcon(tafelton::applicationIcon());  // as the program's main does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
