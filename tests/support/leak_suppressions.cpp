// LeakSanitizer's suppressions for the test programs. PocketSphinx's support library keeps parts
// of every grammar it parses (its JSGF reader never frees them); only allocations made inside that
// library are let through, so leaks of our own still fail the tests.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libsphinxbase\n"; }
