// The check: a depth-first walk that reports every misplaced or missing
// piece of a tree through the caller's callback, in walk order. The walk
// keeps what it has still to do on a stack of its own, two entries of two
// bytes per level at most, so that it needs no recursion and allocates
// nothing. The callback is read once, at the start, so that a callback
// that checks another formula leaves this check's reports where they go.
#include "compila.h"
#include "forma/formula.h"

#include <cstdint>

namespace funcion_interno {

namespace {

// What is left to do: check a node, or report a message at a node's place.
enum e_tarea : std::uint16_t {
    tarea_comprueba,
    tarea_falta_operador,
    tarea_falta_segundo,
    tarea_falta_primero,
    tarea_desconocida,
    tarea_falta_argumento,
};

constexpr const char *mensajes[] = {
    nullptr,           "Missing Operator", "Missing Second Operator", "Missing First Operator",
    "Unknow Function", "Missing Argument"};

// A task packs the node's index in its formula with what to do there.
constexpr int bits_de_tarea = 3;
static_assert(largo_copia << bits_de_tarea <= UINT16_MAX + 1);

struct s_recorrido {
    const s_formula *f = nullptr;
    s_informe informe;
    std::uint16_t pila[2 * largo_copia + 8];
    int alto = 0;
};

void pon(s_recorrido &r, const s_arbol *a, e_tarea t)
{
    r.pila[r.alto++] = static_cast<std::uint16_t>(indice_de(r.f, a) << bits_de_tarea | t);
}

const s_arbol *nodo_de(const s_recorrido &r, int indice)
{
    s_formula *f = const_cast<s_formula *>(r.f);
    return indice == 0 ? &f->raiz : otros_arboles(f) + (indice - 1);
}

// The tasks of a node, last first, so that they come off the stack in the
// order of the walk.
void tareas_de(s_recorrido &r, const s_arbol *a)
{
    switch (a->tipo) {
    case tipo_valor: // a number or x with an operand: the operator between is missing
    case tipo_variable:
        for (const s_arbol *hoja : {a->hoja2, a->hoja1})
            if (hoja != nullptr) {
                pon(r, hoja, tarea_comprueba);
                pon(r, a, tarea_falta_operador);
            }
        return;
    case tipo_operador:
        if (a->hoja1 != nullptr)
            pon(r, a->hoja1, tarea_comprueba);
        else if (a->operador != '+' && a->operador != '-')
            pon(r, a, tarea_falta_primero);
        pon(r, a->hoja2 != nullptr ? a->hoja2 : a,
            a->hoja2 != nullptr ? tarea_comprueba : tarea_falta_segundo);
        return;
    case tipo_funcion:
        pon(r, a->hoja2 != nullptr ? a->hoja2 : a,
            a->hoja2 != nullptr ? tarea_comprueba : tarea_falta_argumento);
        if (a->hoja1 != nullptr)
            pon(r, a, tarea_falta_operador);
        if (a->funcion == nullptr)
            pon(r, a, tarea_desconocida);
        return;
    case tipo_nul:     // only a root is empty, reported before the walk
    case tipo_llamada: // the wider language's, whose faults its compiler finds
    case tipo_usuario:
    case tipo_lista:
        return;
    }
}

} // namespace

void s_informe::operator()(const char *mensaje, int posicion) const
{
    if (reporte != nullptr)
        reporte(mensaje, posicion, datos);
    else if (error != nullptr)
        error(mensaje, posicion);
}

void comprueba_nombres(const std::vector<s_error> &errores, const s_informe &informe)
{
    for (const s_error &e : errores)
        informe(e.mensaje, e.posicion);
}

void arbol_comprueba(const s_arbol *arbol, const s_informe &informe)
{
    if (arbol->tipo == tipo_nul) {
        informe("Bad Tree", cursor);
        return;
    }
    s_recorrido r; // the stack left as it is: only what is pushed is read
    r.f = formula_de(arbol);
    r.informe = informe;
    pon(r, arbol, tarea_comprueba);
    while (r.alto > 0) {
        const std::uint16_t t = r.pila[--r.alto];
        const s_arbol *a = nodo_de(r, t >> bits_de_tarea);
        const e_tarea tarea = static_cast<e_tarea>(t & ((1 << bits_de_tarea) - 1));
        if (tarea == tarea_comprueba)
            tareas_de(r, a);
        else
            r.informe(mensajes[tarea], a->cursor);
    }
}

void arbol_comprueba(const s_arbol *arbol) { arbol_comprueba(arbol, s_informe{f_error}); }

} // namespace funcion_interno
