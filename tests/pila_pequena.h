// A thread with a small, painted stack, and the bound on the stack the
// library documents (funcion(3), docs/library.md) for any entry point,
// callbacks' own use aside. The tests that run the deepest shapes measure
// with it the bytes a thread used.
#ifndef PILA_PEQUENA_H
#define PILA_PEQUENA_H

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace pila {

constexpr size_t pila_pequena = 256 * 1024;

// The documented bound; the thread's start and the test's frames come on
// top, and its thread-local storage lies in the same mapping.
constexpr size_t cota_documentada = 32 * 1024;
constexpr size_t lo_del_hilo = 24 * 1024;

// The sanitizers' own frames are larger: there the shapes still run, but
// the bound is not held.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool con_cota = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool con_cota = false;
#else
constexpr bool con_cota = true;
#endif
#else
constexpr bool con_cota = true;
#endif

// The bound for a run, or more than any stack where none is held.
constexpr size_t cota = con_cota ? cota_documentada + lo_del_hilo : pila_pequena;

// Runs f on a thread with a painted stack of 256 KiB; the bytes it used.
inline size_t en_pila_pequena(const std::function<void()> &f)
{
    void *pila = mmap(nullptr, pila_pequena, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    EXPECT_NE(pila, MAP_FAILED);
    std::memset(pila, 0xa5, pila_pequena);
    pthread_attr_t atributos;
    pthread_attr_init(&atributos);
    pthread_attr_setstack(&atributos, pila, pila_pequena);
    pthread_t hilo;
    auto corre = [](void *g) -> void * {
        (*static_cast<const std::function<void()> *>(g))();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&hilo, &atributos, corre, const_cast<std::function<void()> *>(&f)), 0);
    pthread_join(hilo, nullptr);
    pthread_attr_destroy(&atributos);
    const auto *bytes = static_cast<const unsigned char *>(pila);
    size_t intactos = 0;
    while (intactos < pila_pequena && bytes[intactos] == 0xa5)
        intactos++;
    munmap(pila, pila_pequena);
    return pila_pequena - intactos;
}

} // namespace pila

#endif
