// The switch of a handle from the interpreter to generated code: counting,
// publishing, freeing, and the run-time off switch; and the room that code
// for blocks takes from its caller. The code itself comes from genera_nativo
// (nativo_x86.cpp) and genera_vector (vector_x86.cpp), or from nowhere in a
// build without them.
#include "ejecuta/nativo.h"

#include "ejecuta/genera_nativo.h"
#include "ejecuta/prestamo.h"

#include "forma/programa.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace funcion_interno {

// The values a formula of one or two instructions evaluates before it
// switches; longer ones switch sooner (umbral_de). Chosen from the measured
// cost of generating (docs/performance.md): so that a handle evaluated just
// past its threshold has paid little more than the interpreter would have.
std::atomic<long> umbral_nativo{1L << 14};

namespace {

bool lee_entorno()
{
    const char *valor = std::getenv("FUNCION_JIT");
    return valor == nullptr || std::strcmp(valor, "0") != 0;
}

} // namespace

bool nativo_activo()
{
    static const bool activo = genera_disponible() && lee_entorno();
    return activo;
}

namespace {

// Generating costs a fixed part of several microseconds and a part per
// instruction; interpreting costs per instruction and value. So the
// threshold that keeps the generation a small part of what was spent
// interpreting falls with the number of instructions n: between 2 umbral/n
// and 4 umbral/n for a short formula (a shift by the bits of n, as a
// division would cost compiling a few percent), and never under umbral/64.
long umbral_de(const s_formula *f, long umbral)
{
    const auto n = static_cast<unsigned long>(f->programa->cuantas);
    const int bits = std::bit_width(n + 1) - 1;
    return std::max(1L, std::min(umbral, (2 * umbral >> bits) + umbral / 64));
}

} // namespace

void nativo_prepara(s_formula *f)
{
    f->nativo = nullptr;
    f->vector = nullptr;
    if (!nativo_activo()) {
        f->por_evaluar = -1;
        return;
    }
    f->por_evaluar = umbral_de(f, umbral_nativo.load(std::memory_order_relaxed)) - 1;
}

void nativo_cambia(s_formula *f)
{
    std::atomic_ref cuenta(f->por_evaluar);
    void *codigo = genera_nativo(f->programa);
    if (codigo == nullptr) {
        cuenta.store(-1, std::memory_order_relaxed);
        return;
    }
    void *nadie = nullptr;
    if (!std::atomic_ref(f->nativo).compare_exchange_strong(nadie, codigo,
                                                            std::memory_order_acq_rel))
        libera_nativo(codigo); // another thread published its code first
    // Interpreted evaluations still running count no further.
    cuenta.store(-1, std::memory_order_relaxed);
}

void nativo_libera(s_formula *f)
{
    if (f->nativo != nullptr)
        libera_nativo(f->nativo);
    if (f->vector != nullptr && f->vector != &nativo_sin_vector)
        libera_vector(f->vector);
}

char nativo_sin_vector = 0;

std::atomic<int> juego_vector{juego_mejor};

namespace {

using f_vector = void (*)(const double *const *v, double *fx, size_t n, void *sala);

// Room on the stack for the code's registers, masks and calls, and for
// padding fewer values than a vector holds; more is lent by the thread.
constexpr size_t sala_en_pila = 4096;

// The code of blocks at codigo over the n values, its room at espacio:
// sala_vector bytes once 32-byte aligned, then, for fewer values than a
// vector holds, each variable's values padded to a vector with copies of
// its first, and the arrays' addresses.
void corre_en(const void *codigo, unsigned char *espacio, const double *const *v, int variables,
              double *fx, size_t n)
{
    unsigned char *sala = espacio + (-reinterpret_cast<std::uintptr_t>(espacio) & 31);
    const auto f = reinterpret_cast<f_vector>(const_cast<void *>(codigo));
    const size_t carriles = carriles_vector(codigo);
    if (n >= carriles) {
        f(v, fx, n, sala);
        return;
    }
    auto *relleno = reinterpret_cast<double *>(sala + sala_vector(codigo));
    auto **columnas = reinterpret_cast<const double **>(relleno + variables * carriles);
    for (int i = 0; i < variables; i++) {
        for (size_t k = 0; k < carriles; k++)
            relleno[i * carriles + k] = v[i][k < n ? k : 0];
        columnas[i] = relleno + i * carriles;
    }
    f(columnas, fx, n, sala);
}

// Generates the handle's code for blocks and publishes it, or the mark that
// it has none, unless another thread did first; what the handle holds then.
void *vector_cambia(s_formula *f)
{
    void *codigo = genera_vector(f->programa, static_cast<e_juego>(juego_vector.load()));
    void *nuevo = codigo != nullptr ? codigo : &nativo_sin_vector;
    void *antes = nullptr;
    if (std::atomic_ref(f->vector).compare_exchange_strong(antes, nuevo, std::memory_order_acq_rel))
        return nuevo;
    if (codigo != nullptr)
        libera_vector(codigo); // another thread published first
    return antes;
}

} // namespace

void corre_vector(const void *codigo, const double *const *v, int variables, double *fx, size_t n)
{
    const size_t carriles = carriles_vector(codigo);
    size_t bytes = sala_vector(codigo) + 32;
    if (n < carriles)
        bytes += static_cast<size_t>(variables) * (8 * carriles + sizeof(double *));
    if (bytes <= sala_en_pila) {
        alignas(32) unsigned char en_pila[sala_en_pila];
        corre_en(codigo, en_pila, v, variables, fx, n);
        return;
    }
    const s_prestamo prestamo((bytes + 7) / 8);
    corre_en(codigo, reinterpret_cast<unsigned char *>(prestamo.datos()), v, variables, fx, n);
}

bool nativo_en_bloques(s_formula *f, const double *const *v, int variables, double *fx, size_t n)
{
    void *codigo = std::atomic_ref(f->vector).load(std::memory_order_acquire);
    if (codigo == nullptr) {
        if (nativo_de(f) == nullptr)
            return false;
        codigo = vector_cambia(f);
    }
    if (codigo == &nativo_sin_vector)
        return false;
    // Only the arrays of the variables the formula reads need be there.
    corre_vector(codigo, v, std::min(variables, f->programa->leidas), fx, n);
    return true;
}

bool nativo_ahora(function_handle funcion)
{
    s_formula *f = formula_de(static_cast<const s_arbol *>(funcion));
    if (nativo_de(f) == nullptr && std::atomic_ref(f->por_evaluar).load() >= 0)
        nativo_cambia(f);
    return nativo_de(f) != nullptr;
}

} // namespace funcion_interno
