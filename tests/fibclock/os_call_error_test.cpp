#include <gtest/gtest.h>

#include <cerrno>

#include "OsCallError.hpp"

namespace {

TEST(OsCallError, NamesTheKindOfErrorAndDescribesIt) {
  const struct {
    int error_number;
    const char* message;
  } cases[] = {
      {EEXIST, "call: already exists (File exists)"},
      {EHOSTUNREACH, "call: does not exist (No route to host)"},
      {EFBIG, "call: permission denied (File too large)"},
      {ENOSYS, "call: unsupported operation (Function not implemented)"},
      {EINTR, "call: interrupted (Interrupted system call)"},
      {EOVERFLOW, "call: failed (Value too large for defined data type)"},
      {0, "call: failed (Success)"},
  };
  for (const auto& [error_number, message] : cases) {
    EXPECT_STREQ(os_call_error("call", error_number).what(), message);
  }
}

}  // namespace
