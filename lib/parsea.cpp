// The tokenizer of both languages: cuts a text into numbers, names,
// operators and parentheses, one token per call. The formula language of
// function_create reads the text copied into copia through parsea; the
// wider language of function_create_names reads its text through lee_token.
#include "funcion_internal.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace funcion_interno {

namespace {

struct s_nombre {
    const char *texto;
    f_matematica funcion;
};

// First match wins, so a name comes before every shorter name it starts with.
constexpr s_nombre nombres[] = {
    {"sqrt", f_sqrt}, {"Sqrt", f_sqrt},   {"SQRT", f_sqrt},   {"abs", f_abs},     {"Abs", f_abs},
    {"ABS", f_abs},   {"log10", f_log10}, {"Log10", f_log10}, {"LOG10", f_log10}, {"log", f_log},
    {"Log", f_log},   {"LOG", f_log},     {"exp", f_exp},     {"Exp", f_exp},     {"EXP", f_exp},
    {"sinh", f_sinh}, {"SinH", f_sinh},   {"SINH", f_sinh},   {"senh", f_sinh},   {"SenH", f_sinh},
    {"SENH", f_sinh}, {"cosh", f_cosh},   {"CosH", f_cosh},   {"COSH", f_cosh},   {"tanh", f_tanh},
    {"TanH", f_tanh}, {"TANH", f_tanh},   {"sin", f_sin},     {"Sin", f_sin},     {"SIN", f_sin},
    {"sen", f_sin},   {"Sen", f_sin},     {"SEN", f_sin},     {"cos", f_cos},     {"Cos", f_cos},
    {"COS", f_cos},   {"tan", f_tan},     {"Tan", f_tan},     {"TAN", f_tan},
};

// For each first character, the entries of nombres that start with it, as
// bits in the table's order.
constexpr auto por_inicial = [] {
    std::array<std::uint64_t, 256> mascaras{};
    for (size_t i = 0; i < std::size(nombres); i++)
        mascaras[static_cast<unsigned char>(nombres[i].texto[0])] |= std::uint64_t{1} << i;
    return mascaras;
}();
static_assert(std::size(nombres) <= 64);

bool es_digito(char c) { return c >= '0' && c <= '9'; }

// Decimal order of magnitude m of a scanned number, which lies in
// [10^(m-1), 10^m); it tells an overflow from an underflow.
long magnitud(const char *p, const char *fin, long exponente)
{
    long enteros = 0;
    for (; p < fin && *p != '.'; p++)
        if (enteros > 0 || *p != '0')
            enteros++;
    if (enteros > 0)
        return exponente + enteros;
    if (p < fin)
        p++; // the decimal point
    long ceros = 0;
    for (; p < fin && *p == '0'; p++)
        ceros++;
    return exponente - ceros;
}

bool es_blanco(char c) { return c == ' ' || c == '\t'; }

// Reads "[blanks][sign]digits[.digits][e[sign]digits]" at s, or without the
// blanks and the sign when con_signo is false. Returns the characters
// consumed, 0 when there is no digit. An exponent marker and its sign are
// consumed even without digits, which then count for nothing.
template <bool con_signo> int lee_numero(const char *s, double *valor)
{
    int i = 0;
    while (con_signo && es_blanco(s[i]))
        i++;
    const bool negativo = con_signo && s[i] == '-';
    if (con_signo && (s[i] == '+' || s[i] == '-'))
        i++;
    const int mantisa = i;
    int digitos = 0;
    bool punto = false;
    for (; es_digito(s[i]) || (s[i] == '.' && !punto); i++) {
        punto = punto || s[i] == '.';
        digitos += es_digito(s[i]);
    }
    if (digitos == 0) {
        *valor = 0.0;
        return 0;
    }
    const int fin_mantisa = i;
    int fin = i;
    long exponente = 0;
    if (s[i] == 'e' || s[i] == 'E') {
        i++;
        const bool exp_negativo = s[i] == '-';
        if (s[i] == '+' || s[i] == '-')
            i++;
        const int inicio = i;
        for (; es_digito(s[i]); i++)
            if (exponente < 100000) // saturate: far beyond any double anyway
                exponente = exponente * 10 + (s[i] - '0');
        if (i > inicio)
            fin = i;
        exponente = exp_negativo ? -exponente : exponente;
    }
    // from_chars is correctly rounded and ignores the locale; it takes no "+".
    double v = 0.0;
    auto r = std::from_chars(s + mantisa, s + fin, v);
    if (r.ec == std::errc::result_out_of_range)
        v = magnitud(s + mantisa, s + fin_mantisa, exponente) > 0 ? HUGE_VAL : 0.0;
    *valor = negativo ? -v : v;
    return i;
}

bool es_operador(char c)
{
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

// Where the two languages differ. The language of function_create reads a
// blank or a sign in front of digits as part of the number and any other
// blank as an unknown character, finds a function name as the first of its
// table that the text starts with (so "sinx" is sin followed by x), and
// knows x as its only variable. The wider language skips blanks between
// tokens and never reads a sign into a number, reads a name as the longest
// run of letters, digits and "_" that starts with a letter or "_" (so
// "sinx" is one name, which the compiler looks up), and adds the operators
// below. Numbers are read alike.

// The wider language's operators: the one character that stands for the
// operator at s, and how many characters it takes; 0 for none.
int lee_operador_ancho(const char *s, char *operador)
{
    const auto doble = [&](char segundo, char codigo) {
        *operador = s[1] == segundo ? codigo : s[0];
        return s[1] == segundo ? 2 : 1;
    };
    switch (s[0]) {
    case '<':
        return doble('=', operador_menor_igual);
    case '>':
        return doble('=', operador_mayor_igual);
    case '!':
        return doble('=', operador_distinto);
    case '=':
        return doble('=', operador_igual) == 2 ? 2 : 0;
    case '&':
        return doble('&', operador_y) == 2 ? 2 : 0;
    case '|':
        return doble('|', operador_o) == 2 ? 2 : 0;
    case ',':
        *operador = s[0];
        return 1;
    default:
        *operador = s[0];
        return es_operador(s[0]) ? 1 : 0;
    }
}

bool empieza_nombre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool sigue_nombre(char c) { return empieza_nombre(c) || es_digito(c); }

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
    if (es_operador(c)) {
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
    for (std::uint64_t m = por_inicial[static_cast<unsigned char>(c)]; m != 0; m &= m - 1) {
        const s_nombre &n = nombres[std::countr_zero(m)];
        if (equal(n.texto)) {
            *funcion = n.funcion;
            cursor += inc;
            return;
        }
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

} // namespace funcion_interno

namespace funcion_interno {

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
