// The optional version library the main menu reads its version from.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void GetVersion(const char **programPath, int32_t *major,
                                                                   int32_t *minor, int32_t *patch)
{
    (void)programPath; // one version for every program of the installation
    *major = ORVANE_VERSION_MAJOR;
    *minor = ORVANE_VERSION_MINOR;
    *patch = ORVANE_VERSION_PATCH;
}
