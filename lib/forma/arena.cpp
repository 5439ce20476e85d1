// The arena's blocks, and the copy of a tree into a formula.
#include "forma/arena.h"

#include "forma/del_hilo.h"
#include "forma/formula.h"
#include "termina.h"

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>

namespace funcion_interno {

namespace {

constexpr size_t nodos_por_bloque = 4096;
constexpr size_t bloques_que_quedan = 4; // kept by vacia: trees of 16384 nodes allocate nothing

// The nodes still to copy, and where each goes.
struct s_pila_de_copia {
    std::vector<std::pair<const s_arbol *, s_arbol *>> pila;
};

} // namespace

s_arena::~s_arena()
{
    for (s_arbol *b : bloques_)
        std::free(b);
}

s_arbol *s_arena::nuevo()
{
    const size_t bloque = usados_ / nodos_por_bloque;
    if (bloque == bloques_.size()) {
        void *b = std::malloc(nodos_por_bloque * sizeof(s_arbol));
        if (b == nullptr)
            throw std::bad_alloc();
        bloques_.push_back(static_cast<s_arbol *>(b));
    }
    s_arbol *a = bloques_[bloque] + usados_++ % nodos_por_bloque;
    *a = s_arbol{};
    return a;
}

void s_arena::vacia()
{
    while (bloques_.size() > bloques_que_quedan) {
        std::free(bloques_.back());
        bloques_.pop_back();
    }
    usados_ = 0;
}

s_formula *formula_de_arbol(const s_arbol *raiz, size_t nodos, bool con_nombres, bool comparte)
{
    if (nodos > static_cast<size_t>(INT32_MAX))
        throw std::bad_alloc();
    s_formula *f = formula_crea(static_cast<int>(nodos) - 1, con_nombres);
    // Where each node reached twice went; a tree that shares nothing
    // needs no record.
    std::unordered_map<const s_arbol *, s_arbol *> copias;
    const auto destino = [&](const s_arbol *de, bool &nueva) {
        if (!comparte) {
            nueva = true;
            return arbol_crea(f);
        }
        auto [lugar, no_estaba] = copias.emplace(de, nullptr);
        nueva = no_estaba;
        if (nueva)
            lugar->second = arbol_crea(f);
        return lugar->second;
    };
    auto &pila = del_hilo<s_pila_de_copia>().pila;
    vacia(pila);
    pila.push_back({raiz, &f->raiz});
    if (comparte)
        copias.emplace(raiz, &f->raiz);
    while (!pila.empty()) {
        auto [de, a] = pila.back();
        pila.pop_back();
        *a = *de;
        for (s_arbol **hoja : {&a->hoja1, &a->hoja2}) {
            if (*hoja == nullptr)
                continue;
            bool nueva = false;
            s_arbol *copia = destino(*hoja, nueva);
            if (nueva)
                pila.push_back({*hoja, copia});
            *hoja = copia;
        }
    }
    return f;
}

} // namespace funcion_interno
