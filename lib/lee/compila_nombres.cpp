// The compile of a text in the wider language with the caller's names: the
// table checked, the text analysed into a tree in the thread's arena, the
// tree copied into a formula of just its size with the entries it names,
// and its evaluation form prepared.
#include "compila.h"
#include "forma/arena.h"
#include "forma/del_hilo.h"
#include "forma/formula.h"
#include "lee/nombres.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace funcion_interno {

namespace {

// The thread's arena (del_hilo.h), which keeps a few blocks between
// compiles, so that short texts allocate nothing there.
s_arena &arena_del_hilo()
{
    s_arena &arena = del_hilo<s_arena>();
    arena.vacia();
    return arena;
}

// What the text gives beside its tree, before the formula keeps it.
struct s_listas {
    std::vector<s_error> del_texto;
    std::vector<int> nombrados;
};

int variables_de(const s_tabla &tabla)
{
    int n = 0;
    for (size_t i = 0; i < tabla.cuantos; i++)
        n += clase_de(tabla.nombres[i]) == FUNCTION_VARIABLE;
    return n;
}

// The entries of the table that the formula names, each once, by index.
std::vector<s_entrada> entradas_de(std::vector<int> &nombrados, const s_tabla &tabla)
{
    const auto menor = [](int p, int q) { return p < q; };
    std::sort(nombrados.begin(), nombrados.end(), menor);
    nombrados.erase(std::unique(nombrados.begin(), nombrados.end()), nombrados.end());
    std::vector<s_entrada> entradas;
    int variable = 0, i = 0;
    for (int n : nombrados) {
        for (; i < n; i++)
            variable += clase_de(tabla.nombres[i]) == FUNCTION_VARIABLE;
        const function_name &e = tabla.nombres[n];
        entradas.push_back(
            {n, e.name, clase_de(e), e.value, variable, e.arity, e.callback, e.data});
    }
    return entradas;
}

} // namespace

s_formula *compila_nombres(const char *texto, const function_name *nombres, size_t cuantos)
{
    std::vector<s_error> errores;
    s_listas &listas = del_hilo<s_listas>();
    auto &del_texto = listas.del_texto;
    auto &nombrados = listas.nombrados;
    vacia(del_texto);
    vacia(nombrados);
    const s_tabla tabla = valida_tabla(nombres, cuantos, errores);
    if (std::strlen(texto) > static_cast<size_t>(INT_MAX) - 1) { // positions are int
        errores.push_back({"Text Too Long", 0});
        texto = "";
    }
    s_arena &a = arena_del_hilo();
    const s_arbol *raiz = analiza(a, texto, tabla, del_texto, nombrados);
    errores.insert(errores.end(), del_texto.begin(), del_texto.end());
    s_formula *f = formula_de_arbol(raiz, a.cuantos(), true, false);
    f->nombres->errores = std::move(errores);
    f->nombres->entradas = entradas_de(nombrados, tabla);
    f->variables = variables_de(tabla);
    arbol_prepara(&f->raiz);
    return f;
}

} // namespace funcion_interno
