// Every spelling of the built-in functions of the operation table, sorted,
// and the lookup of a name among them: the wider language's names and the
// summary of a caller's table find the built-ins here.
#ifndef GRAFIAS_H
#define GRAFIAS_H

#include "forma/operaciones.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace funcion_interno {

struct s_grafia {
    std::string_view texto;
    e_operacion operacion;
    int indice; // among the row's nombres
};

namespace grafias {

inline constexpr int cuantas = [] {
    int n = 0;
    for (const s_operacion &o : operaciones)
        for (const char *g : o.nombres)
            n += g != nullptr;
    return n;
}();
static_assert(cuantas < 256);

// In the order of their texts.
inline constexpr auto ordenadas = [] {
    std::array<s_grafia, cuantas> t{};
    int n = 0;
    for (int op = 0; op < cuantas_operaciones; op++)
        for (int j = 0; j < static_cast<int>(operaciones[op].nombres.size()); j++)
            if (const char *g = operaciones[op].nombres[j])
                t[n++] = {g, static_cast<e_operacion>(op), j};
    std::sort(t.begin(), t.end(),
              [](const s_grafia &a, const s_grafia &b) { return a.texto < b.texto; });
    return t;
}();

// For each first character, where its spellings start in ordenadas; they
// end where the next character's start.
inline constexpr auto por_inicial = [] {
    std::array<unsigned char, 257> inicio{};
    size_t i = 0;
    for (int c = 0; c <= 256; c++) {
        while (i < ordenadas.size() && static_cast<unsigned char>(ordenadas[i].texto[0]) < c)
            i++;
        inicio[c] = static_cast<unsigned char>(i);
    }
    return inicio;
}();

inline constexpr size_t mas_larga = [] {
    size_t n = 0;
    for (const s_grafia &g : ordenadas)
        n = std::max(n, g.texto.size());
    return n;
}();

} // namespace grafias

// The spelling that is the largo characters at nombre, among the few of its
// first character, by length, then character by character; null for none.
inline const s_grafia *grafia_de(const char *nombre, size_t largo)
{
    if (largo == 0)
        return nullptr;
    const unsigned char c = static_cast<unsigned char>(nombre[0]);
    for (int i = grafias::por_inicial[c]; i < grafias::por_inicial[c + 1]; i++) {
        const s_grafia &g = grafias::ordenadas[i];
        if (g.texto.size() == largo && std::equal(g.texto.begin(), g.texto.end(), nombre))
            return &g;
    }
    return nullptr;
}

} // namespace funcion_interno

#endif
