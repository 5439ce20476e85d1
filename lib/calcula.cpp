// Evaluation of one value: each node's routine reads its operands in place
// or calls their routines, and x is handed down as an argument.
#include "nodo.h"

namespace funcion_interno {

namespace {

template <e_hoja k1, e_hoja k2> double primero(const s_nodo *n, double x)
{
    if constexpr (k1 == hoja_valor) {
        return n->valor;
    } else if constexpr (k1 == hoja_variable) {
        return x;
    } else {
        const s_nodo *h = k2 == hoja_arbol ? n->hoja1 : ultima_hoja(n);
        return h->calcula(h, x);
    }
}

template <e_hoja k> double segundo(const s_nodo *n, double x)
{
    if constexpr (k == hoja_valor) {
        return n->valor;
    } else if constexpr (k == hoja_variable) {
        return x;
    } else {
        const s_nodo *h = ultima_hoja(n);
        return h->calcula(h, x);
    }
}

constexpr bool es_binaria(e_operacion op)
{
    return op == op_mas || op == op_menos || op == op_por || op == op_entre || op == op_potencia;
}

// The first operand is evaluated first, but for "^".
template <e_operacion op, e_hoja k1, e_hoja k2> double calcula(const s_nodo *n, double x)
{
    if constexpr (op == op_mal) {
        termina();
    } else if constexpr (op == op_potencia) {
        const double q = segundo<k2>(n, x);
        return resultado<op>(primero<k1, k2>(n, x), q);
    } else if constexpr (es_binaria(op)) {
        const double p = primero<k1, k2>(n, x);
        return resultado<op>(p, segundo<k2>(n, x));
    } else if constexpr (op == op_cuadrado || op == op_cuadrado_fma) {
        return resultado<op>(segundo<k2>(n, x), n->valor);
    } else {
        return resultado<op>(0.0, segundo<k2>(n, x));
    }
}

template <e_operacion op> struct s_calculos {
    static constexpr f_calculo dos[3][3] = {
        {calcula<op, hoja_valor, hoja_valor>, calcula<op, hoja_valor, hoja_variable>,
         calcula<op, hoja_valor, hoja_arbol>},
        {calcula<op, hoja_variable, hoja_valor>, calcula<op, hoja_variable, hoja_variable>,
         calcula<op, hoja_variable, hoja_arbol>},
        {calcula<op, hoja_arbol, hoja_valor>, calcula<op, hoja_arbol, hoja_variable>,
         calcula<op, hoja_arbol, hoja_arbol>},
    };
    static constexpr f_calculo una[3] = {calcula<op, hoja_valor, hoja_valor>,
                                         calcula<op, hoja_valor, hoja_variable>,
                                         calcula<op, hoja_valor, hoja_arbol>};
};

} // namespace

f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_calculos>(op, k1, k2);
}

} // namespace funcion_interno
