// The evaluation form of a formula: a node per operation left once numbers
// and x are read in place and subtrees without x are folded into numbers,
// laid out in post-order, so that a node's last operand is the node just
// before it. Each node holds the routines that evaluate it, one value at a
// time and a block of values at a time, picked by arbol_prepara for its
// operation and for the kind of each operand.
#ifndef NODO_H
#define NODO_H

#include "forma/operaciones.h"
#include "funcion.h"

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

// What a node read in place computes, one number for each operation and
// kinds of operands, and back.
constexpr int forma_de(e_operacion op, e_hoja k1, e_hoja k2) { return op * 16 + k1 * 4 + k2; }
constexpr e_operacion operacion_de_forma(int forma) { return static_cast<e_operacion>(forma / 16); }
constexpr e_hoja primera_de_forma(int forma) { return static_cast<e_hoja>(forma / 4 % 4); }
constexpr e_hoja segunda_de_forma(int forma) { return static_cast<e_hoja>(forma % 4); }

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

// The routines of R for every operation and every two kinds, looked up in
// one step while preparing.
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
    static constexpr auto tabla = tabla_de<R>(std::make_index_sequence<cuantas_operaciones>());
    return tabla[op][k1][k2];
}

// Evaluates the formula whose evaluation form has root raiz for n values of
// its variables: variable i's are v[i][0] to v[i][n-1], for i < variables.
// fx may be one of the arrays; otherwise none may overlap it.
void calcula_bloques(const s_nodo *raiz, const double *const *v, int variables, double *fx,
                     size_t n);

} // namespace funcion_interno

#endif
