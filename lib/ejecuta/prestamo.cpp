// The thread's room for registers (prestamo.h): a list of blocks, each
// twice the size of the one before, of which the last in use lends from its
// top. The thread keeps one pointer, so that the library's thread-local
// block stays small (tokens.h says why that matters).
#include "ejecuta/prestamo.h"

#include "termina.h"

#include <algorithm>
#include <cstdlib>

namespace funcion_interno {

namespace {

struct s_bloque_prestado {
    s_bloque_prestado *anterior;
    s_bloque_prestado *siguiente;
    size_t tamano; // doubles
    size_t usado;
    double *datos() { return reinterpret_cast<double *>(this + 1); }
};
static_assert(sizeof(s_bloque_prestado) % alignof(double) == 0);

// The block lent from last; those after it are empty.
[[gnu::tls_model("initial-exec")]] thread_local constinit s_bloque_prestado *actual = nullptr;

// Frees the thread's blocks when the thread ends.
struct s_dueno_de_bloques {
    ~s_dueno_de_bloques()
    {
        s_bloque_prestado *b = actual;
        while (b != nullptr && b->anterior != nullptr)
            b = b->anterior;
        while (b != nullptr) {
            s_bloque_prestado *siguiente = b->siguiente;
            std::free(b);
            b = siguiente;
        }
    }
};

s_bloque_prestado *bloque_nuevo(size_t n, s_bloque_prestado *anterior)
{
    static thread_local s_dueno_de_bloques dueno;
    static_cast<void>(dueno); // its first use makes the thread free the blocks at its end
    const size_t tamano = std::max(n, anterior == nullptr ? size_t{4096} : 2 * anterior->tamano);
    auto *b = static_cast<s_bloque_prestado *>(
        std::malloc(sizeof(s_bloque_prestado) + tamano * sizeof(double)));
    if (b == nullptr)
        termina();
    *b = {anterior, nullptr, tamano, 0};
    if (anterior != nullptr)
        anterior->siguiente = b;
    return b;
}

double *toma(size_t n)
{
    if (actual == nullptr)
        actual = bloque_nuevo(n, nullptr);
    while (actual->tamano - actual->usado < n)
        actual = actual->siguiente != nullptr ? actual->siguiente : bloque_nuevo(n, actual);
    actual->usado += n;
    return actual->datos() + actual->usado - n;
}

void devuelve(size_t n)
{
    actual->usado -= n;
    while (actual->usado == 0 && actual->anterior != nullptr && actual->anterior->usado > 0)
        actual = actual->anterior;
}

} // namespace

s_prestamo::s_prestamo(size_t n) : datos_(toma(n)), n_(n) {}

s_prestamo::~s_prestamo() { devuelve(n_); }

} // namespace funcion_interno
