// The tokenizer of both languages: cuts a text into numbers, names,
// operators and parentheses, one token per call. The formula language of
// function_create reads the text copied into copia through parsea; the
// wider language of function_create_names reads its text through lee_token.
// Characters and numbers are read alike (lexico.h); the operators and the
// function names come from the operation table.
//
// Where the two languages differ. The language of function_create reads a
// blank or a sign in front of digits as part of the number and any other
// blank as an unknown character, finds a function name as the longest of
// its spellings that the text starts with (so "sinx" is sin followed by x),
// and knows x as its only variable. The wider language skips blanks between
// tokens and never reads a sign into a number, reads a name as the longest
// run of letters, digits and "_" that starts with a letter or "_" (so
// "sinx" is one name, which the compiler looks up), and has every operator
// of the table.
#include "lee/tokens.h"

#include "lee/lexico.h"
#include "termina.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace funcion_interno {

namespace {

struct s_grafia {
    std::string_view texto;
    f_matematica funcion;
};

// The spellings of function_create's functions, from the table.
constexpr int cuantas_grafias = [] {
    int n = 0;
    for (const s_operacion &o : operaciones)
        for (const char *g : o.nombres)
            n += o.clasica && o.simbolo[0] == '\0' && g != nullptr;
    return n;
}();

constexpr auto grafias = [] {
    std::array<s_grafia, cuantas_grafias> t{};
    int n = 0;
    for (const s_operacion &o : operaciones)
        for (const char *g : o.nombres)
            if (o.clasica && o.simbolo[0] == '\0' && g != nullptr)
                t[n++] = {g, o.funcion};
    return t;
}();

// For each first character, the spellings that start with it, as bits.
constexpr auto por_inicial = [] {
    std::array<std::uint64_t, 256> mascaras{};
    for (size_t i = 0; i < grafias.size(); i++)
        mascaras[static_cast<unsigned char>(grafias[i].texto[0])] |= std::uint64_t{1} << i;
    return mascaras;
}();
static_assert(grafias.size() <= 64);

// function_create's operators: those of the table it has, and parentheses.
constexpr auto operadores_clasicos = [] {
    std::array<bool, 256> t{};
    for (const s_operacion &o : operaciones)
        if (o.clasica && o.codigo != 0)
            t[static_cast<unsigned char>(o.codigo)] = true;
    t['('] = t[')'] = true;
    return t;
}();

bool es_operador_clasico(char c) { return operadores_clasicos[static_cast<unsigned char>(c)]; }

// The wider language's operator symbols, from the table, and for each first
// character the symbols that start with it, as bits.
constexpr int cuantos_simbolos = [] {
    int n = 0;
    for (const s_operacion &o : operaciones)
        n += o.simbolo[0] != '\0';
    return n;
}();

constexpr auto simbolos = [] {
    std::array<const s_operacion *, cuantos_simbolos> t{};
    int n = 0;
    for (const s_operacion &o : operaciones)
        if (o.simbolo[0] != '\0')
            t[n++] = &o;
    return t;
}();

constexpr auto simbolos_por_inicial = [] {
    std::array<std::uint32_t, 256> mascaras{};
    for (size_t i = 0; i < simbolos.size(); i++)
        mascaras[static_cast<unsigned char>(simbolos[i]->simbolo[0])] |= std::uint32_t{1} << i;
    return mascaras;
}();
static_assert(simbolos.size() <= 32);

// The wider language's operator at s: the longest symbol of the table that
// s starts with, or a parenthesis or comma. Its code goes to operador; the
// characters it takes are returned, 0 for none.
int lee_operador_ancho(const char *s, char *operador)
{
    if (s[0] == '(' || s[0] == ')' || s[0] == ',') {
        *operador = s[0];
        return 1;
    }
    int largo = 0;
    for (std::uint32_t m = simbolos_por_inicial[static_cast<unsigned char>(s[0])]; m != 0;
         m &= m - 1) {
        const s_operacion &o = *simbolos[std::countr_zero(m)];
        const int n = static_cast<int>(std::strlen(o.simbolo));
        if (n > largo && std::strncmp(s, o.simbolo, n) == 0) {
            largo = n;
            *operador = o.codigo;
        }
    }
    return largo;
}

// Frees the thread's copy of the text when the thread ends.
struct s_dueno_de_copia {
    ~s_dueno_de_copia() { std::free(copia); }
};

char *copia_del_hilo()
{
    if (copia == nullptr) {
        static thread_local s_dueno_de_copia dueno;
        static_cast<void>(dueno); // its first use makes the thread free the buffer at its end
        copia = static_cast<char *>(std::malloc(largo_copia));
        if (copia == nullptr)
            termina();
    }
    return copia;
}

// The function whose spelling is the longest that the text at cursor
// starts with, its length in inc; null for none, with inc unchanged.
f_matematica funcion_en_cursor()
{
    f_matematica funcion = nullptr;
    int largo = 0;
    const char c = copia[cursor];
    for (std::uint64_t m = por_inicial[static_cast<unsigned char>(c)]; m != 0; m &= m - 1) {
        const s_grafia &g = grafias[std::countr_zero(m)];
        if (static_cast<int>(g.texto.size()) > largo && equal(g.texto.data())) {
            largo = inc;
            funcion = g.funcion;
        }
    }
    return funcion;
}

} // namespace

bool equal(const char *s2)
{
    size_t n = std::strlen(s2);
    if (std::strncmp(copia + cursor, s2, n) != 0)
        return false;
    inc = static_cast<int>(n);
    return true;
}

void parsea(const char *texto, e_tipo *tipo, double *valor, char *variable, char *operador,
            f_matematica *funcion)
{
    if (texto != nullptr) {
        size_t largo = strnlen(texto, largo_copia);
        if (largo == largo_copia)
            termina();
        std::memcpy(copia_del_hilo(), texto, largo + 1);
        cursor = 0;
    }
    const char c = copia[cursor]; // cursor never passes the terminator
    if (c == '\0') {
        *tipo = tipo_nul;
        return;
    }
    if (es_operador_clasico(c)) {
        *tipo = tipo_operador;
        *operador = c;
        cursor++;
        return;
    }
    *tipo = tipo_valor;
    int leidos = lee_numero<true>(copia + cursor, valor);
    if (leidos > 0) {
        cursor += leidos;
        return;
    }
    *tipo = tipo_funcion;
    if (f_matematica f = funcion_en_cursor()) {
        *funcion = f;
        cursor += inc;
        return;
    }
    if (equal("x")) {
        *variable = 'x';
        *tipo = tipo_variable;
        cursor += inc;
        return;
    }
    *funcion = nullptr;
    cursor++;
}

// Names first: they are the most frequent tokens.
void lee_token(const char *s, int i, s_token *t)
{
    while (es_blanco(s[i]))
        i++;
    t->inicio = i;
    if (empieza_nombre(s[i])) {
        t->tipo = token_nombre;
        for (t->fin = i + 1; sigue_nombre(s[t->fin]); t->fin++) {
        }
    } else if (s[i] == '\0') {
        t->tipo = token_fin;
        t->fin = i;
    } else if (int n = lee_numero<false>(s + i, &t->valor); n > 0) {
        t->tipo = token_numero;
        t->fin = i + n;
    } else if (int n = lee_operador_ancho(s + i, &t->operador); n > 0) {
        t->tipo = token_operador;
        t->fin = i + n;
    } else {
        t->tipo = token_desconocido;
        t->fin = i + 1;
    }
}

} // namespace funcion_interno
