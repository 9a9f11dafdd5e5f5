#include "channels/fast_trig.h"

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

// Two pairs at a time. The AVX2 twin below is the same sequence on four lanes; neither may be
// compiled with fused multiply-add, which would round differently from the scalar form.
std::size_t atan2_sse2(const double* ys, const double* xs, double* out, std::size_t n) {
    auto c = [](double v) { return _mm_set1_pd(v); };
    auto select = [](__m128d mask, __m128d a, __m128d b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); };
    const __m128d sign_bit = c(-0.0);
    const __m128d inf = c(HUGE_VAL);
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128d y = _mm_loadu_pd(ys + k), x = _mm_loadu_pd(xs + k);
        const __m128d ax = _mm_andnot_pd(sign_bit, x), ay = _mm_andnot_pd(sign_bit, y);
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(ax, inf), _mm_cmplt_pd(ay, inf))) != 3) {
            out[k] = fast_atan2(ys[k], xs[k]);
            out[k + 1] = fast_atan2(ys[k + 1], xs[k + 1]);
            continue;
        }
        const __m128d swap = _mm_cmpgt_pd(ay, ax);
        const __m128d hi = select(swap, ay, ax), lo = select(swap, ax, ay);
        const __m128d reduce = _mm_cmpgt_pd(lo, _mm_mul_pd(c(tan_pi_12), hi));
        const __m128d num = select(reduce, _mm_sub_pd(_mm_mul_pd(lo, c(sqrt3)), hi), lo);
        const __m128d den = select(reduce, _mm_add_pd(lo, _mm_mul_pd(hi, c(sqrt3))), hi);
        const __m128d t = _mm_div_pd(num, den);
        const __m128d u = _mm_mul_pd(t, t), u2 = _mm_mul_pd(u, u), u4 = _mm_mul_pd(u2, u2), u8 = _mm_mul_pd(u4, u4);
        const __m128d q01 = _mm_sub_pd(c(1.0), _mm_mul_pd(u, c(1.0 / 3)));
        const __m128d q23 = _mm_sub_pd(c(1.0 / 5), _mm_mul_pd(u, c(1.0 / 7)));
        const __m128d q45 = _mm_sub_pd(c(1.0 / 9), _mm_mul_pd(u, c(1.0 / 11)));
        const __m128d q67 = _mm_sub_pd(c(1.0 / 13), _mm_mul_pd(u, c(1.0 / 15)));
        const __m128d q89 = _mm_sub_pd(c(1.0 / 17), _mm_mul_pd(u, c(1.0 / 19)));
        const __m128d p = _mm_add_pd(_mm_add_pd(_mm_add_pd(q01, _mm_mul_pd(q23, u2)),
                                                _mm_mul_pd(_mm_add_pd(q45, _mm_mul_pd(q67, u2)), u4)),
                                     _mm_mul_pd(q89, u8));
        // base + t p with base 0 outside the reduced range equals t p there (t p >= +0).
        __m128d r = _mm_add_pd(_mm_and_pd(reduce, c(pi / 6.0)), _mm_mul_pd(t, p));
        r = _mm_andnot_pd(_mm_cmpeq_pd(hi, _mm_setzero_pd()), r);
        r = select(swap, _mm_sub_pd(c(pi / 2.0), r), r);
        // Sign of x spread over its whole lane: arithmetic shift of the high words, copied into
        // the low words.
        const __m128i high_sign = _mm_srai_epi32(_mm_castpd_si128(x), 31);
        const __m128d x_negative = _mm_castsi128_pd(_mm_shuffle_epi32(high_sign, _MM_SHUFFLE(3, 3, 1, 1)));
        r = select(x_negative, _mm_sub_pd(c(pi), r), r);
        r = _mm_or_pd(_mm_andnot_pd(sign_bit, r), _mm_and_pd(sign_bit, y));
        _mm_storeu_pd(out + k, r);
    }
    return k;
}

__attribute__((target("avx2"))) std::size_t atan2_avx2(const double* ys, const double* xs, double* out,
                                                       std::size_t n) {
    // Lane copies of the constants, named after the values they hold.
    const __m256d c_tan_pi_12 = _mm256_set1_pd(tan_pi_12), c_sqrt3 = _mm256_set1_pd(sqrt3);
    const __m256d c1 = _mm256_set1_pd(1.0), c1_3 = _mm256_set1_pd(1.0 / 3), c1_5 = _mm256_set1_pd(1.0 / 5),
                  c1_7 = _mm256_set1_pd(1.0 / 7), c1_9 = _mm256_set1_pd(1.0 / 9), c1_11 = _mm256_set1_pd(1.0 / 11),
                  c1_13 = _mm256_set1_pd(1.0 / 13), c1_15 = _mm256_set1_pd(1.0 / 15),
                  c1_17 = _mm256_set1_pd(1.0 / 17), c1_19 = _mm256_set1_pd(1.0 / 19);
    const __m256d c_pi_6 = _mm256_set1_pd(pi / 6.0), c_pi_2 = _mm256_set1_pd(pi / 2.0), c_pi = _mm256_set1_pd(pi);
    const __m256d sign_bit = _mm256_set1_pd(-0.0);
    const __m256d inf = _mm256_set1_pd(HUGE_VAL);
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d y = _mm256_loadu_pd(ys + k), x = _mm256_loadu_pd(xs + k);
        const __m256d ax = _mm256_andnot_pd(sign_bit, x), ay = _mm256_andnot_pd(sign_bit, y);
        const __m256d finite = _mm256_and_pd(_mm256_cmp_pd(ax, inf, _CMP_LT_OQ), _mm256_cmp_pd(ay, inf, _CMP_LT_OQ));
        if (_mm256_movemask_pd(finite) != 15) {
            for (std::size_t j = k; j < k + 4; ++j) out[j] = fast_atan2(ys[j], xs[j]);
            continue;
        }
        const __m256d swap = _mm256_cmp_pd(ay, ax, _CMP_GT_OQ);
        const __m256d hi = _mm256_blendv_pd(ax, ay, swap), lo = _mm256_blendv_pd(ay, ax, swap);
        const __m256d reduce = _mm256_cmp_pd(lo, _mm256_mul_pd(c_tan_pi_12, hi), _CMP_GT_OQ);
        const __m256d num = _mm256_blendv_pd(lo, _mm256_sub_pd(_mm256_mul_pd(lo, c_sqrt3), hi), reduce);
        const __m256d den = _mm256_blendv_pd(hi, _mm256_add_pd(lo, _mm256_mul_pd(hi, c_sqrt3)), reduce);
        const __m256d t = _mm256_div_pd(num, den);
        const __m256d u = _mm256_mul_pd(t, t), u2 = _mm256_mul_pd(u, u), u4 = _mm256_mul_pd(u2, u2),
                      u8 = _mm256_mul_pd(u4, u4);
        const __m256d q01 = _mm256_sub_pd(c1, _mm256_mul_pd(u, c1_3));
        const __m256d q23 = _mm256_sub_pd(c1_5, _mm256_mul_pd(u, c1_7));
        const __m256d q45 = _mm256_sub_pd(c1_9, _mm256_mul_pd(u, c1_11));
        const __m256d q67 = _mm256_sub_pd(c1_13, _mm256_mul_pd(u, c1_15));
        const __m256d q89 = _mm256_sub_pd(c1_17, _mm256_mul_pd(u, c1_19));
        const __m256d p = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(q01, _mm256_mul_pd(q23, u2)),
                                                      _mm256_mul_pd(_mm256_add_pd(q45, _mm256_mul_pd(q67, u2)), u4)),
                                        _mm256_mul_pd(q89, u8));
        __m256d r = _mm256_add_pd(_mm256_and_pd(reduce, c_pi_6), _mm256_mul_pd(t, p));
        r = _mm256_andnot_pd(_mm256_cmp_pd(hi, _mm256_setzero_pd(), _CMP_EQ_OQ), r);
        r = _mm256_blendv_pd(r, _mm256_sub_pd(c_pi_2, r), swap);
        r = _mm256_blendv_pd(r, _mm256_sub_pd(c_pi, r), x);  // selects on the sign bit of x
        r = _mm256_or_pd(_mm256_andnot_pd(sign_bit, r), _mm256_and_pd(sign_bit, y));
        _mm256_storeu_pd(out + k, r);
    }
    return k;
}

}  // namespace
#endif

void sqrt_batch(double* v, std::size_t n) {
    std::size_t k = 0;
#if VEKT_X86_VECTORS
    for (; k + 2 <= n; k += 2) _mm_storeu_pd(v + k, _mm_sqrt_pd(_mm_loadu_pd(v + k)));
#endif
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}

void fast_atan2_batch(const double* ys, const double* xs, double* out, std::size_t n) {
    std::size_t k = 0;
#if VEKT_X86_VECTORS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    k = avx2 ? atan2_avx2(ys, xs, out, n) : atan2_sse2(ys, xs, out, n);
#endif
    for (; k < n; ++k) out[k] = fast_atan2(ys[k], xs[k]);
}

}  // namespace vekt
