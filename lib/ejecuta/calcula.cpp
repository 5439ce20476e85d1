// Evaluation of one value: each node's routine reads its operands in place
// or calls their routines, and the variables' values are handed down.
#include "forma/nodo.h"
#include "termina.h"

namespace funcion_interno {

namespace {

// A node whose operands are numbers or variables, computed here rather than
// by a call of its routine: the parent keeps its other operand in a register.
double en_su_sitio(const s_nodo *h, const double *v)
{
    constexpr e_hoja K = hoja_valor, X = hoja_variable;
    const double k = h->valor;
    switch (h->forma) {
    case forma_de(op_mas, X, K):
        return resultado<op_mas>(v[h->var1], k);
    case forma_de(op_mas, K, X):
        return resultado<op_mas>(k, v[h->var2]);
    case forma_de(op_mas, X, X):
        return resultado<op_mas>(v[h->var1], v[h->var2]);
    case forma_de(op_menos, X, K):
        return resultado<op_menos>(v[h->var1], k);
    case forma_de(op_menos, K, X):
        return resultado<op_menos>(k, v[h->var2]);
    case forma_de(op_menos, X, X):
        return resultado<op_menos>(v[h->var1], v[h->var2]);
    case forma_de(op_por, X, K):
        return resultado<op_por>(v[h->var1], k);
    case forma_de(op_por, K, X):
        return resultado<op_por>(k, v[h->var2]);
    case forma_de(op_por, X, X):
        return resultado<op_por>(v[h->var1], v[h->var2]);
    case forma_de(op_entre, X, K):
        return resultado<op_entre>(v[h->var1], k);
    case forma_de(op_entre, K, X):
        return resultado<op_entre>(k, v[h->var2]);
    case forma_de(op_entre, X, X):
        return resultado<op_entre>(v[h->var1], v[h->var2]);
    case forma_de(op_cuadrado, K, X):
        return cuadrado(v[h->var2], k);
    case forma_de(op_opuesto, K, X):
        return resultado<op_opuesto>(k, v[h->var2]);
    default: // the others call a math function anyway
        return h->calcula(h, v);
    }
}

template <e_hoja k> double lee(const s_nodo *h, const double *v)
{
    if constexpr (k == hoja_valor)
        return h->valor;
    else if constexpr (k == hoja_simple)
        return en_su_sitio(h, v);
    else
        return h->calcula(h, v);
}

template <e_hoja k1, e_hoja k2> double primero(const s_nodo *n, const double *v)
{
    if constexpr (k1 == hoja_variable)
        return v[n->var1];
    else if constexpr (k1 == hoja_valor)
        return n->valor;
    else
        return lee<k1>(tiene_nodo(k2) ? n->hoja1 : ultima_hoja(n), v);
}

template <e_hoja k> double segundo(const s_nodo *n, const double *v)
{
    if constexpr (k == hoja_variable)
        return v[n->var2];
    else
        return lee<k>(k == hoja_valor ? n : ultima_hoja(n), v);
}

double calcula_si(const s_nodo *n, const double *v)
{
    const s_nodo *const *args = n->llamada->argumentos;
    const s_nodo *rama = args[0]->calcula(args[0], v) != 0.0 ? args[1] : args[2];
    return rama->calcula(rama, v);
}

double calcula_llamada(const s_nodo *n, const double *v)
{
    const s_llamada &l = *n->llamada;
    double argumentos[aridad_maxima];
    for (int i = 0; i < l.aridad; i++)
        argumentos[i] = l.argumentos[i]->calcula(l.argumentos[i], v);
    return l.funcion(argumentos, l.datos);
}

// The first operand is evaluated first, unless the operation says otherwise;
// a lazy one evaluates the second only where C would.
template <e_operacion op, e_hoja k1, e_hoja k2> double calcula(const s_nodo *n, const double *v)
{
    constexpr s_operacion o = operaciones[op];
    if constexpr (o.calculo == calculo_mal) {
        termina();
    } else if constexpr (o.calculo == calculo_si) {
        return calcula_si(n, v);
    } else if constexpr (o.calculo == calculo_llamada) {
        return calcula_llamada(n, v);
    } else if constexpr (o.corte != corte_ninguno) {
        const double p = primero<k1, k2>(n, v);
        if ((p == 0.0) == (o.corte == corte_en_cero))
            return verdad(o.corte == corte_en_otro);
        return resultado<op>(p, segundo<k2>(n, v));
    } else if constexpr (o.segundo_primero) {
        const double q = segundo<k2>(n, v);
        return resultado<op>(primero<k1, k2>(n, v), q);
    } else if constexpr (o.aridad == 2) {
        const double p = primero<k1, k2>(n, v);
        return resultado<op>(p, segundo<k2>(n, v));
    } else {
        return resultado<op>(0.0, segundo<k2>(n, v));
    }
}

template <e_operacion op, e_hoja k1>
constexpr f_calculo rutinas[4] = {calcula<op, k1, hoja_valor>, calcula<op, k1, hoja_variable>,
                                  calcula<op, k1, hoja_arbol>, calcula<op, k1, hoja_simple>};

template <e_operacion op> struct s_calculos {
    static constexpr int clases = 4;
    static constexpr const f_calculo *dos[4] = {rutinas<op, hoja_valor>, rutinas<op, hoja_variable>,
                                                rutinas<op, hoja_arbol>, rutinas<op, hoja_simple>};
    static constexpr const f_calculo *una = rutinas<op, hoja_valor>;
};

} // namespace

f_calculo rutina_calculo(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_calculos>(op, k1, k2);
}

} // namespace funcion_interno
