#include "base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

// Most failures are only reported: built from a text, they are of no kind a caller acts on.
TEST(Result, AnErrorFromATextAloneIsAPlainFailure) {
  Result<int> value = Err{"the file is missing"};
  Result<void> done = Err{"the file is missing"};
  ASSERT_FALSE(value.ok());
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(value.code(), ErrCode::Failed);
  EXPECT_EQ(done.code(), ErrCode::Failed);
  EXPECT_EQ(value.error(), "the file is missing");
  EXPECT_EQ(done.error(), "the file is missing");
}

// An error handed up through results of other types, with and without a value, arrives with the
// code and the text it started with.
TEST(Result, AnErrorPassedOnKeepsItsCodeAndText) {
  const ErrCode codes[] = {ErrCode::Failed, ErrCode::TooLong, ErrCode::Refused,
                           ErrCode::WriteFailed};
  for (const ErrCode code : codes) {
    SCOPED_TRACE(static_cast<int>(code));
    const Result<void> first = Err{code, "the reply is longer than 10 bytes"};
    const Result<std::string> second = first.err();
    const Result<int> third = second.err();
    const Result<void> last = third.err();
    const auto arrived = [&](const auto& result) {
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.code(), code);
      EXPECT_EQ(result.error(), "the reply is longer than 10 bytes");
    };
    arrived(second);
    arrived(third);
    arrived(last);
  }
}

}  // namespace
}  // namespace bw
