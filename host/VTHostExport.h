#pragma once

// Host classes live in the host's own shared libraries. They must keep default
// visibility even when a client (such as the panel library) compiles with
// -fvisibility=hidden, or references to them would be bound as hidden and
// fail to resolve against the host at load time.
#if defined(_WIN32)
#  define VTHOST_EXPORT
#else
#  define VTHOST_EXPORT __attribute__((visibility("default")))
#endif
