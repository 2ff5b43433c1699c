/*
 * Answers a constant for the web build, without platform checks.
 */
#include "net/client/platform_name.h"

namespace zibble {

std::string platform_name() {
    return "web";
}

}  // namespace zibble
