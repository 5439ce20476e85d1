// The cost of drawing beside evaluating. Times whole runs of fxplot drawing
// the benchmark's long formula on 200x50 cells, and, in this process,
// function_calculate_many over the same x values; rounds alternate the two,
// and the median of the per-round ratios is reported. Runs of
// "fxplot --version" time starting and ending a process, which on some
// machines weighs as much as the evaluations; the ratio without it is
// reported too. Then the same for three curves: the long formula, its
// negation and its terms in reverse order, 996 to 999 characters each.
//   fxplot_coste FXPLOT [rounds, default 21]
#include "compila.h"
#include "funcion.h"
#include "larga.h"
#include "muestreo.h"
#include "terminal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

constexpr int ancho = 200;
constexpr int alto = 50;

using Reloj = std::chrono::steady_clock;

double segundos(Reloj::time_point desde)
{
    return std::chrono::duration<double>(Reloj::now() - desde).count();
}

// One whole run of fxplot with the arguments, its output sent to /dev/null,
// in a UTF-8 locale, where it draws braille as the x values below assume.
double corre(const char *ruta, std::vector<const char *> argumentos)
{
    const char *entorno[] = {"LC_ALL=C.UTF-8", nullptr};
    argumentos.insert(argumentos.begin(), ruta);
    argumentos.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    const auto inicio = Reloj::now();
    pid_t pid;
    int estado = -1;
    if (posix_spawn(&pid, ruta, &acciones, nullptr, const_cast<char **>(argumentos.data()),
                    const_cast<char **>(entorno)) != 0 ||
        waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        std::fprintf(stderr, "fxplot_coste: %s failed\n", ruta);
        std::exit(1);
    }
    const double t = segundos(inicio);
    posix_spawn_file_actions_destroy(&acciones);
    return t;
}

double dibuja(const char *ruta, const std::vector<std::string> &formulas)
{
    const std::string w = std::to_string(ancho), h = std::to_string(alto);
    std::vector<const char *> argumentos{"--width", w.c_str(), "--height", h.c_str(), "--"};
    for (const std::string &f : formulas)
        argumentos.push_back(f.c_str());
    return corre(ruta, argumentos);
}

double evalua(const std::vector<function_handle> &fs, const std::vector<double> &x,
              std::vector<double> &y)
{
    const auto inicio = Reloj::now();
    for (function_handle f : fs)
        function_calculate_many(x.data(), y.data(), x.size(), f);
    return segundos(inicio);
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The long formula's terms in reverse order.
std::string larga_al_reves()
{
    std::string s = termino_largo(terminos_largos);
    for (int k = terminos_largos - 1; k >= 1; k--)
        s.append(k % 2 ? "+" : "-").append(termino_largo(k));
    return s;
}

// Rounds of drawing the formulas and of evaluating them alone, and the report.
void mide(const char *fxplot, const std::vector<std::string> &formulas, int rondas)
{
    std::vector<function_handle> fs; // compiled as fxplot compiles them
    std::size_t largo = 0;
    for (const std::string &f : formulas) {
        fs.push_back(compila(f, {}).f);
        largo = std::max(largo, f.size());
    }
    // As fxplot samples: the frame for labels of the least width.
    const Marco m = marco_terminal(ancho, alto, Textos{formulas, "", "", ""}, 0);
    const std::vector<double> x = valores_x(-10, 10, area_terminal(m, false).columnas);
    std::vector<double> y(x.size());
    dibuja(fxplot, formulas); // warm the caches and the page cache
    evalua(fs, x, y);
    std::vector<double> procesos, arranques, evaluaciones, razones, sin_arranque;
    for (int r = 0; r < rondas; r++) {
        procesos.push_back(dibuja(fxplot, formulas));
        evaluaciones.push_back(evalua(fs, x, y));
        arranques.push_back(corre(fxplot, {"--version"}));
        razones.push_back(procesos.back() / evaluaciones.back());
        sin_arranque.push_back((procesos.back() - arranques.back()) / evaluaciones.back());
    }
    for (function_handle f : fs)
        function_destroy(f);
    std::printf("%zu curve%s of %zu characters or fewer; %zu x values each\n", formulas.size(),
                formulas.size() == 1 ? "" : "s", largo, x.size());
    std::printf("fxplot, whole run:           median %.3f ms\n", mediana(procesos) * 1e3);
    std::printf("fxplot --version, whole run: median %.3f ms\n", mediana(arranques) * 1e3);
    std::printf("function_calculate_many:     median %.3f ms\n", mediana(evaluaciones) * 1e3);
    std::printf("fxplot / evaluations alone:  %.3f (median of %d rounds)\n", mediana(razones),
                rondas);
    std::printf("the same, less the run of fxplot --version: %.3f\n", mediana(sin_arranque));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fxplot_coste FXPLOT [rounds]\n");
        return 2;
    }
    const int rondas = argc > 2 ? std::atoi(argv[2]) : 21;
    const std::string larga = formula_larga();
    mide(argv[1], {larga}, rondas);
    std::printf("\n");
    mide(argv[1], {larga, "-(" + larga + ")", larga_al_reves()}, rondas);
}
