// Leaks the leak checker would report from libraries outside Morvane: fontconfig keeps its
// process-wide configuration until exit, and the CPU Vulkan driver keeps per-instance state its
// loader never frees. The driver is unloaded when the last instance goes, which would leave its
// frames unnamed in a report, so the test process keeps it mapped.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libvulkan_lvp.so\n"
           "leak:libvulkan.so\n"
           "leak:libLLVM\n";
}

namespace {
[[maybe_unused]] const void* const kKeepDriverMapped = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
}  // namespace
