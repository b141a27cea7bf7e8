#include <gtest/gtest.h>

#include "ftp/FtpListParser.h"

namespace {

TEST(FtpListParserTest, Placeholder) {
    EXPECT_TRUE(ParseFtpListing("", FtpListFormat::List).empty());
}

}  // namespace
