// The run-time rounding, logarithm and complex product over a million values,
// beside the C library and std::complex doing the same work: inline where the
// compiler expands it, called by value through a pointer, and called through
// the smallest routine that takes its operands and result by address as the
// run-time routines do (the cost of that calling convention alone).
#include <benchmark/benchmark.h>

#include <math.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "manager/numeric/ComplexRT.h"
#include "manager/numeric/RealRT.h"

namespace {

constexpr size_t kCount = 1 << 20;

std::vector<double> const& Values() {
    static std::vector<double> const s_values = [] {
        std::vector<double> v(kCount);
        uint64_t state = 0x2545F4914F6CDD1D;
        for (double& x : v) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Positive values from 1e-3 to 1e6, a quarter of them halves.
            double const m = double(state >> 11) * 0x1p-53;
            x = std::exp(std::log(1e-3) + m * std::log(1e9));
            if ((state & 3) == 0) {
                x = std::floor(x) + 0.5;
            }
        }
        return v;
    }();
    return s_values;
}

// The run fails unless every result is the C library's, reference's.
template <class Fn>
void RunReal(benchmark::State& state, double (*reference)(double), Fn fn) {
    std::vector<double> const& in = Values();
    std::vector<double> out(kCount);
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i) {
            out[i] = fn(in[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bool same = true;
    for (size_t i = 0; i < kCount && same; ++i)
        same = out[i] == reference(in[i]);
    Expect(state, same, "a result is not the C library's");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void BM_RTfRoundD(benchmark::State& state) {
    RunReal(state, ::rint, [](double x) {
        double r;
        RTfRoundD(&x, &r);
        return r;
    });
}
BENCHMARK(BM_RTfRoundD)->Unit(benchmark::kMillisecond);

// The compiler expands rint inline.
void BM_InlineRint(benchmark::State& state) {
    RunReal(state, ::rint, [](double x) { return std::rint(x); });
}
BENCHMARK(BM_InlineRint)->Unit(benchmark::kMillisecond);

// The C library's functions called as the callback table calls a routine.
double (*volatile gLibmRint)(double) = &::rint;
double (*volatile gLibmLog)(double) = &::log;

void BM_LibmRint(benchmark::State& state) {
    double (*const fn)(double) = gLibmRint;
    RunReal(state, ::rint, [fn](double x) { return fn(x); });
}
BENCHMARK(BM_LibmRint)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void ByAddressRint(double const* x, double* r) {
    *r = gLibmRint(*x);
}

void BM_ByAddressRint(benchmark::State& state) {
    RunReal(state, ::rint, [](double x) {
        double r;
        ByAddressRint(&x, &r);
        return r;
    });
}
BENCHMARK(BM_ByAddressRint)->Unit(benchmark::kMillisecond);

void BM_RTfLognD(benchmark::State& state) {
    RunReal(state, ::log, [](double x) {
        double r;
        RTfLognD(&x, &r);
        return r;
    });
}
BENCHMARK(BM_RTfLognD)->Unit(benchmark::kMillisecond);

void BM_LibmLog(benchmark::State& state) {
    double (*const fn)(double) = gLibmLog;
    RunReal(state, ::log, [fn](double x) { return fn(x); });
}
BENCHMARK(BM_LibmLog)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void ByAddressLog(double const* x, double* r) {
    *r = gLibmLog(*x);
}

void BM_ByAddressLog(benchmark::State& state) {
    RunReal(state, ::log, [](double x) {
        double r;
        ByAddressLog(&x, &r);
        return r;
    });
}
BENCHMARK(BM_ByAddressLog)->Unit(benchmark::kMillisecond);

// The product std::complex gives.
Complex128 StdProduct(Complex128 const& x, Complex128 const& y) {
    std::complex<double> const p = std::complex<double>(x.re, x.im) * std::complex<double>(y.re, y.im);
    return {p.real(), p.imag()};
}

// The run fails unless every product is std::complex's.
template <class Fn>
void RunComplex(benchmark::State& state, Fn fn) {
    std::vector<double> const& v = Values();
    std::vector<Complex128> a(kCount / 2);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = {v[2 * i], (i & 1) ? -v[2 * i + 1] : v[2 * i + 1]};
    }
    std::vector<Complex128> out(a.size());
    for (auto _ : state) {
        for (size_t i = 0; i + 1 < a.size(); ++i) {
            out[i] = fn(a[i], a[i + 1]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bool same = true;
    for (size_t i = 0; i + 1 < a.size() && same; ++i) {
        Complex128 const p = StdProduct(a[i], a[i + 1]);
        same = out[i].re == p.re && out[i].im == p.im;
    }
    Expect(state, same, "a product is not std::complex's");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.size() - 1));
}

void BM_RTcMulD(benchmark::State& state) {
    RunComplex(state, [](Complex128 const& x, Complex128 const& y) {
        Complex128 r;
        RTcMulD(&x, &y, &r);
        return r;
    });
}
BENCHMARK(BM_RTcMulD)->Unit(benchmark::kMillisecond);

void BM_StdComplexMul(benchmark::State& state) {
    RunComplex(state, [](Complex128 const& x, Complex128 const& y) { return StdProduct(x, y); });
}
BENCHMARK(BM_StdComplexMul)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void ByAddressStdMul(Complex128 const* x, Complex128 const* y, Complex128* r) {
    std::complex<double> const p = std::complex<double>(x->re, x->im) * std::complex<double>(y->re, y->im);
    *r = {p.real(), p.imag()};
}

void BM_ByAddressStdComplexMul(benchmark::State& state) {
    RunComplex(state, [](Complex128 const& x, Complex128 const& y) {
        Complex128 r;
        ByAddressStdMul(&x, &y, &r);
        return r;
    });
}
BENCHMARK(BM_ByAddressStdComplexMul)->Unit(benchmark::kMillisecond);

}  // namespace
