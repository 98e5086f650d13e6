// Fontconfig keeps its process-wide configuration (loaded once for the layout engine's font map)
// until the process ends, which the leak checker would otherwise report after every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
