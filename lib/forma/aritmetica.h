// The four operations as the SSE2 instruction computes them with the first
// operand first: where both operands are NaN, the first's comes out,
// quieted. C leaves that choice to the compiler, which may swap the
// operands of an addition or a multiplication where it likes, and gives no
// weight to a NaN's bits anyway; an instruction it cannot reorder is the
// one rule that the interpreters, folding and the machine code all follow.
// Elsewhere than on x86-64, the compiler's own.
#ifndef ARITMETICA_H
#define ARITMETICA_H

namespace funcion_interno {

#if defined(__x86_64__)
inline double suma(double p, double q)
{
    asm("addsd %1, %0" : "+x"(p) : "xm"(q));
    return p;
}
inline double resta(double p, double q)
{
    asm("subsd %1, %0" : "+x"(p) : "xm"(q));
    return p;
}
inline double producto(double p, double q)
{
    asm("mulsd %1, %0" : "+x"(p) : "xm"(q));
    return p;
}
inline double cociente(double p, double q)
{
    asm("divsd %1, %0" : "+x"(p) : "xm"(q));
    return p;
}
#else
inline double suma(double p, double q) { return p + q; }
inline double resta(double p, double q) { return p - q; }
inline double producto(double p, double q) { return p * q; }
inline double cociente(double p, double q) { return p / q; }
#endif

} // namespace funcion_interno

#endif
