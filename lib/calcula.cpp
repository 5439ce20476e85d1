// The evaluator. The value of x is handed down the walk as an argument
// rather than read from the thread's state, which costs nothing and keeps
// evaluation free of shared memory.
#include "funcion_internal.h"

#include <cmath>

namespace funcion_interno {

// Evaluation. Each node of a finished tree holds the routine that evaluates
// it, picked once by arbol_prepara for its kind, its operator and its
// operands, so that a call does no dispatch: numbers and x are read in place
// rather than through a call of their own, and a malformed node gets a
// routine that ends the process.
namespace {

// How an operand is read.
enum e_hoja { hoja_valor, hoja_variable, hoja_arbol };

e_hoja clase_de(const s_arbol *hoja)
{
    return hoja->tipo == tipo_valor      ? hoja_valor
           : hoja->tipo == tipo_variable ? hoja_variable
                                         : hoja_arbol;
}

template <e_hoja k> double lee(const s_arbol *hoja, double x)
{
    if constexpr (k == hoja_valor)
        return hoja->valor;
    else if constexpr (k == hoja_variable)
        return x;
    else
        return hoja->calcula(hoja, x);
}

double calcula_mal(const s_arbol *, double) { termina(); }
double calcula_valor(const s_arbol *a, double) { return a->valor; }
double calcula_variable(const s_arbol *, double x) { return x; }

template <e_hoja k> double calcula_funcion(const s_arbol *a, double x)
{
    return a->funcion(lee<k>(a->hoja2, x));
}
template <e_hoja k> double calcula_mas(const s_arbol *a, double x) { return lee<k>(a->hoja2, x); }
template <e_hoja k> double calcula_menos(const s_arbol *a, double x)
{
    return -lee<k>(a->hoja2, x);
}

// The first operand is evaluated first, but for "^".
template <char op, e_hoja k1, e_hoja k2> double calcula_binario(const s_arbol *a, double x)
{
    if constexpr (op == '^') {
        const double exponente = lee<k2>(a->hoja2, x);
        return std::pow(lee<k1>(a->hoja1, x), exponente);
    } else {
        const double p = lee<k1>(a->hoja1, x);
        const double q = lee<k2>(a->hoja2, x);
        if constexpr (op == '+')
            return p + q;
        else if constexpr (op == '-')
            return p - q;
        else if constexpr (op == '*')
            return p * q;
        else
            return p / q;
    }
}

// Routines by the e_hoja of the operands.
using f_unario = f_calculo[3];
constexpr f_unario funciones = {calcula_funcion<hoja_valor>, calcula_funcion<hoja_variable>,
                                calcula_funcion<hoja_arbol>};
constexpr f_unario signos_mas = {calcula_mas<hoja_valor>, calcula_mas<hoja_variable>,
                                 calcula_mas<hoja_arbol>};
constexpr f_unario signos_menos = {calcula_menos<hoja_valor>, calcula_menos<hoja_variable>,
                                   calcula_menos<hoja_arbol>};

template <char op>
constexpr f_calculo binarios[3][3] = {
    {calcula_binario<op, hoja_valor, hoja_valor>, calcula_binario<op, hoja_valor, hoja_variable>,
     calcula_binario<op, hoja_valor, hoja_arbol>},
    {calcula_binario<op, hoja_variable, hoja_valor>,
     calcula_binario<op, hoja_variable, hoja_variable>,
     calcula_binario<op, hoja_variable, hoja_arbol>},
    {calcula_binario<op, hoja_arbol, hoja_valor>, calcula_binario<op, hoja_arbol, hoja_variable>,
     calcula_binario<op, hoja_arbol, hoja_arbol>},
};

f_calculo rutina_de_operador(const s_arbol *a)
{
    if (a->hoja2 == nullptr)
        return calcula_mal;
    const e_hoja k2 = clase_de(a->hoja2);
    if (a->hoja1 == nullptr) // a sign
        return a->operador == '+'   ? signos_mas[k2]
               : a->operador == '-' ? signos_menos[k2]
                                    : calcula_mal;
    const e_hoja k1 = clase_de(a->hoja1);
    switch (a->operador) {
    case '+':
        return binarios<'+'>[k1][k2];
    case '-':
        return binarios<'-'>[k1][k2];
    case '*':
        return binarios<'*'>[k1][k2];
    case '/':
        return binarios<'/'>[k1][k2];
    case '^':
        return binarios<'^'>[k1][k2];
    default:
        return calcula_mal;
    }
}

f_calculo rutina_de(const s_arbol *a)
{
    switch (a->tipo) {
    case tipo_valor:
        return calcula_valor;
    case tipo_variable:
        return calcula_variable;
    case tipo_operador:
        return rutina_de_operador(a);
    case tipo_funcion:
        if (a->funcion == nullptr || a->hoja1 != nullptr || a->hoja2 == nullptr)
            return calcula_mal;
        return funciones[clase_de(a->hoja2)];
    default:
        return calcula_mal;
    }
}

} // namespace

void arbol_prepara(s_arbol *arbol)
{
    if (arbol->hoja1 != nullptr)
        arbol_prepara(arbol->hoja1);
    if (arbol->hoja2 != nullptr)
        arbol_prepara(arbol->hoja2);
    arbol->calcula = rutina_de(arbol);
}

double arbol_calcula(const s_arbol *arbol, double x) { return arbol->calcula(arbol, x); }

} // namespace funcion_interno
