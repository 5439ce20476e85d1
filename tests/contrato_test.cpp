// What an embedder relies on: the check with the caller's data, a check
// inside a check's callback, which entries a formula names, and what ends
// the process instead of crashing it.
#include "funcion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using s_informes = std::vector<std::string>;

void anota_en(const char *mensaje, int posicion, void *datos)
{
    static_cast<s_informes *>(datos)->push_back(std::string(mensaje) + "@" +
                                                std::to_string(posicion));
}

s_informes global;
void anota_global(const char *mensaje, int posicion)
{
    global.push_back(std::string(mensaje) + "@" + std::to_string(posicion));
}

const function_name tabla[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"k", FUNCTION_CONSTANT, 2.0, 0, nullptr, nullptr},
    {"sin", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}, // hides the built-in
    {"f", FUNCTION_CALLBACK, 0.0, 1, [](const double *a, void *) { return a[0]; }, nullptr},
};

function_handle compila(const char *texto)
{
    return function_create_names(texto, tabla, std::size(tabla));
}

// Both checks give the same reports in the same order, each with its data.
TEST(Contract, TheCheckWithDataGivesTheSameReports)
{
    struct {
        function_handle h;
        const char *que;
    } casos[] = {{function_create("2 + 3"), "function_create"},
                 {compila("x y + (1"), "function_create_names"},
                 {function_create("x^2+1"), "a clean formula"}};
    for (const auto &c : casos) {
        global.clear();
        function_syntax_check(c.h, anota_global);
        s_informes propios;
        function_syntax_check_data(c.h, anota_en, &propios);
        EXPECT_EQ(propios, global) << c.que;
        function_destroy(c.h);
    }
    EXPECT_EQ(global, s_informes{});
}

// A callback that checks another formula at its first report: every report
// of either check reaches the callback of the check that found it.
struct s_anidado {
    s_informes informes;
    function_handle otra;
    s_informes *de_la_otra;
};

void anota_y_comprueba(const char *mensaje, int posicion, void *datos)
{
    auto *a = static_cast<s_anidado *>(datos);
    if (a->informes.empty())
        function_syntax_check_data(a->otra, anota_en, a->de_la_otra);
    anota_en(mensaje, posicion, &a->informes);
}

s_informes del_interior;
function_handle interior;
void anota_global_y_comprueba(const char *mensaje, int posicion)
{
    if (global.empty()) {
        const s_informes antes = global;
        function_syntax_check(interior, [](const char *m, int p) {
            del_interior.push_back(std::string(m) + "@" + std::to_string(p));
        });
        EXPECT_EQ(global, antes);
    }
    anota_global(mensaje, posicion);
}

TEST(Contract, ChecksAreReentrant)
{
    function_handle fuera = function_create("2 + 3");
    function_handle dentro = compila("x)+*k");
    s_informes esperados_fuera, esperados_dentro;
    function_syntax_check_data(fuera, anota_en, &esperados_fuera);
    function_syntax_check_data(dentro, anota_en, &esperados_dentro);
    ASSERT_EQ(esperados_fuera.size(), 3u);
    ASSERT_EQ(esperados_dentro.size(), 2u);

    s_informes de_dentro;
    s_anidado a{{}, dentro, &de_dentro};
    function_syntax_check_data(fuera, anota_y_comprueba, &a);
    EXPECT_EQ(a.informes, esperados_fuera);
    EXPECT_EQ(de_dentro, esperados_dentro);

    // The same through function_syntax_check, whose callback is the
    // thread's module state.
    global.clear();
    del_interior.clear();
    interior = dentro;
    function_syntax_check(fuera, anota_global_y_comprueba);
    EXPECT_EQ(global, esperados_fuera);
    EXPECT_EQ(del_interior, esperados_dentro);
    function_destroy(fuera);
    function_destroy(dentro);
}

struct CasoUso {
    const char *texto;
    std::vector<int> usadas; // x, y, k, sin, f: 1 where named
};

// A name counts wherever the text has it: in branches not taken, in parts
// folded away, in calls of the caller's functions; a name the table
// shadows counts as the table's entry.
TEST(Contract, UsesTellsWhichEntriesAFormulaNames)
{
    const CasoUso casos[] = {
        {"x*0", {1, 0, 0, 0, 0}},         {"0*x + k", {1, 0, 1, 0, 0}},
        {"if(1, y, x)", {1, 1, 0, 0, 0}}, {"0 && f(y)", {0, 1, 0, 0, 1}},
        {"sin*2", {0, 0, 0, 1, 0}},       {"pi + cos(1)", {0, 0, 0, 0, 0}},
        {"x + q", {1, 0, 0, 0, 0}}, // a rejected text still names x
    };
    for (const CasoUso &c : casos) {
        function_handle h = compila(c.texto);
        for (size_t i = 0; i < c.usadas.size(); i++)
            EXPECT_EQ(function_uses(h, i), c.usadas[i]) << c.texto << ", entry " << i;
        EXPECT_EQ(function_uses(h, std::size(tabla)), 0) << c.texto;
        EXPECT_EQ(function_uses(h, static_cast<size_t>(-1)), 0) << c.texto;
        function_destroy(h);
    }
    EXPECT_EQ(function_uses(nullptr, 0), 0);
    for (const auto &[texto, x] : {std::pair{"2*x", 1}, {"x*0", 1}, {"2+3", 0}, {"sin(1)", 0}}) {
        function_handle h = function_create(texto);
        EXPECT_EQ(function_uses(h, 0), x) << texto;
        EXPECT_EQ(function_uses(h, 1), 0) << texto;
        function_destroy(h);
    }
}

// Evaluations that end the process with status -1 rather than crash it.
double destruye(const double *, void *datos)
{
    function_destroy(*static_cast<function_handle *>(datos));
    return 0.0;
}

double lanza(const double *, void *) { throw std::runtime_error("from a callback"); }

function_handle con(function_callback f, void *datos)
{
    const function_name t[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
                               {"g", FUNCTION_CALLBACK, 0.0, 1, f, datos}};
    return function_create_names("1 + g(x)", t, 2);
}

// Each way to evaluate a handle, several times, so that a run switched to
// machine code at its second evaluation switches too.
void evalua(function_handle h)
{
    double x[3] = {1.0, 2.0, 3.0}, fx[3];
    const double *v[] = {x};
    for (int i = 0; i < 3; i++) {
        function_calculate(x[0], h);
        function_calculate_values(x, h);
        function_calculate_many(x, fx, 3, h);
        function_calculate_many_values(v, fx, 3, h);
    }
}

TEST(ContractDeathTest, MisusesEndTheProcessCleanly)
{
    function_handle h = compila("x + y");
    const double x = 1.0;
    double fx = 0.0;
    EXPECT_EXIT(function_calculate_values(nullptr, h), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(function_calculate_many_values(nullptr, &fx, 1, h), testing::ExitedWithCode(255),
                "");
    const double *una[] = {&x, nullptr};
    EXPECT_EXIT(function_calculate_many_values(una, &fx, 1, h), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(function_calculate_many(nullptr, &fx, 1, function_create("x")),
                testing::ExitedWithCode(255), "");
    function_destroy(h);
    // A formula without variables needs no values.
    h = compila("k + 1");
    EXPECT_EQ(function_calculate_values(nullptr, h), 3.0);
    function_destroy(h);

    EXPECT_EXIT(
        {
            function_handle propia = nullptr;
            propia = con(destruye, &propia);
            evalua(propia);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EXIT(evalua(con(lanza, nullptr)), testing::ExitedWithCode(255), "");
}

} // namespace
