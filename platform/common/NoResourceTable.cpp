// An empty resource table for programs that link none (on Windows the viewer's resources are in
// its resource section). It sits alone in its archive member so that a program's own table wins.
#include "platform/Resources.h"

extern "C" {
const platform::EmbeddedResource zarvikEmbeddedResources[] = {{0, 0, nullptr, 0}};
const std::size_t zarvikEmbeddedResourceCount = 0;
}
