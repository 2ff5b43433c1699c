#pragma once

// Which address a server connection's client is known by. Behind a proxy
// every connection comes from the proxy's address; a proxy the server trusts
// names the client in X-Forwarded-For. The header from anyone else is
// ignored: any client can write one.

#include <string>
#include <string_view>
#include <vector>

namespace zibble {

class TrustedProxies {
  public:
    // Replaces the set with these address literals (canonical_address forms).
    // False, with the offending entry in `error`, when one is not an address;
    // the set is then unchanged.
    bool set(const std::vector<std::string>& addresses, std::string* error = nullptr);
    bool contains(std::string_view canonical) const;

    // The client's address for a connection from `peer` (canonical) whose
    // request carried `forwarded_for` (every X-Forwarded-For value, joined by
    // commas; empty without one). From a trusted peer the header is read from
    // its right end, past the trusted proxies it names, to the first address
    // that is not one; an entry that is no address ends the walk. Otherwise,
    // and without a usable entry, the peer itself.
    std::string client_of(const std::string& peer, std::string_view forwarded_for) const;

  private:
    std::vector<std::string> addresses_;
};

}  // namespace zibble
