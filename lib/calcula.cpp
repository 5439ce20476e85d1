// Evaluation of one value: each node's routine reads its operands in place
// or calls their routines, and x is handed down as an argument.
#include "nodo.h"

namespace funcion_interno {

namespace {

// A node whose operands are numbers or x, computed here rather than by a
// call of its routine: the parent keeps x and its other operand in registers.
double en_su_sitio(const s_nodo *h, double x)
{
    constexpr e_hoja K = hoja_valor, X = hoja_variable;
    const double k = h->valor;
    switch (h->forma) {
    case forma_de(op_mas, X, K):
        return resultado<op_mas>(x, k);
    case forma_de(op_mas, K, X):
        return resultado<op_mas>(k, x);
    case forma_de(op_mas, X, X):
        return resultado<op_mas>(x, x);
    case forma_de(op_menos, X, K):
        return resultado<op_menos>(x, k);
    case forma_de(op_menos, K, X):
        return resultado<op_menos>(k, x);
    case forma_de(op_menos, X, X):
        return resultado<op_menos>(x, x);
    case forma_de(op_por, X, K):
        return resultado<op_por>(x, k);
    case forma_de(op_por, K, X):
        return resultado<op_por>(k, x);
    case forma_de(op_por, X, X):
        return resultado<op_por>(x, x);
    case forma_de(op_entre, X, K):
        return resultado<op_entre>(x, k);
    case forma_de(op_entre, K, X):
        return resultado<op_entre>(k, x);
    case forma_de(op_entre, X, X):
        return resultado<op_entre>(x, x);
    case forma_de(op_cuadrado, K, X):
        return cuadrado(x, k);
    case forma_de(op_opuesto, K, X):
        return resultado<op_opuesto>(k, x);
    default: // the others call a math function anyway
        return h->calcula(h, x);
    }
}

template <e_hoja k> double lee(const s_nodo *h, double x)
{
    if constexpr (k == hoja_valor)
        return h->valor;
    else if constexpr (k == hoja_simple)
        return en_su_sitio(h, x);
    else
        return h->calcula(h, x);
}

template <e_hoja k1, e_hoja k2> double primero(const s_nodo *n, double x)
{
    if constexpr (k1 == hoja_variable)
        return x;
    else if constexpr (k1 == hoja_valor)
        return n->valor;
    else
        return lee<k1>(tiene_nodo(k2) ? n->hoja1 : ultima_hoja(n), x);
}

template <e_hoja k> double segundo(const s_nodo *n, double x)
{
    if constexpr (k == hoja_variable)
        return x;
    else
        return lee<k>(k == hoja_valor ? n : ultima_hoja(n), x);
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
    } else if constexpr (op == op_cuadrado) {
        return cuadrado(segundo<k2>(n, x), n->valor);
    } else {
        return resultado<op>(0.0, segundo<k2>(n, x));
    }
}

template <e_operacion op, e_hoja k1>
constexpr f_calculo fila[4] = {calcula<op, k1, hoja_valor>, calcula<op, k1, hoja_variable>,
                               calcula<op, k1, hoja_arbol>, calcula<op, k1, hoja_simple>};

template <e_operacion op> struct s_calculos {
    static constexpr const f_calculo *dos[4] = {fila<op, hoja_valor>, fila<op, hoja_variable>,
                                                fila<op, hoja_arbol>, fila<op, hoja_simple>};
    static constexpr const f_calculo *una = fila<op, hoja_valor>;
};

} // namespace

f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_calculos>(op, k1, k2);
}

} // namespace funcion_interno
