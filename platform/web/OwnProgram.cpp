// A page's "own program" is its payload alone (an image of no bytes): a packed page carries its
// document and song there, a plain page nothing. Pages are written from the template, never from
// the page itself, so there is no path to compare outputs with.
#include "platform/OwnProgram.h"

#include <cstring>
#include <vector>

#include "platform/web/OwnPage.h"

namespace platform {

namespace {
std::vector<unsigned char> ownPage;
bool given = false;
}  // namespace

void setOwnPage(const unsigned char* bytes, std::size_t size) {
    ownPage.assign(bytes, bytes + size);
    given = true;
}

std::int64_t ownProgramSize() { return given ? static_cast<std::int64_t>(ownPage.size()) : -1; }

bool readOwnProgram(std::int64_t offset, void* destination, std::size_t size) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) > ownPage.size() || size > ownPage.size() - offset)
        return false;
    if (size != 0) std::memcpy(destination, ownPage.data() + offset, size);
    return true;
}

std::string ownProgramPath() { return std::string(); }

}  // namespace platform
