// Work space that each thread reuses from one compile to the next, so that
// compiling a short formula takes little from the heap: one object of type
// T per thread, made on the thread's first use and destroyed when the
// thread ends. The thread keeps a pointer only (tokens.h says why the
// library's thread-local block stays small). Compiling never runs a
// caller's function, so no compile starts inside another on one thread.
#ifndef DEL_HILO_H
#define DEL_HILO_H

#include <cstddef>
#include <vector>

namespace funcion_interno {

template <class T> T &del_hilo()
{
    struct s_dueno {
        T *t = nullptr;
        ~s_dueno() { delete t; }
    };
    static thread_local s_dueno dueno;
    if (dueno.t == nullptr)
        dueno.t = new T;
    return *dueno.t;
}

// Empties v for the next compile, giving back the room of a long formula's.
template <class V> void vacia(V &v)
{
    constexpr std::size_t largo_que_queda = std::size_t{1} << 16;
    if (v.capacity() > largo_que_queda)
        V().swap(v);
    else
        v.clear();
}

} // namespace funcion_interno

#endif
