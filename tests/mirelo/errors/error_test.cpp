/*
 * Pins down the rules of the Error value: an empty one converts to false and means success,
 * wrapping puts text in front and keeps the inner error, and appending gathers errors into one
 * flat list.
 */
#include "mirelo/errors/error.h"

#include <gtest/gtest.h>

namespace {

using mirelo::Append;
using mirelo::Error;

TEST(Error, EmptyMeansSuccess) {
  EXPECT_FALSE(Error());
  EXPECT_TRUE(Error::New("boom"));
  EXPECT_EQ(Error().Text(), "");
}

TEST(Error, WrapKeepsTheCause) {
  const Error cause = Error::New("connection refused");
  const Error wrapped = Error::Wrap("Ошибка подключения", cause);
  EXPECT_EQ(wrapped.Text(), "Ошибка подключения: connection refused");
  ASSERT_NE(wrapped.Cause(), nullptr);
  EXPECT_EQ(wrapped.Cause()->Text(), "connection refused");
}

TEST(Error, AppendFollowsTheMultiErrorRule) {
  const Error a = Error::New("a");
  const Error b = Error::New("b");
  const Error c = Error::New("c");

  // Empty errors drop out, so with one real operand the result is that error alone and not a
  // combined one with a single member.
  EXPECT_FALSE(Append(Error(), Error()));
  EXPECT_EQ(Append(a, Error()).Text(), "a");
  EXPECT_FALSE(Append(a, Error()).IsCombined());
  EXPECT_EQ(Append(Error(), a).Text(), "a");
  EXPECT_FALSE(Append(Error(), a).IsCombined());

  const Error combined = Append(Append(a, b), c);
  EXPECT_EQ(combined.Text(), "a; b; c");
  EXPECT_EQ(combined.Members().size(), 3U);
  // Combined errors never nest: appending one combined error to another flattens it.
  const Error flat = Append(combined, Append(a, b));
  // Three members plus two give five; the repeated a and b are kept.
  EXPECT_EQ(flat.Members().size(), 5U);
  EXPECT_EQ(flat.Text(), "a; b; c; a; b");
  const Error many[] = {Error(), a, combined, Error(), c};
  // The empty entries vanish and combined opens into its members: 1 + 3 + 1 texts.
  EXPECT_EQ(mirelo::Combine(many).Text(), "a; a; b; c; c");
  // The span covers an empty error and a, which leaves one.
  EXPECT_FALSE(mirelo::Combine(std::span<const Error>(many, 2)).IsCombined());
}

}  // namespace
