// Compiled into every program of a sanitized build (ZR_SANITIZE, ZR_FUZZ): the options they start
// with. ASAN_OPTIONS can still change each of them.
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 and of LLVM before 17 watches each
// thread's first use of a shared object's thread-local storage and guesses where the block lies. On
// a glibc of 2.25 or later, a block that happens to start 16 bytes into a page is taken for one with
// glibc 2.19's header, and the allocator's bookkeeping in front of it for the block's address and
// size. LeakSanitizer scans that range at exit and its tracer dies ("Tracer caught signal 11",
// "DTLS 11 at 0x…6cf-0x…17d1"). Which block lands there depends on the order of allocations: today
// libjpeg-turbo's one thread-local word, brought in by Qt's JPEG plugin, in two of the photo tests;
// poppler and the libraries under OpenCV keep such storage too. Without the guess, leaks are looked
// for as before: the blocks are the dynamic linker's allocations, which LeakSanitizer still reaches,
// and what they point to counts as held.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
