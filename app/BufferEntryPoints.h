// The buffer-object entry points, fetched once by the render thread while its context is current.
#pragma once

// False when any of the seven does not resolve.
bool fetchBufferEntryPoints();
