// The evaluation form of a formula: a node per operation left once numbers
// and x are read in place and subtrees without x are folded into numbers,
// laid out in post-order, so that a node's last operand is the node just
// before it. Each node holds the routines that evaluate it, one value at a
// time and a block of values at a time, picked by arbol_prepara for its
// operation and for the kind of each operand.
#ifndef NODO_H
#define NODO_H

#include "cuadrado.h"
#include "funcion_internal.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace funcion_interno {

struct s_nodo;

// The value of the node where variable i has the value v[i].
using f_calculo = double (*)(const s_nodo *, const double *v);

// The values of the node for the n values of the variables from index
// inicio on (variable i's are v[i] + inicio) into d, with the scratch
// blocks of n doubles each from libre on free for its operands.
using f_bloque = void (*)(const s_nodo *, const double *const *v, size_t inicio, double *d,
                          double *libre, int n);

constexpr int largo_bloque = 256; // values per block at most

// How an operand is read.
enum e_hoja {
    hoja_valor,    // a number, held in the node's valor
    hoja_variable, // a variable, whose index the node holds in var1 or var2
    hoja_arbol,    // a node of its own, whose routine gives its value
    hoja_simple,   // a node of its own whose operands are numbers or x, which
                   // its parent computes in place; a block reads it as hoja_arbol
};

struct s_llamada;

struct s_nodo {
    f_calculo calcula;
    f_bloque bloque;
    union {
        double valor;             // the operand that is a number
        const s_nodo *hoja1;      // the first operand when both have nodes of their own
        const s_llamada *llamada; // the operands of op_si and op_llamada
    };
    short libres; // scratch blocks its block routine needs
    short forma;  // forma_de its operation and the kinds of its operands
    int var1;     // the index of the first operand when it is a variable
    int var2;     // the index of the second operand when it is a variable
};

constexpr bool tiene_nodo(e_hoja k) { return k == hoja_arbol || k == hoja_simple; }

// The operand that has a node of its own: the second if both have.
inline const s_nodo *ultima_hoja(const s_nodo *n) { return n - 1; }

// The operands of a call of the caller's function, or of if(c, a, b): all
// have nodes of their own, the last just before the node. if has no funcion.
constexpr int aridad_maxima = 8;
struct s_llamada {
    function_callback funcion;
    void *datos;
    int aridad;
    const s_nodo *argumentos[aridad_maxima];
};

// The operations, each with a routine for every kind of its operands.
enum e_operacion {
    op_numero,   // the whole formula is a number
    op_variable, // the whole formula is x
    op_mal,      // a malformed node: evaluating it ends the process
    op_mas,
    op_menos,
    op_por,
    op_entre,
    op_potencia,
    op_cuadrado, // "^" with exponent 2
    op_opuesto,  // a sign "-" with no first operand
    op_sqrt,
    op_abs,
    op_log10,
    op_log,
    op_exp,
    op_sinh,
    op_cosh,
    op_tanh,
    op_sin,
    op_cos,
    op_tan,
    // The wider language's: functions of one argument,
    op_asin,
    op_acos,
    op_atan,
    op_asinh,
    op_acosh,
    op_atanh,
    op_cbrt,
    op_log2,
    op_exp2,
    op_log1p,
    op_expm1,
    op_erf,
    op_erfc,
    op_tgamma,
    op_lgamma,
    op_floor,
    op_ceil,
    op_round,
    op_trunc,
    // of two,
    op_atan2,
    op_hypot,
    op_fmod,
    op_min,
    op_max,
    // comparisons and logic, giving 1 or 0,
    op_menor,
    op_menor_igual,
    op_mayor,
    op_mayor_igual,
    op_igual,
    op_distinto,
    op_y, // evaluates its second operand only where the first is not zero
    op_o, // only where the first is zero
    op_no,
    // and those whose operands are all nodes of their own:
    op_si,       // if(c, a, b), its operands in llamada: evaluates one branch
    op_llamada,  // the caller's function
    operaciones, // how many there are
};

constexpr f_matematica funcion_de(e_operacion op)
{
    switch (op) {
    case op_sqrt:
        return f_sqrt;
    case op_abs:
        return f_abs;
    case op_log10:
        return f_log10;
    case op_log:
        return f_log;
    case op_exp:
        return f_exp;
    case op_sinh:
        return f_sinh;
    case op_cosh:
        return f_cosh;
    case op_tanh:
        return f_tanh;
    case op_sin:
        return f_sin;
    case op_cos:
        return f_cos;
    case op_tan:
        return f_tan;
    case op_asin:
        return f_asin;
    case op_acos:
        return f_acos;
    case op_atan:
        return f_atan;
    case op_asinh:
        return f_asinh;
    case op_acosh:
        return f_acosh;
    case op_atanh:
        return f_atanh;
    case op_cbrt:
        return f_cbrt;
    case op_log2:
        return f_log2;
    case op_exp2:
        return f_exp2;
    case op_log1p:
        return f_log1p;
    case op_expm1:
        return f_expm1;
    case op_erf:
        return f_erf;
    case op_erfc:
        return f_erfc;
    case op_tgamma:
        return f_tgamma;
    case op_lgamma:
        return f_lgamma;
    case op_floor:
        return f_floor;
    case op_ceil:
        return f_ceil;
    case op_round:
        return f_round;
    case op_trunc:
        return f_trunc;
    default:
        return nullptr;
    }
}

// Whether op takes two operands, each of any kind.
constexpr bool es_binaria(e_operacion op)
{
    return (op >= op_mas && op <= op_potencia) || (op >= op_atan2 && op <= op_o);
}

// Whether op evaluates its second operand only for some values of the first.
constexpr bool es_perezosa(e_operacion op) { return op == op_y || op == op_o; }

inline double verdad(bool b) { return b ? 1.0 : 0.0; }

// What op gives for the first operand p and the second q; an operation of
// one operand takes q. Evaluating one value, a block or a number folded
// while preparing, every result comes from here.
template <e_operacion op> inline double resultado(double p, double q)
{
    if constexpr (op == op_mas)
        return p + q;
    else if constexpr (op == op_menos)
        return p - q;
    else if constexpr (op == op_por)
        return p * q;
    else if constexpr (op == op_entre)
        return p / q;
    else if constexpr (op == op_potencia)
        return std::pow(p, q);
    else if constexpr (op == op_cuadrado)
        return cuadrado(p, q);
    else if constexpr (op == op_opuesto)
        return -q;
    else if constexpr (op == op_atan2)
        return std::atan2(p, q);
    else if constexpr (op == op_hypot)
        return std::hypot(p, q);
    else if constexpr (op == op_fmod)
        return std::fmod(p, q);
    else if constexpr (op == op_min)
        return std::fmin(p, q);
    else if constexpr (op == op_max)
        return std::fmax(p, q);
    else if constexpr (op == op_menor)
        return verdad(p < q);
    else if constexpr (op == op_menor_igual)
        return verdad(p <= q);
    else if constexpr (op == op_mayor)
        return verdad(p > q);
    else if constexpr (op == op_mayor_igual)
        return verdad(p >= q);
    else if constexpr (op == op_igual)
        return verdad(p == q);
    else if constexpr (op == op_distinto)
        return verdad(p != q);
    else if constexpr (op == op_y)
        return verdad(p != 0.0 && q != 0.0);
    else if constexpr (op == op_o)
        return verdad(p != 0.0 || q != 0.0);
    else if constexpr (op == op_no)
        return verdad(q == 0.0);
    else if constexpr (funcion_de(op) != nullptr)
        return funcion_de(op)(q);
    else // op_numero, op_variable: the operand itself
        return q;
}

// What a node read in place computes, one number for each operation and
// kinds of operands.
constexpr int forma_de(e_operacion op, e_hoja k1, e_hoja k2) { return op * 16 + k1 * 4 + k2; }

// The routines of op for operands of kinds k1 and k2; an operation of one
// operand takes it as the second, as a function node does. llama: whether
// an operand that op may leave unevaluated calls the caller's functions.
f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2);
f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2, bool llama);

// The routine of R<op>: from R<op>::dos by the kinds of both operands, or
// from R<op>::una by the kind of the only one. R's tables may leave out
// hoja_simple, which then reads as hoja_arbol.
template <template <e_operacion> class R, e_operacion op> constexpr auto rutina_de(int k1, int k2)
{
    constexpr int clases = R<op>::clases;
    if constexpr (es_binaria(op))
        return R<op>::dos[k1 < clases ? k1 : hoja_arbol][k2 < clases ? k2 : hoja_arbol];
    else
        return R<op>::una[k2 < clases ? k2 : hoja_arbol];
}

// The routines of R for every operation but op_si and op_llamada and every
// two kinds, looked up in one step while preparing.
template <template <e_operacion> class R, size_t... ops>
constexpr auto tabla_de(std::index_sequence<ops...>)
{
    using f_rutina = std::remove_cv_t<std::remove_reference_t<decltype(R<op_mal>::una[0])>>;
    std::array<std::array<std::array<f_rutina, 4>, 4>, sizeof...(ops)> t{};
    for (int k1 = 0; k1 < 4; k1++)
        for (int k2 = 0; k2 < 4; k2++)
            ((t[ops][k1][k2] = rutina_de<R, static_cast<e_operacion>(ops)>(k1, k2)), ...);
    return t;
}

template <template <e_operacion> class R> auto rutina_de(e_operacion op, e_hoja k1, e_hoja k2)
{
    static constexpr auto tabla = tabla_de<R>(std::make_index_sequence<op_si>());
    return tabla[op][k1][k2];
}

// Evaluates the formula whose evaluation form has root raiz for n values of
// its variables: variable i's are v[i][0] to v[i][n-1], for i < variables.
// fx may be one of the arrays; otherwise none may overlap it.
void calcula_bloques(const s_nodo *raiz, const double *const *v, int variables, double *fx,
                     size_t n);

// The operation of a function node's math function; op_mal for none.
e_operacion operacion_de(f_matematica f);

// The result of an operation on numbers, as the routines compute it.
double opera(e_operacion op, double p, double q);

} // namespace funcion_interno

#endif
