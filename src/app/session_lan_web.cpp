// A page hosts no LAN room.
#include "app/session.h"

namespace zibble {

LanHost* Session::lan_host() const {
    return nullptr;
}

bool Session::is_hosting_lan() const {
    return false;
}

bool Session::create_lan_room(Mode /*mode*/) {
    return false;
}

void Session::stop_lan_host() {}

}  // namespace zibble
