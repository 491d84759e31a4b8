// The Authorization header decoder, byte for byte.
#include <gtest/gtest.h>

#include "platform/http/basic_auth.h"

using vq::http::parseBasicAuthorization;

namespace {

struct AuthHeaderCase {
    std::string header;
    bool decodes;
    std::string user, password;
};

class AuthHeader : public ::testing::TestWithParam<AuthHeaderCase> {};

TEST_P(AuthHeader, DecodesWithEveryByteKept)
{
    const AuthHeaderCase &c = GetParam();
    const auto credentials = parseBasicAuthorization(c.header);
    ASSERT_EQ(credentials.has_value(), c.decodes) << c.header;
    if (!c.decodes)
        return;
    EXPECT_EQ(credentials->user, c.user);
    EXPECT_EQ(credentials->password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AuthHeader,
    ::testing::Values(
        AuthHeaderCase{"Basic Ym9iOnBhOnNz", true, "bob", "pa:ss"},
        // The NUL and what follows it stay part of the password.
        AuthHeaderCase{"Basic Ym9iOnMzY3JldABqdW5r", true, "bob", std::string("s3cret\0junk", 11)},
        AuthHeaderCase{"basic  YTo= ", true, "a", ""},
        AuthHeaderCase{"Basic YWI6Yw==", true, "ab", "c"},
        AuthHeaderCase{"Basic YWI6Yw", true, "ab", "c"},
        AuthHeaderCase{"Basic YWI6Yw=", false, "", ""},
        AuthHeaderCase{"Basic YWI6Y", false, "", ""},
        AuthHeaderCase{"Basic !!!notbase64", false, "", ""},
        AuthHeaderCase{"Basic Ym9i", false, "", ""},  // no ":"
        AuthHeaderCase{"Digest Ym9iOnBhOnNz", false, "", ""},
        AuthHeaderCase{"BasicYm9iOnBhOnNz", false, "", ""},
        AuthHeaderCase{"Basic", false, "", ""},
        AuthHeaderCase{"", false, "", ""}));

} // namespace
