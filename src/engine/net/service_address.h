#pragma once
// Which base addresses a service may have: https:// for any host, plain http:// only for the loopback hosts
// (127.0.0.1, ::1, localhost), so that nothing leaves the machine unencrypted; in a browser also the page's own
// origin, over which the game itself arrived.

#include <string>
#include <string_view>

namespace astral {

struct AddressCheck {
    std::string address;  ///< the accepted address without trailing slashes, ready for "/path" to be appended
    std::string error;    ///< empty when accepted; otherwise why not, and how to fix it

    bool ok() const { return error.empty(); }
};

/// Checks a service base address (scheme, host, optional port and path; no query or fragment).
AddressCheck check_service_address(std::string_view url);

}  // namespace astral
