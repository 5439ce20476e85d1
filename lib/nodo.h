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

#include <cmath>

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

struct s_nodo {
    f_calculo calcula;
    f_bloque bloque;
    union {
        double valor;        // the operand that is a number
        const s_nodo *hoja1; // the first operand when both have nodes of their own
    };
    int libres; // scratch blocks its block routine needs
    int forma;  // forma_de its operation and the kinds of its operands
    int var1;   // the index of the first operand when it is a variable
    int var2;   // the index of the second operand when it is a variable
};

constexpr bool tiene_nodo(e_hoja k) { return k == hoja_arbol || k == hoja_simple; }

// The operand that has a node of its own: the second if both have.
inline const s_nodo *ultima_hoja(const s_nodo *n) { return n - 1; }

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
    default:
        return nullptr;
    }
}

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
    else if constexpr (funcion_de(op) != nullptr)
        return funcion_de(op)(q);
    else // op_numero, op_variable: the operand itself
        return q;
}

// What a node read in place computes, one number for each operation and
// kinds of operands.
constexpr int forma_de(e_operacion op, e_hoja k1, e_hoja k2) { return op * 16 + k1 * 4 + k2; }

// The routines of op for operands of kinds k1 and k2; an operation of one
// operand takes it as the second, as a function node does.
f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2);
f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2);

// Picks a routine from R<op>::dos, by the kinds of both operands, or from
// R<op>::una, by the kind of the only one.
template <template <e_operacion> class R> auto rutina_de(e_operacion op, e_hoja k1, e_hoja k2)
{
    switch (op) {
    case op_mas:
        return R<op_mas>::dos[k1][k2];
    case op_menos:
        return R<op_menos>::dos[k1][k2];
    case op_por:
        return R<op_por>::dos[k1][k2];
    case op_entre:
        return R<op_entre>::dos[k1][k2];
    case op_potencia:
        return R<op_potencia>::dos[k1][k2];
    case op_numero:
        return R<op_numero>::una[hoja_valor];
    case op_variable:
        return R<op_variable>::una[hoja_variable];
    case op_cuadrado:
        return R<op_cuadrado>::una[k2];
    case op_opuesto:
        return R<op_opuesto>::una[k2];
    case op_sqrt:
        return R<op_sqrt>::una[k2];
    case op_abs:
        return R<op_abs>::una[k2];
    case op_log10:
        return R<op_log10>::una[k2];
    case op_log:
        return R<op_log>::una[k2];
    case op_exp:
        return R<op_exp>::una[k2];
    case op_sinh:
        return R<op_sinh>::una[k2];
    case op_cosh:
        return R<op_cosh>::una[k2];
    case op_tanh:
        return R<op_tanh>::una[k2];
    case op_sin:
        return R<op_sin>::una[k2];
    case op_cos:
        return R<op_cos>::una[k2];
    case op_tan:
        return R<op_tan>::una[k2];
    case op_mal:
        break;
    }
    return R<op_mal>::una[hoja_valor];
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
