// The native drivers: GL 1.x as the scene uses it, all of it.
#include "platform/GLContext.h"

namespace platform {

const GLFeatures& glFeatures() {
    static const GLFeatures all;
    return all;
}

}  // namespace platform
