// Code for blocks of values against one call at a time, bit for bit, NaNs
// included: every formula of the generated code's tests, at block sizes 1 to
// 17, 255, 256, 257 and 4099, in place and not, in arrays aligned and not,
// with the processor's best vectors and with SSE2 forced. The caller's
// functions are called for exactly the values, and with exactly the
// arguments, that one call at a time calls them with. Also fmin's and
// fmax's zeros and NaNs, the NaN of two operands, the switch and threads.
#include "ejecuta/cuadrados.h"
#include "ejecuta/genera_nativo.h"
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "forma/programa.h"
#include "formulas_nativas.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace funcion_interno;

namespace {

s_formula *formula(function_handle h) { return formula_de(static_cast<const s_arbol *>(h)); }

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::string hex(double d)
{
    char texto[64];
    std::snprintf(texto, sizeof texto, "%a (%016llx)", d, static_cast<unsigned long long>(bits(d)));
    return texto;
}

// Block sizes: every tail of both vector widths, the block interpreter's
// block and its neighbours, and a long block with a tail.
const std::vector<size_t> &tamanos()
{
    static const std::vector<size_t> t = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,
                                          12, 13, 14, 15, 16, 17, 255, 256, 257, 4099};
    return t;
}

constexpr size_t cortos = 600; // values the blocks of up to 17 run over

e_juego juegos[] = {juego_mejor, juego_sse2};

const char *nombre(e_juego j) { return j == juego_mejor ? "best" : "SSE2"; }

// Code for blocks of a handle, made for one test and freed after it.
class s_codigo {
  public:
    s_codigo(function_handle h, e_juego juego)
        : codigo_(genera_vector(formula(h)->programa, juego)), variables_(formula(h)->variables)
    {
    }
    ~s_codigo()
    {
        if (codigo_ != nullptr)
            libera_vector(codigo_);
    }
    s_codigo(const s_codigo &) = delete;
    s_codigo &operator=(const s_codigo &) = delete;
    bool hay() const { return codigo_ != nullptr; }
    size_t carriles() const { return carriles_vector(codigo_); }
    size_t sala() const { return sala_vector(codigo_); }
    void corre(const double *const *v, double *fx, size_t n) const
    {
        corre_vector(codigo_, v, variables_, fx, n);
    }

  private:
    void *codigo_;
    int variables_;
};

// A run of the code over columnas (one per variable, m values each) by
// blocks of tamano values: into an array of its own, or in place, over the
// column en_sitio; the arrays start desfase doubles past an aligned address.
struct s_corrida {
    size_t tamano;
    int en_sitio; // -1: not in place
    size_t desfase;
};

std::vector<double> corre(const s_codigo &c, const std::vector<std::vector<double>> &columnas,
                          size_t m, const s_corrida &corrida)
{
    std::vector<std::vector<double>> copias;
    for (const std::vector<double> &columna : columnas) {
        copias.emplace_back(m + 8, 0.0);
        std::copy(columna.begin(), columna.begin() + m, copias.back().begin() + corrida.desfase);
    }
    std::vector<double> propia(m + 8, 0.0);
    double *fx = (corrida.en_sitio >= 0 ? copias[corrida.en_sitio] : propia).data();
    fx += corrida.desfase;
    std::vector<const double *> v(columnas.size());
    for (size_t inicio = 0; inicio < m; inicio += corrida.tamano) {
        for (size_t i = 0; i < columnas.size(); i++)
            v[i] = copias[i].data() + corrida.desfase + inicio;
        c.corre(v.data(), fx + inicio, std::min(corrida.tamano, m - inicio));
    }
    return {fx, fx + m};
}

// Every run: each size, not in place and in place over each column, in
// arrays aligned for odd sizes and not for even ones.
std::vector<s_corrida> corridas(int variables)
{
    std::vector<s_corrida> todas;
    for (size_t tamano : tamanos())
        for (int en_sitio = -1; en_sitio < variables; en_sitio++)
            todas.push_back({tamano, en_sitio, tamano % 2 == 0 ? size_t{1} : size_t{0}});
    return todas;
}

// The first value of fx that differs from esperados in any bit: its index,
// or -1.
long primera_diferencia(const std::vector<double> &fx, const std::vector<double> &esperados)
{
    for (size_t i = 0; i < fx.size(); i++)
        if (bits(fx[i]) != bits(esperados[i]))
            return static_cast<long>(i);
    return -1;
}

// The sample values with the special ones first, so that short runs see
// them too.
std::vector<double> equis()
{
    std::vector<double> xs = muestras_nativas();
    std::rotate(xs.begin(), xs.end() - 16, xs.end());
    xs.resize(4099 + 257);
    return xs;
}

class VectorFormulas : public testing::TestWithParam<std::tuple<std::string, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

TEST_P(VectorFormulas, GiveTheBitsOfOneCallAtATime)
{
    const auto &[texto, juego] = GetParam();
    function_handle h = function_create(texto.c_str());
    ASSERT_TRUE(nativo_ahora(h)) << texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay()) << texto;
    const std::vector<std::vector<double>> columnas = {equis()};
    std::vector<double> esperados;
    for (double x : columnas[0])
        esperados.push_back(function_calculate(x, h)); // the code of one value
    for (const s_corrida &corrida : corridas(1)) {
        const size_t m = corrida.tamano <= 17 ? cortos : columnas[0].size();
        const std::vector<double> fx = corre(c, columnas, m, corrida);
        const long i = primera_diferencia(fx, {esperados.begin(), esperados.begin() + m});
        if (i >= 0)
            ADD_FAILURE() << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
                          << (corrida.en_sitio >= 0 ? ", in place" : "")
                          << ") at x=" << hex(columnas[0][i]) << ": " << hex(fx[i])
                          << " instead of " << hex(esperados[i]);
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryFormula, VectorFormulas,
                         testing::Combine(testing::ValuesIn(formulas_nativas()),
                                          testing::ValuesIn(juegos)));

// The calls of the table's callbacks, each as which and the bits of its
// arguments, in an order that does not depend on the order they were made
// in.
std::vector<std::array<std::uint64_t, 9>> ordenadas(const std::vector<s_llamada_hecha> &l)
{
    std::vector<std::array<std::uint64_t, 9>> claves;
    for (const s_llamada_hecha &a : l) {
        std::array<std::uint64_t, 9> k{};
        k[0] = static_cast<std::uint64_t>(a.cual);
        for (int i = 0; i < 8; i++)
            k[i + 1] = bits(a.argumentos[i]);
        claves.push_back(k);
    }
    std::sort(claves.begin(), claves.end());
    return claves;
}

// x, y and z for the formulas with names: y sometimes a small whole number
// near 2x, so that comparisons and if() go either way.
std::vector<std::vector<double>> columnas_xyz()
{
    const std::vector<double> xs = equis();
    std::vector<std::vector<double>> c(3);
    for (size_t i = 0; i + 2 < xs.size(); i++) {
        c[0].push_back(xs[i]);
        c[1].push_back(i % 3 ? xs[i + 1] : std::floor(xs[i] * 2));
        c[2].push_back(xs[i + 2]);
    }
    return c;
}

class VectorNames : public testing::TestWithParam<std::tuple<const char *, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
    void TearDown() override { bitacora_nativa = nullptr; }
};

TEST_P(VectorNames, GiveTheBitsAndCallsOfOneCallAtATime)
{
    const auto &[texto, juego] = GetParam();
    function_handle h = function_create_names(texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay()) << texto;
    const std::vector<std::vector<double>> columnas = columnas_xyz();
    for (const s_corrida &corrida : corridas(3)) {
        const size_t m = corrida.tamano <= 17 ? cortos : columnas[0].size();
        std::vector<s_llamada_hecha> de_uno, de_bloques;
        bitacora_nativa = &de_uno;
        std::vector<double> esperados;
        for (size_t i = 0; i < m; i++) {
            const double v[] = {columnas[0][i], columnas[1][i], columnas[2][i]};
            esperados.push_back(function_calculate_values(v, h));
        }
        bitacora_nativa = &de_bloques;
        const std::vector<double> fx = corre(c, columnas, m, corrida);
        bitacora_nativa = nullptr;
        const long i = primera_diferencia(fx, esperados);
        if (i >= 0)
            ADD_FAILURE() << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
                          << ", in place over " << corrida.en_sitio << ") at "
                          << hex(columnas[0][i]) << ", " << hex(columnas[1][i]) << ", "
                          << hex(columnas[2][i]) << ": " << hex(fx[i]) << " instead of "
                          << hex(esperados[i]);
        EXPECT_TRUE(ordenadas(de_uno) == ordenadas(de_bloques))
            << texto << " (" << nombre(juego) << ", blocks of " << corrida.tamano
            << "): " << de_bloques.size() << " calls instead of " << de_uno.size();
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, VectorNames,
                         testing::Combine(testing::ValuesIn(formulas_con_nombres()),
                                          testing::ValuesIn(juegos)));

// Values whose pairs reach fmin's and fmax's every rule and the NaN of two
// operands: zeros of both signs, NaNs of both signs, quiet and signalling,
// with payloads of their own, infinities, a subnormal and ordinary values.
std::vector<double> especiales()
{
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             2.5,
                             5e-324,
                             -5e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (std::uint64_t nan : {0x7ff8000000000001ull, 0xfff8000000000002ull, 0x7ff0000000000003ull,
                              0xfff0000000000004ull, 0x7ff8000000000000ull})
        v.push_back(std::bit_cast<double>(nan));
    return v;
}

// Every pair of especiales, as columns x and y, and z the pair's index.
std::vector<std::vector<double>> pares()
{
    const std::vector<double> e = especiales();
    std::vector<std::vector<double>> c(3);
    for (double a : e)
        for (double b : e) {
            c[0].push_back(a);
            c[1].push_back(b);
            c[2].push_back(static_cast<double>(c[2].size()));
        }
    return c;
}

// A formula over x, y and z with the C++ that gives its bits, NaNs
// included, where that is the library's documented rule.
struct s_regla {
    const char *texto;
    double (*c)(double x, double y);
};

// The C library's fmin and fmax, called: g++ would take its builtins as
// commutative and may swap their operands, which changes the zero and the
// NaN they give.
double (*volatile c_fmin)(double, double) = ::fmin;
double (*volatile c_fmax)(double, double) = ::fmax;

// Where two NaNs meet, the first operand's, quiet; otherwise C's.
double primera_nan(double p, double q, double valor)
{
    if (std::isnan(p) && std::isnan(q))
        return std::bit_cast<double>(bits(p) | 0x0008000000000000ull);
    return valor;
}

const s_regla reglas[] = {
    {"min(x,y)", [](double x, double y) { return c_fmin(x, y); }},
    {"max(x,y)", [](double x, double y) { return c_fmax(x, y); }},
    {"min(y,x)", [](double x, double y) { return c_fmin(y, x); }},
    {"max(y,-x)", [](double x, double y) { return c_fmax(y, -x); }},
    {"x+y", [](double x, double y) { return primera_nan(x, y, x + y); }},
    {"x-y", [](double x, double y) { return primera_nan(x, y, x - y); }},
    {"x*y", [](double x, double y) { return primera_nan(x, y, x * y); }},
    {"x/y", [](double x, double y) { return primera_nan(x, y, x / y); }},
    {"y/x", [](double x, double y) { return primera_nan(y, x, y / x); }},
    {"(x+1)*(y+2)",
     [](double x, double y) { return primera_nan(x + 1, y + 2, (x + 1) * (y + 2)); }},
    {"(x+1)+(y*2)",
     [](double x, double y) { return primera_nan(x + 1, y * 2, (x + 1) + (y * 2)); }},
    {"(x*3)-(y+1)",
     [](double x, double y) { return primera_nan(x * 3, y + 1, (x * 3) - (y + 1)); }},
    {"(x-1)/(y-2)",
     [](double x, double y) { return primera_nan(x - 1, y - 2, (x - 1) / (y - 2)); }},
    {"x<y", [](double x, double y) { return x < y ? 1.0 : 0.0; }},
    {"x>=y", [](double x, double y) { return x >= y ? 1.0 : 0.0; }},
    {"x!=y", [](double x, double y) { return x != y ? 1.0 : 0.0; }},
    {"x&&y", [](double x, double y) { return x != 0.0 && y != 0.0 ? 1.0 : 0.0; }},
    {"!x||y", [](double x, double y) { return x == 0.0 || y != 0.0 ? 1.0 : 0.0; }},
    {"if(x,y,-y)", [](double x, double y) { return x != 0.0 ? y : -y; }},
    {"abs(x)-y", [](double x, double y) { return primera_nan(std::fabs(x), y, std::fabs(x) - y); }},
};

class VectorRules : public testing::TestWithParam<std::tuple<s_regla, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
};

// The bits of C's fmin and fmax, NaNs and zeros included, and the first
// operand's NaN where two meet: in blocks and one value at a time alike.
TEST_P(VectorRules, GiveTheDocumentedBits)
{
    const auto &[regla, juego] = GetParam();
    function_handle h = function_create_names(regla.texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << regla.texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay());
    const std::vector<std::vector<double>> columnas = pares();
    const size_t m = columnas[0].size();
    for (size_t tamano : {size_t{1}, size_t{3}, size_t{4}, size_t{7}, m}) {
        const std::vector<double> fx = corre(c, columnas, m, {tamano, -1, 0});
        for (size_t i = 0; i < m; i++) {
            const double v[] = {columnas[0][i], columnas[1][i], columnas[2][i]};
            const double esperado = regla.c(v[0], v[1]);
            const double uno = function_calculate_values(v, h);
            EXPECT_EQ(bits(fx[i]), bits(esperado))
                << regla.texto << " (" << nombre(juego) << ", blocks of " << tamano << ") at "
                << hex(v[0]) << ", " << hex(v[1]) << ": " << hex(fx[i]) << " instead of "
                << hex(esperado);
            EXPECT_EQ(bits(uno), bits(esperado))
                << regla.texto << " one value at a time at " << hex(v[0]) << ", " << hex(v[1]);
        }
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, VectorRules,
                         testing::Combine(testing::ValuesIn(reglas), testing::ValuesIn(juegos)));

// A formula whose callbacks run only in branches, and how many calls of
// each of f, t, o and n the values x, y, z make, as C would make them.
struct s_perezosa {
    const char *texto;
    std::array<long, 4> (*llamadas)(double x, double y, double z);
};

const s_perezosa perezosas[] = {
    {"if(x<y, f(x,y), t(x,y,z))",
     [](double x, double y, double) -> std::array<long, 4> {
         return {x < y, !(x < y), 0, 0};
     }},
    {"x&&f(y,z)",
     [](double x, double, double) -> std::array<long, 4> {
         return {x != 0.0, 0, 0, 0};
     }},
    {"x||f(y,z)",
     [](double x, double, double) -> std::array<long, 4> {
         return {x == 0.0, 0, 0, 0};
     }},
    {"if(x<0, if(y<0, f(x,y), n()), o(x,y,z,x,y,z,x,y))+z",
     [](double x, double y, double) -> std::array<long, 4> {
         return {x < 0 && y < 0, 0, !(x < 0), x < 0 && !(y < 0)};
     }},
    {"if(z>0, x, f(x,y)*2)",
     [](double, double, double z) -> std::array<long, 4> {
         return {!(z > 0), 0, 0, 0};
     }},
    {"(x>y)&&(f(x,z)>0)||t(x,y,z)",
     [](double x, double y, double z) -> std::array<long, 4> {
         const bool a = x > y;
         const bool b = a && x - 2.0 * z > 0;
         return {a, !b, 0, 0};
     }},
};

class VectorLazy : public testing::TestWithParam<std::tuple<s_perezosa, e_juego>> {
  protected:
    void SetUp() override
    {
        if (!nativo_activo())
            GTEST_SKIP() << "no generated code in this build or this run";
    }
    void TearDown() override { bitacora_nativa = nullptr; }
};

// In bulk, a callback in a branch is called once for each value that takes
// the branch, never for the others, nor for lanes left idle.
TEST_P(VectorLazy, CallOnlyWhereCWould)
{
    const auto &[perezosa, juego] = GetParam();
    function_handle h =
        function_create_names(perezosa.texto, tabla_nativa, std::size(tabla_nativa));
    ASSERT_TRUE(nativo_ahora(h)) << perezosa.texto;
    const s_codigo c(h, juego);
    ASSERT_TRUE(c.hay());
    const std::vector<std::vector<double>> columnas = columnas_xyz();
    for (size_t tamano : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{257}}) {
        const size_t m = cortos + tamano % 4;
        std::array<long, 4> esperadas{};
        for (size_t i = 0; i < m; i++) {
            const auto l = perezosa.llamadas(columnas[0][i], columnas[1][i], columnas[2][i]);
            for (int k = 0; k < 4; k++)
                esperadas[k] += l[k];
        }
        std::vector<s_llamada_hecha> hechas;
        bitacora_nativa = &hechas;
        corre(c, columnas, m, {tamano, -1, 0});
        bitacora_nativa = nullptr;
        std::array<long, 4> cuantas{};
        for (const s_llamada_hecha &l : hechas)
            cuantas[l.cual]++;
        EXPECT_EQ(cuantas, esperadas)
            << perezosa.texto << " (" << nombre(juego) << ", blocks of " << tamano << ")";
        EXPECT_GT(esperadas[0] + esperadas[1] + esperadas[2] + esperadas[3], 0);
    }
    function_destroy(h);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, VectorLazy,
                         testing::Combine(testing::ValuesIn(perezosas), testing::ValuesIn(juegos)));

// The best vectors are AVX2's 4 values where the processor has AVX2 and
// FMA, SSE2's 2 elsewhere; SSE2 is 2 values everywhere.
TEST(VectorCode, TakesTheWidestVectorsTheProcessorRuns)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    function_handle h = function_create("x^2+1");
    ASSERT_TRUE(nativo_ahora(h));
    EXPECT_EQ(s_codigo(h, juego_mejor).carriles(), con_avx2() ? 4u : 2u);
    EXPECT_EQ(s_codigo(h, juego_sse2).carriles(), 2u);
    function_destroy(h);
}

// A handle's bulk calls run the interpreter of blocks until it switches,
// then code for blocks made at the first bulk call after the switch, of
// the vectors juego_vector says.
TEST(VectorCode, IsMadeAtTheFirstBulkCallAfterTheSwitch)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    for (e_juego juego : juegos) {
        juego_vector = juego;
        function_handle h = function_create("sqrt(x)*2+x^2");
        std::vector<double> xs(64, 2.0), fx(64);
        function_calculate_many(xs.data(), fx.data(), xs.size(), h);
        EXPECT_EQ(formula(h)->vector, nullptr);
        ASSERT_TRUE(nativo_ahora(h));
        EXPECT_EQ(formula(h)->vector, nullptr);
        function_calculate_many(xs.data(), fx.data(), xs.size(), h);
        ASSERT_NE(formula(h)->vector, nullptr);
        ASSERT_NE(formula(h)->vector, &nativo_sin_vector);
        EXPECT_EQ(carriles_vector(formula(h)->vector), s_codigo(h, juego).carriles());
        EXPECT_EQ(fx[63], function_calculate(2.0, h));
        function_destroy(h);
    }
    juego_vector = juego_mejor;
}

// Threads start together on a fresh handle past its switch and race to
// make its code for blocks: one is published, the others freed, and every
// value is the one of one call at a time.
TEST(VectorThreads, RaceToMakeTheCodeForBlocks)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    constexpr int hilos = 8;
    const char *texto = "sqrt(x*x+1)/(1+abs(sin(x)))-exp(-x/4)*cos(2*x)+log(x+2)^2";
    std::vector<double> xs(1000);
    for (size_t i = 0; i < xs.size(); i++)
        xs[i] = 0.5 + static_cast<double>(i) / 1000;
    for (int vuelta = 0; vuelta < 4; vuelta++) {
        function_handle h = function_create(texto);
        ASSERT_TRUE(nativo_ahora(h));
        std::vector<double> esperados;
        for (double x : xs)
            esperados.push_back(function_calculate(x, h));
        std::atomic<int> listos{0};
        std::vector<int> distintos(hilos, 0);
        std::vector<std::thread> grupo;
        for (int t = 0; t < hilos; t++)
            grupo.emplace_back([&, t] {
                std::vector<double> fx(xs.size());
                listos.fetch_add(1);
                while (listos.load() < hilos) {
                }
                for (int k = 0; k < 20; k++) {
                    function_calculate_many(xs.data(), fx.data(), xs.size() - t, h);
                    for (size_t i = 0; i + t < xs.size(); i++)
                        distintos[t] += bits(fx[i]) != bits(esperados[i]);
                }
            });
        for (std::thread &t : grupo)
            t.join();
        for (int t = 0; t < hilos; t++)
            EXPECT_EQ(distintos[t], 0) << "thread " << t;
        EXPECT_NE(formula(h)->vector, nullptr);
        function_destroy(h);
    }
}

} // namespace

namespace {

// The lowest address of a local of the callbacks below, which note it.
std::uintptr_t mas_bajo = 0;

void anota_pila()
{
    volatile char aqui = 0;
    const auto direccion = reinterpret_cast<std::uintptr_t>(&aqui);
    if (mas_bajo == 0 || direccion < mas_bajo)
        mas_bajo = direccion;
}

double hondura(const double *a, void *)
{
    anota_pila();
    return a[0] - a[1] * 0.5;
}

double ocho_pila(const double *a, void *)
{
    anota_pila();
    return a[0] + a[7] * 0.5;
}

double nada_pila(const double *, void *datos)
{
    anota_pila();
    return *static_cast<const double *>(datos);
}

double cuarto = 0.25;

const function_name tabla_pila[] = {
    {"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"y", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr},
    {"f", FUNCTION_CALLBACK, 0.0, 2, hondura, nullptr},
    {"o", FUNCTION_CALLBACK, 0.0, 8, ocho_pila, nullptr},
    {"n", FUNCTION_CALLBACK, 0.0, 0, nada_pila, &cuarto},
};

// o(n(), n(), ..., o(...)) niveles deep: each call of n waits in a register
// while the arguments after it are evaluated, seven a level; 32 characters
// a level.
std::string llamadas_que_esperan(int niveles)
{
    std::string s = "f(x,y)";
    for (int i = 0; i < niveles; i++)
        s = "o(n(),n(),n(),n(),n(),n(),n()," + s + ")";
    return s;
}

// The documented bound: what a bulk call past the switch takes of the
// thread's stack, besides the C library's functions and the caller's.
constexpr std::uintptr_t pila_documentada = 4608;

} // namespace

// A formula of more registers than the room on the stack holds (4 KiB) runs
// in room the thread lends, with the same bits.
TEST(VectorCode, ManyRegistersRunInRoomTheThreadLends)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    const std::string texto = llamadas_que_esperan(31);
    function_handle h = function_create_names(texto.c_str(), tabla_pila, std::size(tabla_pila));
    ASSERT_TRUE(nativo_ahora(h));
    std::vector<std::vector<double>> xy = {equis(), {}};
    std::vector<double> esperados;
    for (size_t i = 0; i < cortos; i++) {
        xy[1].push_back(0.25 * static_cast<double>(i));
        const double v[] = {xy[0][i], xy[1][i]};
        esperados.push_back(function_calculate_values(v, h));
    }
    for (e_juego juego : juegos) {
        const s_codigo c(h, juego);
        ASSERT_TRUE(c.hay());
        // 217 registers: more than 4 KiB of vectors of 4 values (a text of
        // 1023 characters holds too few for SSE2's of 2).
        if (c.carriles() == 4) {
            EXPECT_GT(c.sala(), 4096u);
        }
        for (size_t tamano : {size_t{1}, size_t{2}, size_t{3}, size_t{257}}) {
            const std::vector<double> fx = corre(c, xy, cortos, {tamano, -1, 0});
            EXPECT_EQ(primera_diferencia(fx, esperados), -1)
                << nombre(juego) << ", blocks of " << tamano;
        }
    }
    function_destroy(h);
}

// What a bulk call takes of the thread's stack down to a callback it calls:
// bounded whatever the formula, its registers and nested ifs, and the
// number of values.
TEST(VectorCode, TakesABoundedStack)
{
    if (!nativo_activo())
        GTEST_SKIP() << "no generated code in this build or this run";
    std::string anidada = "f(x,y)";
    for (int i = 0; i < 60; i++) // 60 ifs nested in 1010 characters
        anidada = "if(x<" + std::to_string(i) + "," + anidada + ",f(y,x))";
    for (const std::string &texto : {std::string("f(x,y)"), llamadas_que_esperan(31), anidada}) {
        function_handle h = function_create_names(texto.c_str(), tabla_pila, std::size(tabla_pila));
        ASSERT_TRUE(nativo_ahora(h));
        for (e_juego juego : juegos) {
            juego_vector = juego;
            std::vector<double> xs(1000), ys(1000, 0.5), fx(1000);
            for (size_t i = 0; i < xs.size(); i++)
                xs[i] = static_cast<double>(i) / 10;
            const double *columnas[] = {xs.data(), ys.data()};
            for (size_t n : {size_t{1}, size_t{3}, xs.size()}) {
                volatile char aqui = 0;
                mas_bajo = 0;
                function_calculate_many_values(columnas, fx.data(), n, h);
                const std::uintptr_t usada = reinterpret_cast<std::uintptr_t>(&aqui) - mas_bajo;
                EXPECT_LE(usada, pila_documentada)
                    << texto.substr(0, 40) << " (" << nombre(juego) << ", " << n << " values)";
                EXPECT_GT(mas_bajo, 0u);
            }
            // Each run makes code of the vectors juego_vector says.
            libera_vector(formula(h)->vector);
            formula(h)->vector = nullptr;
        }
        juego_vector = juego_mejor;
        function_destroy(h);
    }
}
