#pragma once
// The per-sample loops are compiled three times, for AVX-512 (x86-64-v4), for AVX2 and for the
// baseline, and the loader picks one per processor: they run eight or four samples to a register
// there. Contraction into fused multiply-add stays off in all three (AVX-512 and AVX2 machines
// would allow it), so every sample goes through the same correctly rounded operations whichever
// runs. GCC takes that per function (VEKT_NO_CONTRACTION); clang for the rest of the file that
// includes this header.
#if defined(__x86_64__) && defined(__clang__)
#pragma clang fp contract(off)
#define VEKT_WIDE_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define VEKT_AVX512_NO_CONTRACTION __attribute__((target("avx512f,avx512dq")))
#elif defined(__x86_64__) && defined(__GNUC__)
#define VEKT_WIDE_CLONES \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"), optimize("fp-contract=off")))
#define VEKT_AVX512_NO_CONTRACTION __attribute__((target("avx512f,avx512dq"), optimize("fp-contract=off")))
#else
#define VEKT_WIDE_CLONES
#endif
