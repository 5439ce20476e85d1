// Evaluation of many values: the program runs once per block of values, and
// each instruction computes its operation over the whole block in a loop the
// compiler vectorizes, calling the math functions once per element. if()
// runs both branches and picks per value, unless a branch calls the
// caller's functions: then each value runs the branch it takes alone, as a
// block of one, so that every function is called where one value at a time
// calls it.
#include "ejecuta/cuadrados.h"
#include "ejecuta/prestamo.h"
#include "forma/programa.h"
#include "termina.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace funcion_interno {

namespace {

// The registers' blocks on the stack: room for nine blocks of the longest
// length. A program with more registers runs by shorter blocks, or, past
// a floor, in room the thread lends.
constexpr size_t largo_en_pila = 9 * largo_bloque;
constexpr size_t largo_minimo = 16;

// The values of an operand of kind k, wherever they are.
template <e_hoja k> struct s_lector {
    const double *valores; // for a variable or a register
    double valor;          // for a number
    double operator[](int i) const
    {
        if constexpr (k == hoja_valor)
            return valor;
        else
            return valores[i];
    }
};

template <e_hoja k> s_lector<k> lector(const s_instruccion *i, int indice, const s_bloque &b)
{
    if constexpr (k == hoja_valor)
        return {nullptr, i->valor};
    else if constexpr (k == hoja_variable)
        return {b.v[indice] + b.inicio, 0.0};
    else
        return {b.r + indice * b.paso, 0.0};
}

double *registro(const s_bloque &b, int indice) { return b.r + indice * b.paso; }

// Where an instruction computing a value writes it.
double *destino(const s_instruccion *i, const s_bloque &b)
{
    return i == b.ultima ? b.salida : registro(b, i->destino);
}

// Element k of an operand of any kind.
double elemento(const s_operando &o, const s_bloque &b, int k)
{
    switch (o.clase) {
    case hoja_valor:
        return o.valor;
    case hoja_variable:
        return b.v[o.indice][b.inicio + k];
    case hoja_registro:
        return registro(b, o.indice)[k];
    }
    return 0.0;
}

template <e_operacion op, e_hoja k1, e_hoja k2>
void combina(s_lector<k1> p, s_lector<k2> q, double *d, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = resultado<op>(p[i], q[i]);
}

#if defined(__x86_64__)
// Two values of an operand, wherever they are.
template <e_hoja k> __m128d dos(s_lector<k> p, int i)
{
    if constexpr (k == hoja_valor)
        return _mm_set1_pd(p.valor);
    else
        return _mm_loadu_pd(p.valores + i);
}

// The four operations, two values per instruction with the first operand
// first, as aritmetica.h has them one at a time: the compiler, free to swap
// the operands of its own instructions, cannot swap these.
template <e_nativo n> __m128d opera2(__m128d p, __m128d q)
{
    if constexpr (n == nativo_suma)
        asm("addpd %1, %0" : "+x"(p) : "x"(q));
    else if constexpr (n == nativo_resta)
        asm("subpd %1, %0" : "+x"(p) : "x"(q));
    else if constexpr (n == nativo_producto)
        asm("mulpd %1, %0" : "+x"(p) : "x"(q));
    else
        asm("divpd %1, %0" : "+x"(p) : "x"(q));
    return p;
}

template <e_operacion op, e_hoja k1, e_hoja k2>
void combina_aritmetica(s_lector<k1> p, s_lector<k2> q, double *d, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(d + i, opera2<fila(op).nativo>(dos(p, i), dos(q, i)));
    for (; i < n; i++)
        d[i] = resultado<op>(p[i], q[i]);
}
#endif

// Whether op is one of the four, which the compiler must not compute as it likes.
constexpr bool es_aritmetica(e_operacion op)
{
    const e_nativo n = fila(op).nativo;
    return n == nativo_suma || n == nativo_resta || n == nativo_producto || n == nativo_cociente;
}

// The block of one value k of b.
s_bloque uno(const s_bloque &b, int k)
{
    return {b.r + k, b.paso, b.v, b.inicio + k, nullptr, nullptr};
}

// si: where neither branch calls the caller's functions, both run for every
// value and fin_si picks; in a block of one it jumps as for one value;
// otherwise each value runs its branch as a block of one, and the block goes
// on past fin_si.
template <e_hoja k1> const s_instruccion *si(const s_instruccion *i, const s_bloque &b, int m)
{
    const s_lector<k1> c = lector<k1>(i, i->a, b);
    if (!i->llama)
        return i + 1;
    if (m == 1)
        return c[0] != 0.0 ? i + 1 : i + i->salto;
    const s_instruccion *fin = i + i->fin;
    for (int k = 0; k < m; k++) {
        const s_bloque b1 = uno(b, k);
        for (const s_instruccion *j = c[k] != 0.0 ? i + 1 : i + i->salto; j != fin;)
            j = j->bloque(j, b1, 1);
    }
    return fin;
}

template <e_hoja k2> const s_instruccion *rama(const s_instruccion *i, const s_bloque &b, int m)
{
    const s_lector<k2> a = lector<k2>(i, i->b, b);
    double *d = registro(b, i->destino);
    for (int k = 0; k < m; k++)
        d[k] = a[k];
    return i->llama ? i + i->salto : i + 1;
}

template <e_hoja k1, e_hoja k2>
const s_instruccion *fin_si(const s_instruccion *i, const s_bloque &b, int m)
{
    const s_lector<k2> q = lector<k2>(i, i->b, b);
    double *d = registro(b, i->destino);
    if (i->llama) { // reached only where the second branch ran
        for (int k = 0; k < m; k++)
            d[k] = q[k];
        return i + 1;
    }
    const s_lector<k1> c = lector<k1>(i, i->a, b);
    for (int k = 0; k < m; k++)
        d[k] = c[k] != 0.0 ? d[k] : q[k];
    return i + 1;
}

// The caller's function, one call per value.
const s_instruccion *llamada(const s_instruccion *i, const s_bloque &b, int m)
{
    const s_llamada &l = *i->llamada;
    double *d = registro(b, i->destino);
    double argumentos[aridad_maxima];
    for (int k = 0; k < m; k++) {
        for (int j = 0; j < l.aridad; j++)
            argumentos[j] = elemento(l.argumentos[j], b, k);
        d[k] = llama_protegida(&l, argumentos);
    }
    return i + 1;
}

template <e_operacion op, e_hoja k1, e_hoja k2> struct s_en_bloque {
    static const s_instruccion *rutina(const s_instruccion *i, const s_bloque &b, int m)
    {
        constexpr s_operacion o = operaciones[op];
        if constexpr (o.bloque == bloque_cuadrados) {
            cuadrados(lector<k2>(i, i->b, b).valores, destino(i, b), m, i->valor);
            return i + 1;
        } else if constexpr (o.calculo == calculo_valor) {
#if defined(__x86_64__)
            if constexpr (es_aritmetica(op)) {
                combina_aritmetica<op>(lector<k1>(i, i->a, b), lector<k2>(i, i->b, b),
                                       destino(i, b), m);
                return i + 1;
            }
#endif
            combina<op>(lector<k1>(i, i->a, b), lector<k2>(i, i->b, b), destino(i, b), m);
            return i + 1;
        } else if constexpr (o.calculo == calculo_si) {
            return si<k1>(i, b, m);
        } else if constexpr (o.calculo == calculo_rama) {
            return rama<k2>(i, b, m);
        } else if constexpr (o.calculo == calculo_fin_si) {
            return fin_si<k1, k2>(i, b, m);
        } else if constexpr (o.calculo == calculo_llamada) {
            return llamada(i, b, m);
        } else {
            termina();
        }
    }
};

// The result of the block into d.
void resultado_en(const s_operando &o, const s_bloque &b, double *d, int m)
{
    if (o.clase == hoja_valor)
        std::fill(d, d + m, o.valor);
    else if (o.clase == hoja_variable)
        std::memmove(d, b.v[o.indice] + b.inicio, m * sizeof(double));
    else
        std::memcpy(d, registro(b, o.indice), m * sizeof(double));
}

// The last instruction writes the formula's value straight into fx where
// it computes it: a value of its own, from operands it reads element by
// element before it writes each, so that fx may be one of the values.
const s_instruccion *escribe_en_fx(const s_programa *p)
{
    if (p->cuantas == 0 || p->resultado.clase != hoja_registro)
        return nullptr;
    const s_instruccion *i = p->codigo + p->cuantas - 1;
    const bool propio = fila(i->op).calculo == calculo_valor;
    return propio && i->destino == p->resultado.indice ? i : nullptr;
}

void por_bloques(const s_programa *p, double *r, size_t largo, const double *const *v, double *fx,
                 size_t n)
{
    const s_instruccion *fin = p->codigo + p->cuantas, *ultima = escribe_en_fx(p);
    for (size_t inicio = 0; inicio < n; inicio += largo) {
        const int m = static_cast<int>(std::min(largo, n - inicio));
        const s_bloque b{r, largo, v, inicio, ultima, fx + inicio};
        for (const s_instruccion *i = p->codigo; i != fin;)
            i = i->bloque(i, b, m);
        if (ultima == nullptr)
            resultado_en(p->resultado, b, fx + inicio, m);
    }
}

} // namespace

f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_en_bloque>(op, k1, k2);
}

// Every block's result is written once the block's values are read, so
// that fx may be one of the value arrays.
void calcula_bloques(const s_programa *p, const double *const *v, double *fx, size_t n)
{
    const size_t registros = std::max(1, p->registros);
    if (registros * largo_minimo <= largo_en_pila) {
        alignas(64) double en_pila[largo_en_pila];
        por_bloques(p, en_pila, std::min<size_t>(largo_bloque, largo_en_pila / registros), v, fx,
                    n);
        return;
    }
    const s_prestamo prestamo(registros * largo_minimo);
    por_bloques(p, prestamo.datos(), largo_minimo, v, fx, n);
}

} // namespace funcion_interno
