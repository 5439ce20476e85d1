// Evaluation of many values: the tree is walked once per block of values,
// and each node computes its operation over the whole block in a loop the
// compiler vectorizes, calling the math functions once per element.
#include "ejecuta/cuadrados.h"
#include "forma/nodo.h"
#include "termina.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace funcion_interno {

namespace {

// The scratch on the stack: room for eight blocks of the longest length and
// one for results. A formula that needs more blocks is evaluated by shorter
// ones.
constexpr int largo_libre = 9 * largo_bloque;

// The values of the operand of kind k, wherever they are.
template <e_hoja k> struct s_lector {
    const double *valores; // for a variable or a node of its own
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

// The values of a block: the variables' from index inicio on.
struct s_valores {
    const double *const *v;
    size_t inicio;
    const double *de(int variable) const { return v[variable] + inicio; }
};

template <e_hoja k>
s_lector<k> lector(const s_nodo *n, s_valores x, int variable, const double *valores)
{
    if constexpr (k == hoja_valor)
        return {nullptr, n->valor};
    else if constexpr (k == hoja_variable)
        return {x.de(variable), 0.0};
    else
        return {valores, 0.0};
}

void evalua(const s_nodo *h, s_valores x, double *d, double *libre, int n)
{
    h->bloque(h, x.v, x.inicio, d, libre, n);
}

// Of two operands with nodes of their own, the one that needs more scratch
// goes first, into d, while the other waits in a block of its own.
template <e_operacion op>
void bloque_de_dos(const s_nodo *n, s_valores x, double *d, double *libre, int m)
{
    const s_nodo *h1 = n->hoja1, *h2 = ultima_hoja(n);
    if (h1->libres >= h2->libres) {
        evalua(h1, x, d, libre, m);
        evalua(h2, x, libre, libre + m, m);
        combina<op>(s_lector<hoja_arbol>{d, 0.0}, s_lector<hoja_arbol>{libre, 0.0}, d, m);
    } else {
        evalua(h2, x, d, libre, m);
        evalua(h1, x, libre, libre + m, m);
        combina<op>(s_lector<hoja_arbol>{libre, 0.0}, s_lector<hoja_arbol>{d, 0.0}, d, m);
    }
}

// The value of h for the values at index x.inicio alone, a block of one.
double uno(const s_nodo *h, s_valores x, double *libre)
{
    double r;
    h->bloque(h, x.v, x.inicio, &r, libre, 1);
    return r;
}

// "&&" or "||" whose second operand calls the caller's functions: that
// operand is evaluated one value at a time, where the first does not decide.
template <e_corte corte, e_hoja k1>
void bloque_perezoso(const s_nodo *n, const double *const *v, size_t inicio, double *d,
                     double *libre, int m)
{
    const s_valores x{v, inicio};
    if constexpr (k1 == hoja_arbol)
        evalua(n->hoja1, x, d, libre, m);
    const s_lector<k1> p = lector<k1>(n, x, n->var1, d);
    for (int i = 0; i < m; i++) {
        const bool decide = (p[i] == 0.0) == (corte == corte_en_cero);
        d[i] = decide ? verdad(corte == corte_en_otro)
                      : verdad(uno(ultima_hoja(n), {v, inicio + i}, libre) != 0.0);
    }
}

// if(c, a, b): both branches by blocks, where neither calls the caller's
// functions, or else the branch taken one value at a time.
void si_por_bloques(const s_nodo *n, const double *const *v, size_t inicio, double *d,
                    double *libre, int m)
{
    const s_valores x{v, inicio};
    const s_nodo *const *args = n->llamada->argumentos;
    const s_nodo *a = args[1], *b = args[2];
    evalua(args[0], x, d, libre, m);
    double *va = libre, *vb = libre + m;
    evalua(a, x, va, libre + m, m);
    evalua(b, x, vb, libre + 2 * m, m);
    for (int i = 0; i < m; i++)
        d[i] = d[i] != 0.0 ? va[i] : vb[i];
}

void si_por_valores(const s_nodo *n, const double *const *v, size_t inicio, double *d,
                    double *libre, int m)
{
    const s_nodo *const *args = n->llamada->argumentos;
    evalua(args[0], {v, inicio}, d, libre, m);
    for (int i = 0; i < m; i++)
        d[i] = uno(d[i] != 0.0 ? args[1] : args[2], {v, inicio + i}, libre);
}

// The caller's function: each argument by blocks into a block of its own,
// then one call per value.
void llamada_por_bloques(const s_nodo *n, const double *const *v, size_t inicio, double *d,
                         double *libre, int m)
{
    const s_llamada &l = *n->llamada;
    for (int k = 0; k < l.aridad; k++)
        evalua(l.argumentos[k], {v, inicio}, libre + k * m, libre + (k + 1) * m, m);
    double argumentos[aridad_maxima];
    for (int i = 0; i < m; i++) {
        for (int k = 0; k < l.aridad; k++)
            argumentos[k] = libre[k * m + i];
        d[i] = l.funcion(argumentos, l.datos);
    }
}

template <e_operacion op, e_hoja k1, e_hoja k2>
void bloque(const s_nodo *n, const double *const *v, size_t inicio, double *d, double *libre, int m)
{
    constexpr s_operacion o = operaciones[op];
    const s_valores x{v, inicio};
    if constexpr (o.bloque == bloque_mal) {
        termina();
    } else if constexpr (o.bloque == bloque_si) {
        si_por_bloques(n, v, inicio, d, libre, m);
    } else if constexpr (o.bloque == bloque_llamada) {
        llamada_por_bloques(n, v, inicio, d, libre, m);
    } else if constexpr (k1 == hoja_arbol && k2 == hoja_arbol) {
        bloque_de_dos<op>(n, x, d, libre, m);
    } else {
        // At most one operand has a node: its values go to d first.
        if constexpr (k1 == hoja_arbol || k2 == hoja_arbol)
            evalua(ultima_hoja(n), x, d, libre, m);
        if constexpr (o.bloque == bloque_cuadrados)
            cuadrados(k2 == hoja_variable ? x.de(n->var2) : d, d, m, n->valor);
        else
            combina<op>(lector<k1>(n, x, n->var1, d), lector<k2>(n, x, n->var2, d), d, m);
    }
}

template <e_operacion op> struct s_bloques {
    static constexpr int clases = 3; // a block reads hoja_simple as hoja_arbol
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

f_bloque rutina_bloque(e_operacion op, e_hoja k1, e_hoja k2, bool llama)
{
    if (fila(op).bloque == bloque_si && llama)
        return si_por_valores;
    if (es_perezosa(op) && llama) {
        constexpr f_bloque en_cero[] = {bloque_perezoso<corte_en_cero, hoja_valor>,
                                        bloque_perezoso<corte_en_cero, hoja_variable>,
                                        bloque_perezoso<corte_en_cero, hoja_arbol>};
        constexpr f_bloque en_otro[] = {bloque_perezoso<corte_en_otro, hoja_valor>,
                                        bloque_perezoso<corte_en_otro, hoja_variable>,
                                        bloque_perezoso<corte_en_otro, hoja_arbol>};
        return fila(op).corte == corte_en_cero ? en_cero[k1] : en_otro[k1];
    }
    return rutina_de<s_bloques>(op, k1, k2);
}

void calcula_bloques(const s_nodo *raiz, const double *const *v, int variables, double *fx,
                     size_t n)
{
    // Blocks as long as the scratch allows, with room left for the results
    // when they would overwrite values still to be read.
    alignas(64) double libre[largo_libre];
    if (raiz->libres + 1 > largo_libre)
        termina(); // no formula of 1023 characters needs as many blocks
    const int largo = std::min(largo_bloque, largo_libre / (raiz->libres + 1));
    bool en_su_sitio = false;
    for (int i = 0; i < variables; i++)
        en_su_sitio = en_su_sitio || se_solapan(v[i], fx, n);
    for (size_t i = 0; i < n; i += largo) {
        const int m = static_cast<int>(std::min<size_t>(largo, n - i));
        double *d = en_su_sitio ? libre + raiz->libres * m : fx + i;
        raiz->bloque(raiz, v, i, d, libre, m);
        if (en_su_sitio)
            std::memcpy(fx + i, d, m * sizeof(double));
    }
}

} // namespace funcion_interno
