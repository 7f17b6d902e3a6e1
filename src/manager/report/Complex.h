// Complex values: real part followed by imaginary part.
#pragma once

struct Complex64 {
    float re;
    float im;
};

struct Complex128 {
    double re;
    double im;
};
