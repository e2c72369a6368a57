// The small text rules the routes share.
#include <gtest/gtest.h>

#include "wifi/values.h"

namespace veldra::wifi {
namespace {

TEST(WifiValues, TimeText) {
  struct Case {
    std::int64_t ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},
      {1795857302123, "2026-11-28T09:15:02.123Z"},
      {4102444799999, "2099-12-31T23:59:59.999Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  // Each case pairs epoch milliseconds with the expected text, including a leap day and -1, which
  // must become the last millisecond of 1969 rather than truncate toward zero.
  for (const auto& c : cases) EXPECT_EQ(IsoUtcMs(c.ms), c.text) << c.ms;
}

TEST(WifiValues, Texts) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  // Only ASCII letters are lowered; the non-ASCII É is left as it is.
  EXPECT_EQ(AsciiLower("AwA-É"), "awa-É");
  EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
  EXPECT_FALSE(ConstantTimeEquals("", "a"));
}

}  // namespace
}  // namespace veldra::wifi
