// The Qt tests' watchdog (main.cpp): a test that leaves a modal box open
// ends with its failure instead of waiting for ever. The cases that show it
// fail on purpose, so they are disabled; the test below runs them in a child
// process of this program.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "gui/qt_frontend.h"

namespace burs::qt {
namespace {

// An assertion fails inside the answer to a message box.
TEST(ModalWatchdogSelfTest, DISABLED_FailedAssertionInsideTheAnswer) {
  QtFrontend fe;
  QTimer::singleShot(0, [] { ASSERT_TRUE(false) << "deliberate failure inside the answer"; });
  fe.message("Cevapsız kutu");
}

// Nothing answers the message box.
TEST(ModalWatchdogSelfTest, DISABLED_UnansweredBox) {
  QtFrontend fe;
  fe.message("Cevapsız kutu");
}

TEST(ModalWatchdogTest, ABoxLeftOpenEndsTheTestWithAFailure) {
  struct Case {
    const char* test;
    const char* says;
  };
  for (const Case& c : {Case{"DISABLED_FailedAssertionInsideTheAnswer", "deliberate failure inside the answer"},
                        Case{"DISABLED_UnansweredBox", "stayed open unanswered"}}) {
    SCOPED_TRACE(c.test);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BURS_TEST_MODAL_BOUND_MS", "500");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", QString("--gtest_filter=ModalWatchdogSelfTest.") + c.test});
    ASSERT_TRUE(child.waitForStarted());
    // A guard against the hang this is about, far above what the child takes.
    if (!child.waitForFinished(120000)) {
      child.kill();
      child.waitForFinished();
      FAIL() << "the child still waited for its box";
    }
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
    EXPECT_TRUE(out.contains(QString("[  FAILED  ] ModalWatchdogSelfTest.") + c.test)) << out.toStdString();
  }
}

}  // namespace
}  // namespace burs::qt
