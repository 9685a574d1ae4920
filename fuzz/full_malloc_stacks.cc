// Linked into the sanitized programs that load fonts. fontconfig and expat keep no frame
// pointers, so the fast unwinder stops at their first frame and a leak report cannot say whose
// allocation it is; full stacks let the suppression file name fontconfig's own start-up.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
