// Evaluation of many values: the tree is walked once per block of x values,
// and each node computes its operation over the whole block in a loop the
// compiler vectorizes, calling the math functions once per element.
#include "nodo.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace funcion_interno {

namespace {

// The scratch blocks on the stack. Each block a formula needs doubles the
// operands it must have, so no text of 1023 characters needs more than
// eight; one that did would be evaluated one value at a time.
constexpr int bloques_libres = 8;

// The values of the operand of kind k, wherever they are.
template <e_hoja k> struct s_lector {
    const double *valores; // for x or a node of its own
    double valor;          // for a number
    double operator[](int i) const
    {
        if constexpr (k == hoja_valor)
            return valor;
        else
            return valores[i];
    }
};

template <e_operacion op, e_hoja k1, e_hoja k2>
void combina(s_lector<k1> p, s_lector<k2> q, double *d, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = resultado<op>(p[i], q[i]);
}

template <e_hoja k> s_lector<k> lector(const s_nodo *n, const double *x, const double *valores)
{
    if constexpr (k == hoja_valor)
        return {nullptr, n->valor};
    else if constexpr (k == hoja_variable)
        return {x, 0.0};
    else
        return {valores, 0.0};
}

void evalua(const s_nodo *h, const double *x, double *d, double *libre, int n)
{
    h->bloque(h, x, d, libre, n);
}

// Of two operands with nodes of their own, the one that needs more scratch
// goes first, into d, while the other waits in a block of its own.
template <e_operacion op>
void bloque_de_dos(const s_nodo *n, const double *x, double *d, double *libre, int m)
{
    const s_nodo *h1 = n->hoja1, *h2 = ultima_hoja(n);
    if (h1->libres >= h2->libres) {
        evalua(h1, x, d, libre, m);
        evalua(h2, x, libre, libre + largo_bloque, m);
        combina<op>(s_lector<hoja_arbol>{d, 0.0}, s_lector<hoja_arbol>{libre, 0.0}, d, m);
    } else {
        evalua(h2, x, d, libre, m);
        evalua(h1, x, libre, libre + largo_bloque, m);
        combina<op>(s_lector<hoja_arbol>{libre, 0.0}, s_lector<hoja_arbol>{d, 0.0}, d, m);
    }
}

template <e_operacion op, e_hoja k1, e_hoja k2>
void bloque(const s_nodo *n, const double *x, double *d, double *libre, int m)
{
    if constexpr (op == op_mal) {
        termina();
    } else if constexpr (k1 == hoja_arbol && k2 == hoja_arbol) {
        bloque_de_dos<op>(n, x, d, libre, m);
    } else {
        // At most one operand has a node: its values go to d first.
        if constexpr (k1 == hoja_arbol || k2 == hoja_arbol)
            evalua(ultima_hoja(n), x, d, libre, m);
        if constexpr (op == op_cuadrado)
            cuadrados(k2 == hoja_variable ? x : d, d, m, n->valor);
        else
            combina<op>(lector<k1>(n, x, d), lector<k2>(n, x, d), d, m);
    }
}

template <e_operacion op> struct s_bloques {
    static constexpr f_bloque dos[3][3] = {
        {bloque<op, hoja_valor, hoja_valor>, bloque<op, hoja_valor, hoja_variable>,
         bloque<op, hoja_valor, hoja_arbol>},
        {bloque<op, hoja_variable, hoja_valor>, bloque<op, hoja_variable, hoja_variable>,
         bloque<op, hoja_variable, hoja_arbol>},
        {bloque<op, hoja_arbol, hoja_valor>, bloque<op, hoja_arbol, hoja_variable>,
         bloque<op, hoja_arbol, hoja_arbol>},
    };
    static constexpr f_bloque una[3] = {bloque<op, hoja_valor, hoja_valor>,
                                        bloque<op, hoja_valor, hoja_variable>,
                                        bloque<op, hoja_valor, hoja_arbol>};
};

bool se_solapan(const double *a, const double *b, size_t n)
{
    const std::less<const double *> antes;
    return antes(a, b + n) && antes(b, a + n);
}

} // namespace

f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2)
{
    return rutina_de<s_bloques>(op, k1, k2);
}

void calcula_bloques(const s_nodo *raiz, const double *nx, double *fx, size_t n)
{
    if (raiz->libres > bloques_libres) {
        for (size_t i = 0; i < n; i++)
            fx[i] = raiz->calcula(raiz, nx[i]);
        return;
    }
    // The last block holds the results when they would overwrite x values
    // still to be read.
    alignas(64) double libre[(bloques_libres + 1) * largo_bloque];
    const bool en_su_sitio = se_solapan(nx, fx, n);
    for (size_t i = 0; i < n; i += largo_bloque) {
        const int m = static_cast<int>(std::min<size_t>(largo_bloque, n - i));
        double *d = en_su_sitio ? libre + bloques_libres * largo_bloque : fx + i;
        raiz->bloque(raiz, nx + i, d, libre, m);
        if (en_su_sitio)
            std::memcpy(fx + i, d, m * sizeof(double));
    }
}

} // namespace funcion_interno
