// Threads that use the library at the same time: each its own formulas, or
// one formula shared by all. Run under ThreadSanitizer too.
#include "funcion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int hilos = 8;

// What one check and a few evaluations of a formula give.
struct s_resultado {
    std::vector<std::string> informes;
    std::vector<std::uint64_t> valores; // bit patterns
    bool operator==(const s_resultado &) const = default;
};

// Each thread's callback writes to that thread's own list.
thread_local std::vector<std::string> *informes_del_hilo;

void anota(const char *mensaje, int posicion)
{
    informes_del_hilo->push_back(std::string(mensaje) + "@" + std::to_string(posicion));
}

s_resultado resultado_de(const std::string &texto)
{
    s_resultado r;
    informes_del_hilo = &r.informes;
    function_handle h = function_create(texto.c_str());
    function_syntax_check(h, anota);
    if (r.informes.empty())
        for (double x : {-2.5, 0.0, 0.75, 3.0})
            r.valores.push_back(std::bit_cast<std::uint64_t>(function_calculate(x, h)));
    function_destroy(h);
    return r;
}

// Formulas of different lengths, clean and rejected, so that the threads'
// tokenizers stop at different places.
std::vector<std::string> formulas_del_hilo(int hilo)
{
    const std::string k = std::to_string(hilo + 1);
    return {"x^" + k + "+1",
            "sin(x*" + k + ")/(" + k + "+x*x)",
            std::string(static_cast<size_t>(hilo + 1), '(') + "x-" + k,
            "sqrt(abs(x-" + k + "))+log(x+" + k + ")",
            k + "*-x",
            "sinx+" + k,
            "2 + " + k,
            std::string(static_cast<size_t>(3 * hilo + 1), '(')};
}

TEST(Threads, EachThreadCompilesChecksAndEvaluatesItsOwnFormulas)
{
    std::vector<std::vector<s_resultado>> esperados(hilos);
    for (int h = 0; h < hilos; h++)
        for (const std::string &f : formulas_del_hilo(h))
            esperados[h].push_back(resultado_de(f));

    std::vector<int> distintos(hilos, 0);
    std::vector<std::thread> grupo;
    for (int h = 0; h < hilos; h++)
        grupo.emplace_back([h, &esperados, &distintos] {
            const std::vector<std::string> formulas = formulas_del_hilo(h);
            for (int vuelta = 0; vuelta < 200; vuelta++)
                for (size_t i = 0; i < formulas.size(); i++)
                    distintos[h] += resultado_de(formulas[i]) != esperados[h][i];
        });
    for (std::thread &t : grupo)
        t.join();
    for (int h = 0; h < hilos; h++)
        EXPECT_EQ(distintos[h], 0) << "thread " << h;
    // The empty formula's report carries the position its own thread's
    // tokenizer stopped at: (( ... ( of 3h+1 characters.
    EXPECT_EQ(esperados[2].back().informes, std::vector<std::string>{"Bad Tree@7"});
}

// "Bad Tree" on a null handle reports where this thread's tokenizer stopped,
// whatever other threads compile meanwhile.
TEST(Threads, ReportTheirOwnTokenizersPosition)
{
    std::vector<int> distintos(hilos, 0);
    std::vector<std::thread> grupo;
    for (int h = 0; h < hilos; h++)
        grupo.emplace_back([h, &distintos] {
            std::vector<std::string> informes;
            informes_del_hilo = &informes;
            const std::string texto(static_cast<size_t>(10 + h), 'x');
            for (int vuelta = 0; vuelta < 500; vuelta++) {
                function_destroy(function_create(texto.c_str()));
                informes.clear();
                function_syntax_check(nullptr, anota);
                distintos[h] +=
                    informes != std::vector<std::string>{"Bad Tree@" + std::to_string(10 + h)};
            }
        });
    for (std::thread &t : grupo)
        t.join();
    for (int h = 0; h < hilos; h++)
        EXPECT_EQ(distintos[h], 0) << "thread " << h;
}

TEST(Threads, ShareOneCompiledFormula)
{
    function_handle f = function_create("sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+x^3/10");
    constexpr int por_hilo = 20000;
    std::vector<std::vector<double>> xs(hilos), esperados(hilos), vistos(hilos);
    for (int h = 0; h < hilos; h++)
        for (int i = 0; i < por_hilo; i++) {
            xs[h].push_back(h * 0.37 - i * 0.001);
            esperados[h].push_back(function_calculate(xs[h].back(), f));
        }

    std::vector<std::thread> grupo;
    for (int h = 0; h < hilos; h++)
        grupo.emplace_back([h, f, &xs, &vistos] {
            for (double x : xs[h])
                vistos[h].push_back(function_calculate(x, f));
        });
    for (std::thread &t : grupo)
        t.join();
    function_destroy(f);
    for (int h = 0; h < hilos; h++) {
        int distintos = 0;
        for (int i = 0; i < por_hilo; i++)
            distintos += std::bit_cast<std::uint64_t>(vistos[h][i]) !=
                         std::bit_cast<std::uint64_t>(esperados[h][i]);
        EXPECT_EQ(distintos, 0) << "thread " << h;
    }
}

} // namespace
