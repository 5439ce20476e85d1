#include "compila.h"
#include "describe.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace funcion_interno;

namespace {

// Every token of a text as token@start, start being the index of its first
// character, separated by blanks.
std::string tokens_de(const char *texto)
{
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica f = nullptr;
    std::string s;
    int inicio = 0;
    for (const char *t = texto;; t = nullptr) {
        parsea(t, &tipo, &valor, &variable, &operador, &f);
        if (tipo == tipo_nul)
            return s;
        if (!s.empty())
            s += ' ';
        s += describe(tipo, valor, operador, f) + "@" + std::to_string(inicio);
        inicio = cursor;
    }
}

struct CasoTokens {
    const char *texto;
    const char *tokens;
};

void PrintTo(const CasoTokens &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class Tokens : public testing::TestWithParam<CasoTokens> {};

TEST_P(Tokens, CutsTheTextIntoTokensWithTheirStart)
{
    EXPECT_EQ(tokens_de(GetParam().texto), GetParam().tokens)
        << "text: '" << GetParam().texto << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Tokens,
    testing::Values(
        CasoTokens{"", ""}, CasoTokens{"x^2+1", R"(x@0 "^"@1 2@2 "+"@3 1@4)"},
        CasoTokens{"(x)*/-", R"t("("@0 x@1 ")"@2 "*"@3 "/"@4 "-"@5)t"},
        // Number forms, and an exponent marker consumed without digits.
        CasoTokens{"1e5", "100000@0"}, CasoTokens{".5", "0.5@0"}, CasoTokens{"5.", "5@0"},
        CasoTokens{"1.5e", "1.5@0"}, CasoTokens{"2e+", "2@0"}, CasoTokens{"1E-2", "0.01@0"},
        CasoTokens{"1e*x", R"(1@0 "*"@2 x@3)"}, CasoTokens{"2e+x", "2@0 x@3"},
        CasoTokens{"1.2.3", "1.2@0 0.3@3"}, CasoTokens{".", "?@0"}, CasoTokens{"e", "?@0"},
        // No hexadecimal numbers and no words for infinity or not-a-number.
        CasoTokens{"0x1p3", "0@0 x@1 1@2 ?@3 3@4"}, CasoTokens{"inf", "?@0 ?@1 ?@2"},
        CasoTokens{" -INF", R"(?@0 "-"@1 ?@2 ?@3 ?@4)"}, CasoTokens{" nan", "?@0 ?@1 ?@2 ?@3"},
        // A sign joins a number only behind blanks or tabs.
        CasoTokens{"-3", R"("-"@0 3@1)"}, CasoTokens{"2 -3", "2@0 -3@1"},
        CasoTokens{"2 - 3", R"(2@0 ?@1 "-"@2 3@3)"}, CasoTokens{" 2", "2@0"},
        CasoTokens{"\t+2", "2@0"}, CasoTokens{"2 ", "2@0 ?@1"}, CasoTokens{"\n2", "?@0 2@1"},
        // Names: longest listed form first, and only the listed spellings.
        CasoTokens{"exp", "exp@0"}, CasoTokens{"sine", "sin@0 ?@3"}, CasoTokens{"log10", "log10@0"},
        CasoTokens{"log1", "log@0 1@3"}, CasoTokens{"Sinh", "sin@0 ?@3"},
        CasoTokens{"lOG", "?@0 ?@1 ?@2"}, CasoTokens{"sinhx", "sinh@0 x@4"},
        // The variable is a lower-case x alone.
        CasoTokens{"X", "?@0"}, CasoTokens{"xx", "x@0 x@1"}));

TEST(Tokens, RecognisesEverySpellingOfEachName)
{
    const struct {
        const char *nombre;
        std::vector<const char *> formas;
    } tabla[] = {
        {"sqrt", {"sqrt", "Sqrt", "SQRT"}},
        {"abs", {"abs", "Abs", "ABS"}},
        {"log10", {"log10", "Log10", "LOG10"}},
        {"log", {"log", "Log", "LOG"}},
        {"exp", {"exp", "Exp", "EXP"}},
        {"sinh", {"sinh", "SinH", "SINH", "senh", "SenH", "SENH"}},
        {"cosh", {"cosh", "CosH", "COSH"}},
        {"tanh", {"tanh", "TanH", "TANH"}},
        {"sin", {"sin", "Sin", "SIN", "sen", "Sen", "SEN"}},
        {"cos", {"cos", "Cos", "COS"}},
        {"tan", {"tan", "Tan", "TAN"}},
    };
    for (const auto &fila : tabla)
        for (const char *forma : fila.formas)
            EXPECT_EQ(tokens_de(forma), std::string(fila.nombre) + "@0") << forma;
}

TEST(Tokens, KeepReturningTheEndAfterTheEnd)
{
    EXPECT_EQ(tokens_de("x"), "x@0");
    e_tipo tipo = tipo_valor;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica f = nullptr;
    for (int i = 0; i < 3; i++) {
        parsea(nullptr, &tipo, &valor, &variable, &operador, &f);
        EXPECT_EQ(tipo, tipo_nul);
    }
}

// A text of 1023 characters is the longest the tokenizer takes.
TEST(Tokens, TakeTheLongestText)
{
    std::string digitos(1023, '7');
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica f = nullptr;
    parsea(digitos.c_str(), &tipo, &valor, &variable, &operador, &f);
    EXPECT_EQ(tipo, tipo_valor);
    EXPECT_EQ(cursor, 1023);
    EXPECT_EQ(valor, std::numeric_limits<double>::infinity());
}

TEST(TokensDeathTest, EndTheProcessOnATextTooLong)
{
    std::string texto(1024, 'x');
    EXPECT_EXIT(function_create(texto.c_str()), testing::ExitedWithCode(255), "");
}

// The number reader is correctly rounded, and saturates to an infinity or a
// zero of the right sign beyond the range of a double.
struct CasoNumero {
    const char *texto;
    double valor;
    int leidos;
};

void PrintTo(const CasoNumero &c, std::ostream *os) { *os << "'" << c.texto << "'"; }

class Numbers : public testing::TestWithParam<CasoNumero> {};

double lee(const char *texto)
{
    e_tipo tipo = tipo_nul;
    double valor = -1.0;
    char variable = 0, operador = 0;
    f_matematica f = nullptr;
    parsea(texto, &tipo, &valor, &variable, &operador, &f);
    EXPECT_EQ(tipo, tipo_valor) << texto;
    return valor;
}

TEST_P(Numbers, ReadToTheLastBit)
{
    const CasoNumero &caso = GetParam();
    double valor = lee(caso.texto);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(valor), std::bit_cast<std::uint64_t>(caso.valor))
        << caso.texto << " read as " << valor;
    EXPECT_EQ(cursor, caso.leidos) << caso.texto;
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Limits, Numbers,
    testing::Values(
        CasoNumero{"0.1", 0.1, 3}, CasoNumero{"9007199254740993", 9007199254740992.0, 16},
        CasoNumero{"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
        CasoNumero{"1.7976931348623158e308", std::numeric_limits<double>::max(), 22},
        CasoNumero{"1.7976931348623159e308", inf, 22}, CasoNumero{"1e400", inf, 5},
        CasoNumero{" -1e400", -inf, 7}, CasoNumero{"0.0001e400", inf, 10},
        CasoNumero{"1e99999999999999999999", inf, 22}, CasoNumero{"4e-320", 4e-320, 6},
        CasoNumero{"2.4703282292062328e-324", 0x1p-1074, 23}, CasoNumero{"1e-400", 0.0, 6},
        CasoNumero{" -1e-400", -0.0, 8}, CasoNumero{"1000000e-330", 0.0, 12},
        CasoNumero{" -0", -0.0, 3}, CasoNumero{"1e-99999999999999999999", 0.0, 23}));

// Mantissas longer than any double: the side of the range they leave by
// comes from their order of magnitude, whatever the zeros around the digits.
TEST(Numbers, LongMantissasOutOfRange)
{
    const std::string ceros(400, '0');
    const struct {
        std::string texto;
        double valor;
    } tabla[] = {
        {"0." + ceros + "1", 0.0},
        {"0." + ceros + "1e50", 0.0},
        {"1." + ceros + "e400", inf},
        {"1" + ceros + "e-50", inf},
        {ceros + "1e-330", 0.0},
        {ceros + "1e400", inf},
        {"1" + ceros + "." + ceros, inf},
        {"0." + ceros + "1e500", 1e99},
        {" -1" + ceros + "e-50", -inf},
        {" -0." + ceros + "1", -0.0},
        {"1" + ceros + "e-709", 1e-309},
        {"0." + ceros + "5e80", 5e-321},
        // Out of range only by the count of zeros beyond the first few hundred.
        {"0." + std::string(1000, '0') + "1e400", 0.0},
        {"1" + std::string(700, '0') + "e-390", inf},
    };
    for (const auto &fila : tabla) {
        const double valor = lee(fila.texto.c_str());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(valor), std::bit_cast<std::uint64_t>(fila.valor))
            << fila.texto.substr(0, 12) << "..." << fila.texto.substr(fila.texto.size() - 8)
            << " read as " << valor;
        EXPECT_EQ(cursor, static_cast<int>(fila.texto.size()));
    }
}

// A host program may switch to a locale with a decimal comma; formulas
// still use the point.
TEST(Numbers, IgnoreTheLocale)
{
    const char *antes = std::setlocale(LC_ALL, nullptr);
    std::string previo = antes != nullptr ? antes : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    double valor = lee("1.5");
    int leidos = cursor;
    std::setlocale(LC_ALL, previo.c_str());
    EXPECT_EQ(valor, 1.5);
    EXPECT_EQ(leidos, 3);
}

} // namespace
