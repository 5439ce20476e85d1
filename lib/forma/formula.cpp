// Node life: the block of a formula, which holds its tree.
#include "forma/formula.h"

#include "forma/programa.h"
#include "termina.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace funcion_interno {

s_formula *formula_crea(int largo, bool con_nombres)
{
    // One more node than tokens: the first token is copied into the root.
    const int capacidad = largo + 1;
    const size_t tamano = sizeof(s_formula) + (capacidad - 1) * sizeof(s_arbol);
    static_assert(sizeof(s_arbol) % alignof(s_nombres) == 0);
    s_formula *f =
        static_cast<s_formula *>(std::malloc(tamano + (con_nombres ? sizeof(s_nombres) : 0)));
    if (f == nullptr)
        termina();
    f->programa = nullptr;
    f->llama = false;
    f->variables = 1;
    // What a formula of names keeps beside its tree goes at the block's end.
    f->nombres = con_nombres ? new (reinterpret_cast<char *>(f) + tamano) s_nombres{} : nullptr;
    f->capacidad = capacidad;
    f->usados = 0;
    arbol_crea(f); // the root, empty until the first token
    return f;
}

const s_entrada *entrada_de(const s_nombres &nombres, int indice)
{
    const auto &e = nombres.entradas;
    const auto i = std::lower_bound(e.begin(), e.end(), indice,
                                    [](const s_entrada &a, int b) { return a.indice < b; });
    return i != e.end() && i->indice == indice ? &*i : nullptr;
}

s_arbol *arbol_crea(s_formula *f)
{
    if (f->usados == f->capacidad)
        termina();
    s_arbol *a = f->usados == 0 ? &f->raiz : otros_arboles(f) + (f->usados - 1);
    f->usados++;
    *a = s_arbol{};
    return a;
}

void arbol_destruye(s_arbol *raiz)
{
    s_formula *f = formula_de(raiz);
    if (f->nombres != nullptr)
        f->nombres->~s_nombres();
    std::free(f->programa);
    std::free(f);
}

} // namespace funcion_interno
