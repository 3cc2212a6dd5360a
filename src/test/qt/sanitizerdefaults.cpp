// LeakSanitizer's defaults for the GUI tests. Qt 5.15's offscreen platform
// never frees the screen it creates with the application, so the
// allocations made while the platform is created are left out; malloc
// unwinds fully so that those stacks reach the creating function through
// Qt's libraries, which have no frame pointers; what the offscreen plugin
// itself keeps until exit is left out too. Unused without sanitizers.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libqoffscreen.so\n";
}
