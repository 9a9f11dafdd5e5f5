#include "channels/fast_trig.h"
#include "channels/wide_clones.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEKT_X86_VECTORS 1
#endif

namespace vekt {

#if VEKT_X86_VECTORS
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double tan_pi_12 = 0.26794919243112270;
constexpr double sqrt3 = 1.7320508075688772;

// A vector register of N doubles (GCC vector extensions: the arithmetic operators work lane by
// lane, a comparison gives all bits set in the lanes where it holds).
template <std::size_t N>
struct Lanes;
template <>
struct Lanes<2> {
    typedef double Register __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
    typedef double Register __attribute__((vector_size(32)));
};
template <>
struct Lanes<8> {
    typedef double Register __attribute__((vector_size(64)));
};

// fast_atan2 on N pairs at a time, one pair a lane: every operation of the scalar form in the same
// order, its branches made lane selects. Returns how many pairs it did (a whole number of steps);
// a step with a non-number or an infinity in a lane is handed to the scalar form. Always inlined,
// so it compiles for the instruction set of the function that calls it; no caller may allow fused
// multiply-add, which would round differently from the scalar form.
template <std::size_t N>
[[gnu::always_inline]] inline std::size_t atan2_lanes(const double* ys, const double* xs, double* out,
                                                      std::size_t n) {
    using V = typename Lanes<N>::Register;
    using Mask = decltype(V{} < V{});
    const V zero = {};
    const V inf = zero + HUGE_VAL;
    const Mask sign_bit = __builtin_bit_cast(Mask, -zero);
    std::size_t k = 0;
    for (; k + N <= n; k += N) {
        V y, x;
        std::memcpy(&y, ys + k, sizeof y);
        std::memcpy(&x, xs + k, sizeof x);
        const V ax = __builtin_bit_cast(V, __builtin_bit_cast(Mask, x) & ~sign_bit);
        const V ay = __builtin_bit_cast(V, __builtin_bit_cast(Mask, y) & ~sign_bit);
        const Mask finite = (ax < inf) & (ay < inf);
        const bool all_finite = [&finite]<std::size_t... J>(std::index_sequence<J...>) {
            return (finite[J] & ...) != 0;
        }(std::make_index_sequence<N>());
        if (!all_finite) {
            for (std::size_t j = k; j < k + N; ++j) out[j] = fast_atan2(ys[j], xs[j]);
            continue;
        }
        const Mask swap = ay > ax;
        const V hi = swap ? ay : ax, lo = swap ? ax : ay;
        const Mask reduce = lo > tan_pi_12 * hi;
        const V num = reduce ? lo * sqrt3 - hi : lo;
        const V den = reduce ? lo + hi * sqrt3 : hi;
        const V t = num / den;
        const V u = t * t, u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        const V q01 = 1.0 - u * (1.0 / 3), q23 = 1.0 / 5 - u * (1.0 / 7), q45 = 1.0 / 9 - u * (1.0 / 11);
        const V q67 = 1.0 / 13 - u * (1.0 / 15), q89 = 1.0 / 17 - u * (1.0 / 19);
        const V p = (q01 + q23 * u2) + (q45 + q67 * u2) * u4 + q89 * u8;
        V r = (reduce ? zero + pi / 6.0 : zero) + t * p;
        r = hi == 0.0 ? zero : r;
        r = swap ? pi / 2.0 - r : r;
        r = (__builtin_bit_cast(Mask, x) < 0) ? pi - r : r;  // on the sign bit of x
        r = __builtin_bit_cast(V, (__builtin_bit_cast(Mask, r) & ~sign_bit) | (__builtin_bit_cast(Mask, y) & sign_bit));
        std::memcpy(out + k, &r, sizeof r);
    }
    return k;
}

std::size_t atan2_sse2(const double* ys, const double* xs, double* out, std::size_t n) {
    return atan2_lanes<2>(ys, xs, out, n);
}

__attribute__((target("avx2"))) std::size_t atan2_avx2(const double* ys, const double* xs, double* out,
                                                       std::size_t n) {
    return atan2_lanes<4>(ys, xs, out, n);
}

// AVX-512 brings fused multiply-add with it, which the compiler would otherwise use for a * b + c:
// contraction is switched off for this function.
VEKT_AVX512_NO_CONTRACTION std::size_t atan2_avx512(
    const double* ys, const double* xs, double* out, std::size_t n) {
    return atan2_lanes<8>(ys, xs, out, n);
}

}  // namespace
#endif

#if VEKT_X86_VECTORS
namespace {
__attribute__((target("avx2"))) std::size_t sqrt_avx2(double* v, std::size_t n) {
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) _mm256_storeu_pd(v + k, _mm256_sqrt_pd(_mm256_loadu_pd(v + k)));
    return k;
}
__attribute__((target("avx512f"))) std::size_t sqrt_avx512(double* v, std::size_t n) {
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) _mm512_storeu_pd(v + k, _mm512_maskz_sqrt_pd(static_cast<__mmask8>(0xFF), _mm512_loadu_pd(v + k)));
    return k;
}
}  // namespace
#endif

void sqrt_batch(double* v, std::size_t n) {
    std::size_t k = 0;
#if VEKT_X86_VECTORS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (avx512) k = sqrt_avx512(v, n);
    if (avx2) k += sqrt_avx2(v + k, n - k);
    for (; k + 2 <= n; k += 2) _mm_storeu_pd(v + k, _mm_sqrt_pd(_mm_loadu_pd(v + k)));
#endif
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}

void fast_atan2_batch_lanes(const double* ys, const double* xs, double* out, std::size_t n, int lanes) {
    std::size_t k = 0;
#if VEKT_X86_VECTORS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    if (lanes >= 8 && avx512) {
        k = atan2_avx512(ys, xs, out, n);
    } else {
        k = lanes >= 4 && avx2 ? atan2_avx2(ys, xs, out, n) : atan2_sse2(ys, xs, out, n);
    }
#else
    (void)lanes;
#endif
    for (; k < n; ++k) out[k] = fast_atan2(ys[k], xs[k]);
}

void fast_atan2_batch(const double* ys, const double* xs, double* out, std::size_t n) {
    fast_atan2_batch_lanes(ys, xs, out, n, 8);
}

}  // namespace vekt
