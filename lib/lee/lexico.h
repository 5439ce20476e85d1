// The characters of the formula languages and their numbers: one table of
// character classes and one number reader, for the tokenizer of both
// languages, the check of the caller's names and fxplot's options.
#ifndef LEXICO_H
#define LEXICO_H

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace funcion_interno {

namespace lexico {

enum e_clase : unsigned char {
    digito = 1, // 0 to 9
    letra = 2,  // a to z, A to Z and "_": what starts a name
    blanco = 4, // a blank or a tab between tokens
};

inline constexpr std::array<unsigned char, 256> clases = [] {
    std::array<unsigned char, 256> t{};
    for (int c = '0'; c <= '9'; c++)
        t[c] |= digito;
    for (int c = 'a'; c <= 'z'; c++)
        t[c] |= letra;
    for (int c = 'A'; c <= 'Z'; c++)
        t[c] |= letra;
    t['_'] |= letra;
    t[' '] |= blanco;
    t['\t'] |= blanco;
    return t;
}();

constexpr bool es(char c, int clase) { return clases[static_cast<unsigned char>(c)] & clase; }

} // namespace lexico

constexpr bool es_digito(char c) { return lexico::es(c, lexico::digito); }
constexpr bool es_blanco(char c) { return lexico::es(c, lexico::blanco); }
constexpr bool empieza_nombre(char c) { return lexico::es(c, lexico::letra); }
constexpr bool sigue_nombre(char c) { return lexico::es(c, lexico::letra | lexico::digito); }

// Whether s is a whole name: a letter or "_", then letters, digits and "_".
constexpr bool es_nombre(const char *s)
{
    if (s == nullptr || !empieza_nombre(s[0]))
        return false;
    for (; *s != '\0'; s++)
        if (!sigue_nombre(*s))
            return false;
    return true;
}

namespace lexico {

// Decimal order of magnitude m of a scanned number, which lies in
// [10^(m-1), 10^m); it tells an overflow from an underflow.
inline long magnitud(const char *p, const char *fin, long exponente)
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

// The digits of an exponent from s[i], saturated far beyond any double's;
// i moves past them.
inline long exponente_de(const char *s, int &i)
{
    long exponente = 0;
    for (; es_digito(s[i]); i++)
        if (exponente < 100000)
            exponente = exponente * 10 + (s[i] - '0');
    return exponente;
}

} // namespace lexico

// Reads "[blanks][sign]digits[.digits][e[sign]digits]" at s, or without the
// blanks and the sign when con_signo is false (the wider language never
// reads a sign into a number). Returns the characters consumed, 0 when there
// is no digit. An exponent marker and its sign are consumed even without
// digits, which then count for nothing: "2e" is 2. Correctly rounded and
// blind to the locale; beyond the doubles, an infinity or a zero.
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
        exponente = lexico::exponente_de(s, i);
        if (i > inicio)
            fin = i;
        exponente = exp_negativo ? -exponente : exponente;
    }
    // from_chars is correctly rounded and ignores the locale; it takes no "+".
    double v = 0.0;
    auto r = std::from_chars(s + mantisa, s + fin, v);
    if (r.ec == std::errc::result_out_of_range)
        v = lexico::magnitud(s + mantisa, s + fin_mantisa, exponente) > 0 ? HUGE_VAL : 0.0;
    *valor = negativo ? -v : v;
    return i;
}

} // namespace funcion_interno

#endif
