/*
 * Checks that ProcessRunning knows live processes from ended ones and refuses numbers that are no
 * process id.
 */
#include "platform/process_status.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel {
namespace {

TEST(ProcessStatus, RunningUntilReaped) {
  EXPECT_TRUE(ProcessRunning(::getpid()));
  EXPECT_TRUE(ProcessRunning(1));  // init: someone else's, still there
  EXPECT_FALSE(ProcessRunning(0));
  EXPECT_FALSE(ProcessRunning(-5));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Asked only after waitpid, since an ended child keeps its id until then.
  EXPECT_FALSE(ProcessRunning(child));
}

}  // namespace
}  // namespace vantorel
