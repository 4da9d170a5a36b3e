#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Processes Qt's events until predicate holds or timeout_ms pass. The answer is for a gtest
// check, ASSERT_TRUE(WaitUntil(...)) << what was awaited, so that a wait that runs out fails
// the test: QtTest's QTRY_ macros only return from the function, and the test passes.
template <class Predicate>
::testing::AssertionResult WaitUntil(Predicate predicate, int timeout_ms = 5000) {
  if (QTest::qWaitFor(predicate, timeout_ms)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "still not so after " << timeout_ms << " ms";
}
