#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Test discovery runs this binary at build time, where there is no display: default to the offscreen
// platform unless the caller chose another.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Settings stores opened by name (the shared language manager's) live in a folder of this run, so
    // tests that change the interface language never touch the user's own settings.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    // Likewise the user's state folder, where what the application leaves for its next start is kept.
    QTemporaryDir stateFolder;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
