#include "codec/AdapterEcho.h"

#include <algorithm>

namespace Module1 {

Bytes AfterEcho(const Bytes& received, const Bytes& request)
{
    if (!request.empty() && received.size() >= request.size()
        && std::equal(request.begin(), request.end(), received.begin()))
        return Bytes(received.begin() + static_cast<std::ptrdiff_t>(request.size()), received.end());
    return received;
}

}  // namespace Module1
