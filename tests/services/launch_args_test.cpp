#include "services/launch_args.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

TEST(LaunchArgs, TheFirstAddressArgumentWins) {
    const std::vector<std::string> args = {"--client", "--api-base=https://a.example/",
                                           "--server-url=ws://h:1", "--api-base=https://b/",
                                           "--server-url=ws://other:2/ws"};
    EXPECT_EQ(api_base_arg(args), "https://a.example");
    EXPECT_EQ(server_url_arg(args), "ws://h:1");
    EXPECT_EQ(last_arg_value(args, "--api-base="), "https://b/");
    EXPECT_FALSE(api_base_arg({"--client"}).has_value());
    // Only one trailing slash goes; an empty value stays empty.
    EXPECT_EQ(api_base_arg({"--api-base=http://h//"}), "http://h/");
    EXPECT_EQ(api_base_arg({"--api-base="}), "");
    // A prefix must stand at the start of the argument.
    EXPECT_FALSE(server_url_arg({"x--server-url=ws://h"}).has_value());
}

}  // namespace
}  // namespace zibble
